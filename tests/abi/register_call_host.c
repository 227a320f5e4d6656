/* A 32-bit host for the library, calling its exports the way the ERP's
 * desktop client does: in the register convention, with the machine code of
 * such a caller written out in assembly rather than left to a C prototype.
 *
 *   rs_abi_host <library> <database file> <user> [--no-libexit]
 *
 * The user's password comes from RASTREABILIDADE_PASSWORD, the role password
 * from RASTREABILIDADE_ROLE_PASSWORD (which the library reads itself). The
 * embedded server writes its sessions' audit trail to the file named by
 * RS_EMBEDDED_AUDIT_FILE: the host reads there, on the server's side, which
 * companies reached the session ("DEFAULT COMPANY=12", then SetEmpresa(2.5)).
 * Like the desktop client, the host ends by exiting with the library still
 * loaded (after LibExit, or without it with --no-libexit). Each
 * call is made with
 *   - its integer/pointer arguments in EAX, EDX, ECX (junk in the unused
 *     ones), a Double pushed on the stack as two 32-bit words;
 *   - a stack aligned to 4 bytes only, never to 16;
 *   - marker values in EBX, ESI, EDI and EBP;
 * and afterwards the host checks that ESP is back where it was before the
 * arguments were pushed (the callee removed exactly its stack arguments),
 * that the caller's word just above the arguments is untouched, and that
 * EBX, ESI, EDI and EBP still hold their markers.
 *
 * Prints one line per step and "N passed, M failed" at the end; the exit
 * code is non-zero when any step failed. Passwords are never printed. */
#include <dlfcn.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if !defined(__i386__)
#error "the register convention host is a 32-bit x86 program (build it with -m32)"
#endif

/* One call: what goes into the registers and onto the stack, and what the
 * machine state was when the callee returned. The offsets are used by the
 * assembly below. */
struct register_call {
  uint32_t target;        /*  0: the export's address */
  uint32_t eax, edx, ecx; /*  4, 8, 12: on entry */
  uint32_t stack_words;   /* 16: 0, or 2 for a Double */
  uint32_t stack[2];      /* 20, 24: stack[0] ends up at the lower address */
  uint32_t esp_before;    /* 28: ESP before the arguments were pushed */
  uint32_t esp_after;     /* 32: ESP right after the callee returned */
  uint32_t result;        /* 36: EAX on return */
  uint32_t ebx, esi, edi, ebp; /* 40..52: on return */
  uint32_t word_above;    /* 56: the caller's word above the arguments, on return */
};

_Static_assert(offsetof(struct register_call, eax) == 4, "layout");
_Static_assert(offsetof(struct register_call, stack_words) == 16, "layout");
_Static_assert(offsetof(struct register_call, stack) == 20, "layout");
_Static_assert(offsetof(struct register_call, esp_before) == 28, "layout");
_Static_assert(offsetof(struct register_call, result) == 36, "layout");
_Static_assert(offsetof(struct register_call, ebx) == 40, "layout");
_Static_assert(offsetof(struct register_call, word_above) == 56, "layout");

/* What the callee-saved registers hold during a call, and what the unused
 * argument registers hold. */
#define MARK_EBX 0x0EB10EB1
#define MARK_ESI 0x0E510E51
#define MARK_EDI 0x0ED10ED1
#define MARK_EBP 0x0EB50EB5
#define JUNK 0xDEADBEEF
#define TEXT(x) #x
#define IMMEDIATE(x) "$" TEXT(x)

/* The call in progress and the host's own ESP, kept in memory so that the
 * host finds its frame again even when the callee left ESP off. */
__attribute__((used, visibility("hidden"))) struct register_call* rs_abi_current;
__attribute__((used, visibility("hidden"))) uint32_t rs_abi_frame;

/* Position-independent access to the two variables above: ECX := the GOT. */
#define LOAD_GOT(label)                                         \
  "call " #label "f\n"                                          \
  #label ":\n\t"                                                \
  "pop %ecx\n\t"                                                \
  "addl $_GLOBAL_OFFSET_TABLE_+(.-" #label "b), %ecx\n\t"

/* Argument registers last (EAX holds the call record until then). */
#define LOAD_REGISTERS                    \
  "mov 12(%eax), %ecx\n\t"                \
  "mov 8(%eax), %edx\n\t"                 \
  "mov " IMMEDIATE(MARK_EBX) ", %ebx\n\t" \
  "mov " IMMEDIATE(MARK_ESI) ", %esi\n\t" \
  "mov " IMMEDIATE(MARK_EDI) ", %edi\n\t" \
  "mov " IMMEDIATE(MARK_EBP) ", %ebp\n\t" \
  "mov 4(%eax), %eax\n\t"

__attribute__((naked, noinline)) static void register_call(__attribute__((unused)) struct register_call* call) {
  __asm__(
      /* The host's callee-saved registers: the callee gets markers instead. */
      "push %ebp\n\t"
      "push %ebx\n\t"
      "push %esi\n\t"
      "push %edi\n\t"
      "mov 20(%esp), %eax\n\t"
      LOAD_GOT(1)
      "mov %eax, rs_abi_current@GOTOFF(%ecx)\n\t"
      "mov %esp, rs_abi_frame@GOTOFF(%ecx)\n\t"
      /* The desktop client guarantees 4-byte alignment only: make sure the
       * call site is not 16-byte aligned, with or without a Double. */
      "and $-16, %esp\n\t"
      "sub $8, %esp\n\t"
      /* The word above the arguments holds the target; `call *` reads it. */
      "push 0(%eax)\n\t"
      "mov %esp, 28(%eax)\n\t"
      "cmpl $0, 16(%eax)\n\t"
      "je 2f\n\t"
      "push 24(%eax)\n\t"
      "push 20(%eax)\n\t"
      LOAD_REGISTERS
      "call *8(%esp)\n\t"
      "jmp 3f\n"
      "2:\n\t"
      LOAD_REGISTERS
      "call *(%esp)\n"
      "3:\n\t"
      /* Back from the callee: record before anything else moves. */
      "mov %esp, %edx\n\t"
      "sub $256, %esp\n\t"
      LOAD_GOT(4)
      "mov rs_abi_current@GOTOFF(%ecx), %ecx\n\t"
      "mov %edx, 32(%ecx)\n\t"
      "mov %eax, 36(%ecx)\n\t"
      "mov %ebx, 40(%ecx)\n\t"
      "mov %esi, 44(%ecx)\n\t"
      "mov %edi, 48(%ecx)\n\t"
      "mov %ebp, 52(%ecx)\n\t"
      "mov 28(%ecx), %edx\n\t"
      "mov (%edx), %edx\n\t"
      "mov %edx, 56(%ecx)\n\t"
      LOAD_GOT(5)
      "mov rs_abi_frame@GOTOFF(%ecx), %esp\n\t"
      "pop %edi\n\t"
      "pop %esi\n\t"
      "pop %ebx\n\t"
      "pop %ebp\n\t"
      "ret\n\t");
}

/* Checks the machine state after a call; prints what is wrong. */
static int state_ok(const char* what, const struct register_call* c) {
  int ok = 1;
  if (c->esp_after != c->esp_before) {
    printf("    %s: ESP is off by %+ld bytes after the call (the callee removed %ld bytes, expected %u)\n", what,
           (long)c->esp_after - (long)c->esp_before,
           (long)c->esp_after - (long)c->esp_before + 4L * c->stack_words, 4u * c->stack_words);
    ok = 0;
  }
  if (c->word_above != c->target) {
    printf("    %s: the caller's stack word above the arguments was overwritten\n", what);
    ok = 0;
  }
  static const struct {
    const char* name;
    size_t offset;
    uint32_t mark;
  } saved[] = {
      {"EBX", offsetof(struct register_call, ebx), MARK_EBX},
      {"ESI", offsetof(struct register_call, esi), MARK_ESI},
      {"EDI", offsetof(struct register_call, edi), MARK_EDI},
      {"EBP", offsetof(struct register_call, ebp), MARK_EBP},
  };
  for (size_t i = 0; i < sizeof saved / sizeof saved[0]; ++i) {
    uint32_t value;
    memcpy(&value, (const char*)c + saved[i].offset, sizeof value);
    if (value != saved[i].mark) {
      printf("    %s: %s not preserved (0x%08x, expected 0x%08x)\n", what, saved[i].name, (unsigned)value,
             (unsigned)saved[i].mark);
      ok = 0;
    }
  }
  return ok;
}

static struct register_call no_arguments(void* target) {
  struct register_call c = {.target = (uint32_t)(uintptr_t)target, .eax = JUNK, .edx = JUNK, .ecx = JUNK};
  return c;
}

enum export_id { DBSYNCXE, SETEMPRESA, EX_F_RRASTREABILIDADE, LIBEXIT, LAST_ERROR, EXPORT_COUNT };

struct step {
  const char* title;
  enum export_id call;
  const char* connection_text; /* DBSyncXE: "good" or "wrong password" text below */
  double company;              /* SetEmpresa */
  const char* expected_error;  /* NULL: the call must succeed; else a text the error holds */
  uint32_t edx;                /* Ex_F_RRastreabilidadeSinteseDesossa: the Boolean in DL, junk above */
};

int main(int argc, char** argv) {
  const int with_libexit = !(argc == 5 && strcmp(argv[4], "--no-libexit") == 0);
  if (argc != 4 && with_libexit) {
    fprintf(stderr, "usage: %s <library> <database file> <user> [--no-libexit]\n", argv[0]);
    return 2;
  }
  const char* audit_file = getenv("RS_EMBEDDED_AUDIT_FILE");
  if (!audit_file || !*audit_file) {
    fprintf(stderr, "RS_EMBEDDED_AUDIT_FILE is not set\n");
    return 2;
  }
  FILE* truncate = fopen(audit_file, "w");
  if (!truncate) {
    fprintf(stderr, "cannot write %s\n", audit_file);
    return 2;
  }
  fclose(truncate);
  const char* library = argv[1];
  const char* database = argv[2];
  const char* user = argv[3];
  const char* password = getenv("RASTREABILIDADE_PASSWORD");
  if (!password || !*password) {
    fprintf(stderr, "RASTREABILIDADE_PASSWORD is not set\n");
    return 2;
  }
  const char* wrong_password = "WRONG-abi-test-password";

  int passed = 0, failed = 0;

  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    printf("FAIL dlopen %s: %s\n0 passed, 1 failed\n", library, dlerror());
    return 1;
  }
  static const char* const names[EXPORT_COUNT] = {"DBSyncXE", "SetEmpresa", "Ex_F_RRastreabilidadeSinteseDesossa",
                                                  "LibExit", "RastreabilidadeLastError"};
  void* exports[EXPORT_COUNT];
  for (int i = 0; i < EXPORT_COUNT; ++i) {
    exports[i] = dlsym(handle, names[i]);
    if (!exports[i]) {
      printf("FAIL dlsym %s: not exported\n", names[i]);
      ++failed;
    }
  }
  if (failed) {
    printf("%d passed, %d failed\n", passed, failed);
    return 1;
  }
  printf("loaded %s\n", library);

  char good_text[1024], wrong_text[1024];
  snprintf(good_text, sizeof good_text,
           "SERVER NAME=embedded:%s\r\nUSER NAME=%s\r\nPASSWORD=%s\r\nDEFAULT COMPANY=12", database, user, password);
  snprintf(wrong_text, sizeof wrong_text,
           "SERVER NAME=embedded:%s\r\nUSER NAME=%s\r\nPASSWORD=%s\r\nDEFAULT COMPANY=1", database, user,
           wrong_password);

  const struct step steps[] = {
      {"DBSyncXE(0, 0, connection text) opens the session", DBSYNCXE, good_text, 0, NULL, 0},
      {"SetEmpresa(2.5) changes the company", SETEMPRESA, NULL, 2.5, NULL, 0},
      {"DBSyncXE with a wrong password is refused", DBSYNCXE, wrong_text, 0, "ORA-01017", 0},
      /* The refused logon left no session: the statement's own connect is
       * refused too, and the callee's error path must still remove the Double. */
      {"SetEmpresa(1.0) without a session fails", SETEMPRESA, NULL, 1.0, "ORA-01017", 0},
      {"DBSyncXE(0, 0, connection text) opens a session again", DBSYNCXE, good_text, 0, NULL, 0},
      {"SetEmpresa(1.0) changes the company", SETEMPRESA, NULL, 1.0, NULL, 0},
      /* This build has no windows: the export says what it was asked for,
       * which shows it read the Boolean from DL alone. */
      {"Ex_F_RRastreabilidadeSinteseDesossa(0, DL=1, junk above DL) asks for a modal window", EX_F_RRASTREABILIDADE,
       NULL, 0, "shown modally", 0xDEADBE01u},
      {"Ex_F_RRastreabilidadeSinteseDesossa(0, DL=0, junk above DL) asks for one without waiting",
       EX_F_RRASTREABILIDADE, NULL, 0, "shown without waiting", 0xDEADBE00u},
      {"LibExit() releases the module", LIBEXIT, NULL, 0, NULL, 0},
  };

  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    const struct step* s = &steps[i];
    if (s->call == LIBEXIT && !with_libexit) continue;
    struct register_call c = no_arguments(exports[s->call]);
    char shown[64];
    switch (s->call) {
      case DBSYNCXE:
        c.eax = 0; /* the two unused pointers */
        c.edx = 0;
        c.ecx = (uint32_t)(uintptr_t)s->connection_text;
        snprintf(shown, sizeof shown, "DBSyncXE");
        break;
      case SETEMPRESA: {
        /* A Double is pushed high word first, so its low word lies lower. */
        uint64_t bits;
        memcpy(&bits, &s->company, sizeof bits);
        c.stack_words = 2;
        c.stack[0] = (uint32_t)bits;
        c.stack[1] = (uint32_t)(bits >> 32);
        snprintf(shown, sizeof shown, "SetEmpresa");
        break;
      }
      case EX_F_RRASTREABILIDADE:
        c.eax = 0; /* the unused pointer */
        c.edx = s->edx;
        snprintf(shown, sizeof shown, "Ex_F_RRastreabilidadeSinteseDesossa");
        break;
      case LIBEXIT:
        snprintf(shown, sizeof shown, "LibExit");
        break;
      default:
        break;
    }
    register_call(&c);
    int ok = state_ok(shown, &c);

    struct register_call e = no_arguments(exports[LAST_ERROR]);
    register_call(&e);
    ok &= state_ok("RastreabilidadeLastError", &e);
    const char* error = (const char*)(uintptr_t)e.result;
    if (!error) {
      printf("    RastreabilidadeLastError returned NULL\n");
      ok = 0;
    } else if (!s->expected_error && *error) {
      printf("    the call failed: %s\n", error);
      ok = 0;
    } else if (s->expected_error && !strstr(error, s->expected_error)) {
      printf("    expected an error holding \"%s\", got \"%s\"\n", s->expected_error, error);
      ok = 0;
    }
    if (error && (strstr(error, password) || strstr(error, wrong_password))) {
      printf("    the error message holds a connection password\n");
      ok = 0;
    }
    if (ok && s->expected_error) printf("    error: %s\n", error);
    printf("%s %s\n", ok ? "ok  " : "FAIL", s->title);
    ok ? ++passed : ++failed;
  }

  /* The companies as the server saw them: each connect's "DEFAULT COMPANY"
   * and each SetEmpresa, in order. */
  {
    static const char* const expected[] = {"SET_EMPRESA(12)", "SET_EMPRESA(2.5)", "SET_EMPRESA(12)", "SET_EMPRESA(1)"};
    const size_t count = sizeof expected / sizeof expected[0];
    size_t seen = 0;
    int ok = 1;
    char line[512];
    FILE* in = fopen(audit_file, "r");
    while (in && fgets(line, sizeof line, in)) {
      const char* call = strstr(line, "VORNA.PKG_VORNA.");
      if (!call) continue;
      call += strlen("VORNA.PKG_VORNA.");
      line[strcspn(line, "\r\n")] = '\0';
      if (seen < count && strcmp(call, expected[seen]) == 0) {
        ++seen;
      } else {
        printf("    unexpected server call: %s\n", line);
        ok = 0;
      }
    }
    if (in) fclose(in);
    if (seen != count) {
      printf("    the server saw %u of the %u company calls expected\n", (unsigned)seen, (unsigned)count);
      ok = 0;
    }
    printf("%s the server's session got DEFAULT COMPANY 12, then 2.5 from SetEmpresa\n", ok ? "ok  " : "FAIL");
    ok ? ++passed : ++failed;
  }

  /* No dlclose: the host exits with the library loaded, and the process
   * must still end normally (the exit code below is what it returns). */
  printf("%d passed, %d failed\n", passed, failed);
  return failed ? 1 : 0;
}
