/* A stand-in for the Oracle client library, for the driver's own paths that
   need no server: loading and version checks, environment failures, binds,
   the array executes and their commit modes, and how statements go back to
   the statement cache. It exports the functions the driver resolves, under
   their names and signatures, and records what the driver asks of them;
   a test reads the record and sets the faults through the fake_oci_*
   functions (dlopen the same file first: the driver then gets the same
   instance). No statement is really run: executes only read the bound
   values. Single-threaded, like the tests, but for the break: a test may
   have the next execute run "long" (until OCIBreak from another thread, as
   a server's long statement) and see the break and the reset the driver
   must then call before its next statement. */
#include <stdatomic.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define EXPORT __attribute__((visibility("default")))

typedef int sword;
typedef uint8_t ub1;
typedef uint16_t ub2;
typedef int16_t sb2;
typedef uint32_t ub4;
typedef int32_t sb4;
typedef uint64_t oraub8;

enum { SUCCESS = 0, ERROR = -1, NO_DATA = 100 };
enum { HTYPE_ENV = 1, HTYPE_ERROR = 2, HTYPE_STMT = 4 };
enum { ATTR_STMT_TYPE = 24, ATTR_PARAM_COUNT = 18 };
enum { STRLS_CACHE_DELETE = 0x10 };
enum { SQLT_INT = 3, SQLT_FLT = 4 };

#define MAX_BINDS 16
#define MAX_CACHED 16
#define MAX_EXECUTES 64
#define MAX_SENT 200000

typedef struct {
  char name[64];
  void* value;
  sb4 size;
  ub2 type;
  sb2* indicators;
} Bind;

typedef struct {
  int type;
  char sql[512];
  ub2 statementType;
  Bind binds[MAX_BINDS];
  int bindCount;
} Handle;

static struct {
  int major, minor, update, patch, port;
  char envError[256];      /* non-empty: environment creation fails with it */
  char lastError[256];     /* the error handle's record */
  int failStatementType;   /* reading the statement type fails */
  int failExecuteAt;       /* the n-th execute since the reset fails (1-based) */
  char executeError[256];
  int envCreations, liveHandles, prepares, cacheHits, releases, cacheDeletes, rollbacks;
  int executes;
  ub4 iters[MAX_EXECUTES];
  ub4 modes[MAX_EXECUTES];
  char bound[MAX_EXECUTES][256]; /* placeholders bound at each execute */
  double sent[MAX_SENT];         /* values of :DADOS, in the order executed */
  size_t sentCount;
  Handle* cache[MAX_CACHED];
  int needsReset; /* a call was broken: only OCIReset is taken until it runs */
  int resets;
} f = {.major = 19, .minor = 24};

/* The break, shared with the thread that sends it. */
static atomic_int longExecuteAt, executing, breakSent, breaks;

/* A long statement gives up after this long without a break, failing, so
   that a driver that never breaks fails its test instead of hanging it. */
#define LONG_EXECUTE_LIMIT_MS 30000

static Handle* newHandle(int type) {
  Handle* h = calloc(1, sizeof(Handle));
  h->type = type;
  ++f.liveHandles;
  return h;
}

static void freeHandle(Handle* h) {
  if (!h) return;
  --f.liveHandles;
  free(h);
}

static void setError(const char* text) {
  strncpy(f.lastError, text, sizeof f.lastError - 1);
  f.lastError[sizeof f.lastError - 1] = 0;
}

static void emptyCache(void) {
  for (int i = 0; i < MAX_CACHED; ++i) {
    freeHandle(f.cache[i]);
    f.cache[i] = NULL;
  }
}

/* ---- control and record, for the tests ---- */

EXPORT void fake_oci_reset(void) {
  emptyCache();
  int live = f.liveHandles;
  memset(&f, 0, sizeof f);
  f.liveHandles = live;
  f.major = 19;
  f.minor = 24;
  atomic_store(&longExecuteAt, 0);
  atomic_store(&executing, 0);
  atomic_store(&breakSent, 0);
  atomic_store(&breaks, 0);
}
/* The n-th execute since the reset (1-based) runs until OCIBreak and then
   fails with ORA-01013. */
EXPORT void fake_oci_long_execute(int nth) { atomic_store(&longExecuteAt, nth); }
/* 1 while a long execute runs. */
EXPORT int fake_oci_executing(void) { return atomic_load(&executing); }
EXPORT int fake_oci_breaks(void) { return atomic_load(&breaks); }
EXPORT int fake_oci_resets(void) { return f.resets; }
EXPORT void fake_oci_set_version(int major, int minor) {
  f.major = major;
  f.minor = minor;
}
EXPORT void fake_oci_fail_environment(const char* text) {
  strncpy(f.envError, text ? text : "", sizeof f.envError - 1);
}
EXPORT void fake_oci_fail_statement_type(int on) { f.failStatementType = on; }
EXPORT void fake_oci_fail_execute(int nth, const char* text) {
  f.failExecuteAt = nth;
  strncpy(f.executeError, text ? text : "", sizeof f.executeError - 1);
}
EXPORT void fake_oci_clear_faults(void) {
  f.envError[0] = 0;
  f.failStatementType = 0;
  f.failExecuteAt = 0;
}
EXPORT int fake_oci_env_creations(void) { return f.envCreations; }
EXPORT int fake_oci_live_handles(void) { return f.liveHandles; }
EXPORT int fake_oci_prepares(void) { return f.prepares; }
EXPORT int fake_oci_cache_hits(void) { return f.cacheHits; }
EXPORT int fake_oci_releases(void) { return f.releases; }
EXPORT int fake_oci_cache_deletes(void) { return f.cacheDeletes; }
EXPORT int fake_oci_rollbacks(void) { return f.rollbacks; }
EXPORT int fake_oci_executes(void) { return f.executes; }
EXPORT unsigned fake_oci_execute_iters(int i) { return i < MAX_EXECUTES ? f.iters[i] : 0; }
EXPORT unsigned fake_oci_execute_mode(int i) { return i < MAX_EXECUTES ? f.modes[i] : 0; }
EXPORT const char* fake_oci_execute_binds(int i) { return i < MAX_EXECUTES ? f.bound[i] : ""; }
EXPORT size_t fake_oci_sent_count(void) { return f.sentCount; }
EXPORT double fake_oci_sent(size_t i) { return i < f.sentCount ? f.sent[i] : -1; }

/* ---- the client's functions ---- */

EXPORT void OCIClientVersion(sword* major, sword* minor, sword* update, sword* patch, sword* port) {
  *major = f.major;
  *minor = f.minor;
  *update = f.update;
  *patch = f.patch;
  *port = f.port;
}

EXPORT sword OCIEnvNlsCreate(void** envp, ub4 mode, void* ctxp, void* m, void* r, void* fr, size_t xtra,
                             void** usrmem, ub2 charset, ub2 ncharset) {
  (void)mode, (void)ctxp, (void)m, (void)r, (void)fr, (void)xtra, (void)usrmem, (void)charset, (void)ncharset;
  ++f.envCreations;
  *envp = newHandle(HTYPE_ENV);
  return f.envError[0] ? ERROR : SUCCESS;
}

EXPORT sword OCIHandleAlloc(const void* parent, void** h, ub4 type, size_t xtra, void** usrmem) {
  (void)parent, (void)xtra, (void)usrmem;
  *h = newHandle((int)type);
  return SUCCESS;
}

EXPORT sword OCIHandleFree(void* h, ub4 type) {
  (void)type;
  freeHandle(h);
  return SUCCESS;
}

EXPORT sword OCIDescriptorAlloc(const void* parent, void** d, ub4 type, size_t xtra, void** usrmem) {
  return OCIHandleAlloc(parent, d, type, xtra, usrmem);
}
EXPORT sword OCIDescriptorFree(void* d, ub4 type) { return OCIHandleFree(d, type); }

EXPORT sword OCIErrorGet(void* h, ub4 record, ub1* sqlstate, sb4* code, ub1* buffer, ub4 size, ub4 type) {
  (void)sqlstate;
  const char* text = type == HTYPE_ENV ? f.envError : f.lastError;
  if (record != 1 || !h || !text[0] || size == 0) return NO_DATA;
  strncpy((char*)buffer, text, size - 1);
  buffer[size - 1] = 0;
  *code = strncmp(text, "ORA-", 4) == 0 ? atoi(text + 4) : 0;
  /* The client ends its texts with a line break. */
  if (strlen((char*)buffer) + 1 < size) strcat((char*)buffer, "\n");
  return SUCCESS;
}

EXPORT sword OCIServerAttach(void* srv, void* err, const ub1* link, sb4 len, ub4 mode) {
  (void)srv, (void)err, (void)link, (void)len, (void)mode;
  return SUCCESS;
}
EXPORT sword OCIServerDetach(void* srv, void* err, ub4 mode) {
  (void)srv, (void)err, (void)mode;
  return SUCCESS;
}
EXPORT sword OCISessionBegin(void* svc, void* err, void* usr, ub4 cred, ub4 mode) {
  (void)svc, (void)err, (void)usr, (void)cred, (void)mode;
  return SUCCESS;
}
EXPORT sword OCISessionEnd(void* svc, void* err, void* usr, ub4 mode) {
  (void)svc, (void)err, (void)usr, (void)mode;
  emptyCache();
  return SUCCESS;
}
EXPORT sword OCIAttrSet(void* h, ub4 htype, void* value, ub4 size, ub4 attr, void* err) {
  (void)h, (void)htype, (void)value, (void)size, (void)attr, (void)err;
  return SUCCESS;
}

EXPORT sword OCIAttrGet(const void* h, ub4 htype, void* value, ub4* size, ub4 attr, void* err) {
  (void)size, (void)err;
  if (htype == HTYPE_STMT && attr == ATTR_STMT_TYPE) {
    if (f.failStatementType) {
      setError("ORA-03113: end-of-file on communication channel");
      return ERROR;
    }
    *(ub2*)value = ((const Handle*)h)->statementType;
    return SUCCESS;
  }
  if (htype == HTYPE_STMT && attr == ATTR_PARAM_COUNT) {
    *(ub4*)value = 0; /* queries here describe no columns */
    return SUCCESS;
  }
  return SUCCESS;
}

static ub2 statementTypeOf(const char* sql) {
  while (*sql == ' ' || *sql == '\n') ++sql;
  if (strncmp(sql, "SELECT", 6) == 0) return 1;
  if (strncmp(sql, "UPDATE", 6) == 0) return 2;
  if (strncmp(sql, "DELETE", 6) == 0) return 3;
  if (strncmp(sql, "INSERT", 6) == 0) return 4;
  if (strncmp(sql, "BEGIN", 5) == 0) return 8;
  return 0;
}

/* The statement cache: a released statement waits under its text, with
   its binds, for the next prepare of the same text. */
EXPORT sword OCIStmtPrepare2(void* svc, void** stmt, void* err, const ub1* text, ub4 len, const ub1* key, ub4 keylen,
                             ub4 language, ub4 mode) {
  (void)svc, (void)err, (void)key, (void)keylen, (void)language, (void)mode;
  ++f.prepares;
  char sql[512] = {0};
  memcpy(sql, text, len < sizeof sql - 1 ? len : sizeof sql - 1);
  for (int i = 0; i < MAX_CACHED; ++i)
    if (f.cache[i] && strcmp(f.cache[i]->sql, sql) == 0) {
      *stmt = f.cache[i];
      f.cache[i] = NULL;
      ++f.cacheHits;
      return SUCCESS;
    }
  Handle* h = newHandle(HTYPE_STMT);
  strcpy(h->sql, sql);
  h->statementType = statementTypeOf(sql);
  *stmt = h;
  return SUCCESS;
}

EXPORT sword OCIStmtRelease(void* stmt, void* err, const ub1* key, ub4 keylen, ub4 mode) {
  (void)err, (void)key, (void)keylen;
  ++f.releases;
  if (mode & STRLS_CACHE_DELETE) {
    ++f.cacheDeletes;
    freeHandle(stmt);
    return SUCCESS;
  }
  for (int i = 0; i < MAX_CACHED; ++i)
    if (!f.cache[i]) {
      f.cache[i] = stmt;
      return SUCCESS;
    }
  freeHandle(stmt);
  return SUCCESS;
}

EXPORT sword OCIBindByName(void* stmt, void** bind, void* err, const ub1* name, sb4 namelen, void* value, sb4 size,
                           ub2 type, void* ind, ub2* alen, ub2* rcode, ub4 maxarr, ub4* curele, ub4 mode) {
  (void)err, (void)alen, (void)rcode, (void)maxarr, (void)curele, (void)mode;
  Handle* h = stmt;
  char n[64] = {0};
  memcpy(n, name, namelen < 63 ? (size_t)namelen : 63);
  int i = 0;
  while (i < h->bindCount && strcmp(h->binds[i].name, n) != 0) ++i;
  if (i == MAX_BINDS) return ERROR;
  if (i == h->bindCount) ++h->bindCount;
  Bind* b = &h->binds[i];
  strcpy(b->name, n);
  b->value = value;
  b->size = size;
  b->type = type;
  b->indicators = ind;
  *bind = b;
  return SUCCESS;
}

EXPORT sword OCIDefineByPos(void* stmt, void** def, void* err, ub4 pos, void* value, sb4 size, ub2 type, void* ind,
                            ub2* rlen, ub2* rcode, ub4 mode) {
  (void)stmt, (void)def, (void)err, (void)pos, (void)value, (void)size, (void)type, (void)ind, (void)rlen,
      (void)rcode, (void)mode;
  return SUCCESS;
}

/* Reads row `row` of a number bind the way the server would. */
static double numberAt(const Bind* b, ub4 row) {
  if (b->indicators && b->indicators[row] == -1) return -1e300; /* null */
  const char* p = (const char*)b->value + (size_t)row * (size_t)b->size;
  if (b->type == SQLT_FLT && b->size == 8) {
    double d;
    memcpy(&d, p, 8);
    return d;
  }
  if (b->type == SQLT_INT && b->size == 8) {
    int64_t i;
    memcpy(&i, p, 8);
    return (double)i;
  }
  return -2e300; /* a kind the record does not read */
}

EXPORT sword OCIStmtExecute(void* svc, void* stmt, void* err, ub4 iters, ub4 rowoff, const void* snapIn,
                            void* snapOut, ub4 mode) {
  (void)svc, (void)err, (void)rowoff, (void)snapIn, (void)snapOut;
  Handle* h = stmt;
  const int n = f.executes++;
  if (n < MAX_EXECUTES) {
    f.iters[n] = iters;
    f.modes[n] = mode;
    f.bound[n][0] = 0;
    for (int i = 0; i < h->bindCount; ++i) {
      if (i) strcat(f.bound[n], ",");
      strncat(f.bound[n], h->binds[i].name, 64);
    }
  }
  if (f.needsReset) {
    setError("ORA-03127: no new operations allowed until the active operation ends");
    return ERROR;
  }
  /* A break sent while no call ran stops the next one. */
  if (atomic_exchange(&breakSent, 0)) {
    f.needsReset = 1;
    setError("ORA-01013: user requested cancel of current operation");
    return ERROR;
  }
  if (atomic_load(&longExecuteAt) == n + 1) {
    atomic_store(&executing, 1);
    const struct timespec tick = {0, 1000000};
    int waited = 0;
    while (!atomic_load(&breakSent) && waited < LONG_EXECUTE_LIMIT_MS) {
      nanosleep(&tick, NULL);
      ++waited;
    }
    atomic_store(&executing, 0);
    if (!atomic_exchange(&breakSent, 0)) {
      setError("ORA-03113: end-of-file on communication channel (the long statement was never broken)");
      return ERROR;
    }
    f.needsReset = 1;
    setError("ORA-01013: user requested cancel of current operation");
    return ERROR;
  }
  if (f.failExecuteAt == n + 1) {
    setError(f.executeError);
    return ERROR;
  }
  for (int i = 0; i < h->bindCount; ++i)
    if (strcmp(h->binds[i].name, ":DADOS") == 0)
      for (ub4 r = 0; r < iters && f.sentCount < MAX_SENT; ++r) f.sent[f.sentCount++] = numberAt(&h->binds[i], r);
  return SUCCESS;
}

EXPORT sword OCIStmtFetch2(void* stmt, void* err, ub4 rows, ub2 orientation, sb4 offset, ub4 mode) {
  (void)stmt, (void)err, (void)rows, (void)orientation, (void)offset, (void)mode;
  return NO_DATA;
}
EXPORT sword OCIParamGet(const void* h, ub4 htype, void* err, void** param, ub4 pos) {
  (void)h, (void)htype, (void)err, (void)param, (void)pos;
  return ERROR;
}
EXPORT sword OCITransRollback(void* svc, void* err, ub4 flags) {
  (void)svc, (void)err, (void)flags;
  if (f.needsReset) {
    setError("ORA-03127: no new operations allowed until the active operation ends");
    return ERROR;
  }
  ++f.rollbacks;
  return SUCCESS;
}
EXPORT sword OCILobGetLength2(void* svc, void* err, void* lob, oraub8* len) {
  (void)svc, (void)err, (void)lob;
  *len = 0;
  return SUCCESS;
}
EXPORT sword OCILobRead2(void* svc, void* err, void* lob, oraub8* bytes, oraub8* chars, oraub8 offset, void* buf,
                         oraub8 bufl, ub1 piece, void* ctx, void* cb, ub2 csid, ub1 csfrm) {
  (void)svc, (void)err, (void)lob, (void)bytes, (void)chars, (void)offset, (void)buf, (void)bufl, (void)piece,
      (void)ctx, (void)cb, (void)csid, (void)csfrm;
  return SUCCESS;
}
EXPORT sword OCIBreak(void* h, void* err) {
  (void)h, (void)err;
  atomic_fetch_add(&breaks, 1);
  atomic_store(&breakSent, 1);
  return SUCCESS;
}
EXPORT sword OCIReset(void* h, void* err) {
  (void)h, (void)err;
  ++f.resets;
  f.needsReset = 0;
  atomic_store(&breakSent, 0);
  return SUCCESS;
}
