/* Preloaded into the 32-bit wine when it runs under user-mode emulation
 * (qemu-i386, on a kernel that runs no 32-bit code itself); two mends of
 * how the emulator meets wine.
 *
 * 1. Start-up time. Wine reserves its address space at start with a binary
 * search of "map exactly here or fail" requests (MAP_FIXED_NOREPLACE) over
 * gigabytes; the emulator takes each such request as a hint and searches
 * its whole page table for a free range, which makes every wine process
 * take minutes to start. This answers each request from the process's map
 * (/proc/self/maps, which the emulator keeps for the guest) and maps a free
 * range with MAP_FIXED, which the emulator does at once. Every other call
 * goes through unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

typedef void *(*mmap_fn)(void *, size_t, int, int, int, off_t);
typedef void *(*mmap64_fn)(void *, size_t, int, int, int, off64_t);

/* Whether [start, end) overlaps no mapping of the process. */
static int range_is_free(uintptr_t start, uintptr_t end) {
  char buffer[8192];
  uintptr_t low = 0, high = 0;
  int field = 0, in_number = 1, is_free = 1;
  ssize_t n;
  int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  while (is_free && (n = read(fd, buffer, sizeof buffer)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c == '\n') {
        field = 0, in_number = 1, low = high = 0;
        continue;
      }
      if (!in_number) continue;
      int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      if (digit >= 0) {
        if (field == 0) low = low * 16 + (uintptr_t)digit;
        else high = high * 16 + (uintptr_t)digit;
      } else if (c == '-' && field == 0) {
        field = 1;
      } else {
        /* the end of "low-high": the rest of the line is not read */
        in_number = 0;
        if (field == 1 && low < end && high > start) {
          is_free = 0;
          break;
        }
      }
    }
  }
  close(fd);
  return is_free;
}

static void *place(void *addr, size_t length, int prot, int flags, int fd, off64_t offset, int *handled) {
  *handled = 0;
  if (!(flags & MAP_FIXED_NOREPLACE) || (flags & MAP_FIXED) || !addr || !length) return MAP_FAILED;
  *handled = 1;
  const uintptr_t start = (uintptr_t)addr;
  const uintptr_t end = start + length;
  if (end < start || !range_is_free(start, end)) {
    errno = EEXIST;
    return MAP_FAILED;
  }
  return (void *)syscall(SYS_mmap2, addr, length, prot, (flags & ~MAP_FIXED_NOREPLACE) | MAP_FIXED, fd,
                         (unsigned long)(offset >> 12));
}

void *mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset) {
  int handled;
  void *p = place(addr, length, prot, flags, fd, offset, &handled);
  if (handled) return p;
  static mmap_fn next;
  if (!next) next = (mmap_fn)dlsym(RTLD_NEXT, "mmap");
  return next(addr, length, prot, flags, fd, offset);
}

void *mmap64(void *addr, size_t length, int prot, int flags, int fd, off64_t offset) {
  int handled;
  void *p = place(addr, length, prot, flags, fd, offset, &handled);
  if (handled) return p;
  static mmap64_fn next;
  if (!next) next = (mmap64_fn)dlsym(RTLD_NEXT, "mmap64");
  return next(addr, length, prot, flags, fd, offset);
}

/* 2. Faults. The emulator hands a signal handler the trap number -1 where the
 * processor gives the fault's number; wine's handlers decide from it what
 * the fault was (a page fault becomes an access violation, which wine
 * itself relies on for guard pages and stack growth). The handlers are
 * wrapped: a trap number of -1 is replaced by what the signal implies. */
#include <signal.h>
#include <sys/ucontext.h>
#include <string.h>

typedef int (*sigaction_fn)(int, const struct sigaction *, struct sigaction *);
static void (*wrapped[NSIG])(int, siginfo_t *, void *);

static int implied_trap(int sig, const siginfo_t *info) {
  switch (sig) {
    case SIGSEGV:
    case SIGBUS: return 14; /* page fault */
    case SIGILL: return 6;  /* invalid opcode */
    case SIGFPE: return info && info->si_code == FPE_INTDIV ? 0 : 16; /* divide error, x87 error */
    case SIGTRAP: return info && info->si_code == TRAP_BRKPT ? 3 : 1;
  }
  return -1;
}

static void fixing_handler(int sig, siginfo_t *info, void *context) {
  ucontext_t *uc = context;
  if (uc && (int)uc->uc_mcontext.gregs[REG_TRAPNO] == -1) uc->uc_mcontext.gregs[REG_TRAPNO] = implied_trap(sig, info);
  wrapped[sig](sig, info, context);
}

int sigaction(int sig, const struct sigaction *act, struct sigaction *old) {
  static sigaction_fn next;
  if (!next) next = (sigaction_fn)dlsym(RTLD_NEXT, "sigaction");
  if (sig <= 0 || sig >= NSIG || implied_trap(sig, NULL) < 0 || !act || !(act->sa_flags & SA_SIGINFO) ||
      act->sa_handler == SIG_IGN || act->sa_handler == SIG_DFL)
    return next(sig, act, old);
  struct sigaction copy = *act;
  void (*previous)(int, siginfo_t *, void *) = wrapped[sig];
  wrapped[sig] = act->sa_sigaction;
  copy.sa_sigaction = fixing_handler;
  const int rc = next(sig, &copy, old);
  if (rc != 0) wrapped[sig] = previous;
  else if (old && old->sa_sigaction == fixing_handler && previous) old->sa_sigaction = previous;
  return rc;
}
