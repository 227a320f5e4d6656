/* A stand-in for the Oracle client library, for the driver's own paths that
   need no server: loading and version checks, environment failures, binds,
   the array executes and their commit modes, transactions, how statements go
   back to the statement cache, and breaks. It exports the functions the
   driver resolves, under their names and signatures, and records what the
   driver asks of them; a test reads the record and sets the faults through
   the fake_oci_* functions (dlopen the same file first: the driver then gets
   the same instance). No statement is really run: executes only read the
   bound values, and a query has no rows.

   Where the client's documented behaviour matters to the driver, the
   stand-in follows it:
   - a bind reads each row's length from the length array when it is given,
     and takes the declared size as every row's length when it is not;
   - rows an execute writes without committing stay pending until a commit,
     a rollback, or the session's end, which commits them (OCISessionEnd);
     detaching without ending the session drops them (the server rolls back
     a session whose connection goes away);
   - a break (OCIBreak, from another thread) stops the call that is running
     with ORA-01013, and the session takes the next call as it is (blocking
     mode: OCIReset is never needed, and is only counted); a break sent while
     no call runs is met by the next call, which fails with ORA-01013.
   Single-threaded, like the tests, but for the break: a test may have a call
   run "long" (until a break arrives, as a server's long statement), have
   the break arrive only after the call ended, or have OCIBreak block or fail. */
#include <stdatomic.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define EXPORT __attribute__((visibility("default")))

typedef int sword;
typedef uint8_t ub1;
typedef int8_t sb1;
typedef uint16_t ub2;
typedef int16_t sb2;
typedef uint32_t ub4;
typedef int32_t sb4;
typedef uint64_t oraub8;

enum { SUCCESS = 0, ERROR = -1, NO_DATA = 100 };
enum { HTYPE_ENV = 1, HTYPE_ERROR = 2, HTYPE_SVCCTX = 3, HTYPE_STMT = 4, DTYPE_PARAM = 53 };
enum { ATTR_DATA_SIZE = 1, ATTR_DATA_TYPE = 2, ATTR_NAME = 4, ATTR_PRECISION = 5, ATTR_SCALE = 6 };
enum { ATTR_STMT_TYPE = 24, ATTR_PARAM_COUNT = 18, ATTR_ROWS_FETCHED = 197, ATTR_CHAR_SIZE = 286 };
enum { ATTR_CALL_TIMEOUT = 531 };
enum { STRLS_CACHE_DELETE = 0x10, COMMIT_ON_SUCCESS = 0x20 };
enum { SQLT_CHR = 1, SQLT_INT = 3, SQLT_FLT = 4, SQLT_LBI = 24 };

#define MAX_BINDS 16
#define MAX_CACHED 16
#define MAX_EXECUTES 64
#define MAX_SENT 200000
#define TEXT_KEPT 32

typedef struct {
  char name[64];
  void* value;
  sb4 size;
  ub2 type;
  sb2* indicators;
  ub2* lengths; /* null: every row is `size` bytes long */
} Bind;

typedef struct {
  int type;
  char error[256]; /* an error handle's record */
  char sql[512];
  ub2 statementType;
  Bind binds[MAX_BINDS];
  int bindCount;
} Handle;

static struct {
  int major, minor, update, patch, port;
  char envError[256];    /* non-empty: environment creation fails with it */
  int failStatementType; /* reading the statement type fails */
  int failExecuteAt;     /* the n-th execute since the reset fails (1-based) */
  char executeError[256];
  char prepareError[256]; /* non-empty: the next prepare fails with it */
  int failRollbacks;      /* so many rollbacks fail, with rollbackError */
  char rollbackError[256];
  int queryColumn; /* queries describe one NUMBER(9) column */
  int envCreations, liveHandles, prepares, cacheHits, releases, cacheDeletes, rollbacks, failedRollbacks;
  int strayReleases; /* releases of what a failed prepare left in its output */
  int executes, fetches, pings, sessionEnds, detaches;
  unsigned callTimeout; /* the call time limit last set, in ms */
  long pendingRows, committedRows;
  ub4 iters[MAX_EXECUTES];
  ub4 modes[MAX_EXECUTES];
  char bound[MAX_EXECUTES][256]; /* placeholders bound at each execute */
  double sent[MAX_SENT];         /* number values of :DADOS, in the order executed */
  size_t sentCount;
  char sentText[MAX_SENT][TEXT_KEPT]; /* text (or byte) values of :DADOS: their first bytes */
  size_t sentTextLength[MAX_SENT];    /* and their whole lengths; (size_t)-1 a null */
  size_t sentTextCount;
  Handle* cache[MAX_CACHED];
  int resets;
} f = {.major = 19, .minor = 24};

/* The break, shared with the thread that sends it. */
static atomic_int longExecuteAt, longFetchAt, longCallLimitMs, lateBreak, blockBreaks, failBreaks, executing, breakPending, breaks,
    breaksReturned;

/* A statement left by a failed prepare: no handle, never to be released. */
static Handle notAStatement;

/* A long call gives up after this long without a break, failing, so that a
   driver that never breaks fails its test instead of hanging it; OCIBreak
   blocks at most as long. A test may shorten the long call's limit, as the
   call time limit a client sets. */
#define LONG_CALL_LIMIT_MS 30000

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

static void setError(void* err, const char* text) {
  if (!err) return;
  Handle* h = err;
  strncpy(h->error, text, sizeof h->error - 1);
  h->error[sizeof h->error - 1] = 0;
}

static void emptyCache(void) {
  for (int i = 0; i < MAX_CACHED; ++i) {
    freeHandle(f.cache[i]);
    f.cache[i] = NULL;
  }
}

static void pause1ms(void) {
  const struct timespec tick = {0, 1000000};
  nanosleep(&tick, NULL);
}

/* A call meets a break that arrived before it: it fails at once. */
static int metBreak(void* err) {
  if (!atomic_exchange(&breakPending, 0)) return 0;
  setError(err, "ORA-01013: user requested cancel of current operation");
  return 1;
}

/* A long call: runs until a break arrives, then fails with ORA-01013 or,
   with a late break, ends on its own and leaves the break for the next. */
static sword runLong(void* err) {
  atomic_store(&executing, 1);
  const int limit = atomic_load(&longCallLimitMs) ? atomic_load(&longCallLimitMs) : LONG_CALL_LIMIT_MS;
  int waited = 0;
  while (!atomic_load(&breakPending) && waited < limit) {
    pause1ms();
    ++waited;
  }
  atomic_store(&executing, 0);
  if (!atomic_load(&breakPending)) {
    setError(err, atomic_load(&longCallLimitMs) ? "ORA-03156: OCI call timed out"
                                                : "ORA-03113: end-of-file on communication channel (the long "
                                                  "call was never broken)");
    return ERROR;
  }
  if (atomic_load(&lateBreak)) return SUCCESS;
  atomic_store(&breakPending, 0);
  setError(err, "ORA-01013: user requested cancel of current operation");
  return ERROR;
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
  atomic_store(&longFetchAt, 0);
  atomic_store(&longCallLimitMs, 0);
  atomic_store(&lateBreak, 0);
  atomic_store(&blockBreaks, 0);
  atomic_store(&failBreaks, 0);
  atomic_store(&executing, 0);
  atomic_store(&breakPending, 0);
  atomic_store(&breaks, 0);
  atomic_store(&breaksReturned, 0);
}
/* The n-th execute (or fetch) since the reset (1-based) runs until a break. */
EXPORT void fake_oci_long_execute(int nth) { atomic_store(&longExecuteAt, nth); }
EXPORT void fake_oci_long_fetch(int nth) { atomic_store(&longFetchAt, nth); }
/* A long call not broken ends after `ms` with ORA-03156 (a call time limit). */
EXPORT void fake_oci_long_call_limit(int ms) { atomic_store(&longCallLimitMs, ms); }
/* A break reaches the server only after the long call ended on its own:
   the call succeeds, the next call meets the break. */
EXPORT void fake_oci_late_break(int on) { atomic_store(&lateBreak, on); }
/* OCIBreak does not return while on (as with a network gone). */
EXPORT void fake_oci_block_breaks(int on) { atomic_store(&blockBreaks, on); }
/* OCIBreak fails, sending nothing. */
EXPORT void fake_oci_fail_breaks(int on) { atomic_store(&failBreaks, on); }
/* 1 while a long call runs. */
EXPORT int fake_oci_executing(void) { return atomic_load(&executing); }
EXPORT int fake_oci_breaks(void) { return atomic_load(&breaks); }
EXPORT int fake_oci_breaks_returned(void) { return atomic_load(&breaksReturned); }
EXPORT int fake_oci_resets(void) { return f.resets; }
EXPORT int fake_oci_pings(void) { return f.pings; }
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
EXPORT void fake_oci_fail_prepare(const char* text) {
  strncpy(f.prepareError, text ? text : "", sizeof f.prepareError - 1);
}
EXPORT void fake_oci_fail_rollbacks(int count, const char* text) {
  f.failRollbacks = count;
  strncpy(f.rollbackError, text ? text : "", sizeof f.rollbackError - 1);
}
EXPORT void fake_oci_query_column(int on) { f.queryColumn = on; }
EXPORT void fake_oci_clear_faults(void) {
  f.envError[0] = 0;
  f.failStatementType = 0;
  f.failExecuteAt = 0;
  f.prepareError[0] = 0;
  f.failRollbacks = 0;
}
EXPORT int fake_oci_env_creations(void) { return f.envCreations; }
EXPORT int fake_oci_live_handles(void) { return f.liveHandles; }
EXPORT int fake_oci_prepares(void) { return f.prepares; }
EXPORT int fake_oci_cache_hits(void) { return f.cacheHits; }
EXPORT int fake_oci_releases(void) { return f.releases; }
EXPORT int fake_oci_stray_releases(void) { return f.strayReleases; }
EXPORT int fake_oci_cache_deletes(void) { return f.cacheDeletes; }
EXPORT int fake_oci_rollbacks(void) { return f.rollbacks; }
EXPORT int fake_oci_failed_rollbacks(void) { return f.failedRollbacks; }
EXPORT int fake_oci_executes(void) { return f.executes; }
EXPORT int fake_oci_fetches(void) { return f.fetches; }
EXPORT int fake_oci_session_ends(void) { return f.sessionEnds; }
EXPORT int fake_oci_detaches(void) { return f.detaches; }
EXPORT unsigned fake_oci_call_timeout(void) { return f.callTimeout; }
EXPORT long fake_oci_pending_rows(void) { return f.pendingRows; }
EXPORT long fake_oci_committed_rows(void) { return f.committedRows; }
EXPORT unsigned fake_oci_execute_iters(int i) { return i < MAX_EXECUTES ? f.iters[i] : 0; }
EXPORT unsigned fake_oci_execute_mode(int i) { return i < MAX_EXECUTES ? f.modes[i] : 0; }
EXPORT const char* fake_oci_execute_binds(int i) { return i < MAX_EXECUTES ? f.bound[i] : ""; }
EXPORT size_t fake_oci_sent_count(void) { return f.sentCount; }
EXPORT double fake_oci_sent(size_t i) { return i < f.sentCount ? f.sent[i] : -1; }
EXPORT size_t fake_oci_sent_text_count(void) { return f.sentTextCount; }
/* The i-th text value's first bytes (at most TEXT_KEPT - 1) and its length. */
EXPORT const char* fake_oci_sent_text(size_t i) { return i < f.sentTextCount ? f.sentText[i] : ""; }
EXPORT size_t fake_oci_sent_text_length(size_t i) { return i < f.sentTextCount ? f.sentTextLength[i] : 0; }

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
  if (record != 1 || !h || size == 0) return NO_DATA;
  const char* text = type == HTYPE_ENV ? f.envError : ((const Handle*)h)->error;
  if (!text[0]) return NO_DATA;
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
  ++f.detaches;
  /* The server rolls back a session whose connection goes away. */
  f.pendingRows = 0;
  emptyCache();
  return SUCCESS;
}
EXPORT sword OCISessionBegin(void* svc, void* err, void* usr, ub4 cred, ub4 mode) {
  (void)svc, (void)err, (void)usr, (void)cred, (void)mode;
  return SUCCESS;
}
/* Ending a session commits its open transaction. */
EXPORT sword OCISessionEnd(void* svc, void* err, void* usr, ub4 mode) {
  (void)svc, (void)err, (void)usr, (void)mode;
  ++f.sessionEnds;
  f.committedRows += f.pendingRows;
  f.pendingRows = 0;
  emptyCache();
  return SUCCESS;
}
EXPORT sword OCIAttrSet(void* h, ub4 htype, void* value, ub4 size, ub4 attr, void* err) {
  (void)h, (void)size, (void)err;
  if (htype == HTYPE_SVCCTX && attr == ATTR_CALL_TIMEOUT) f.callTimeout = *(const ub4*)value;
  return SUCCESS;
}

EXPORT sword OCIAttrGet(const void* h, ub4 htype, void* value, ub4* size, ub4 attr, void* err) {
  if (htype == HTYPE_STMT && attr == ATTR_STMT_TYPE) {
    if (f.failStatementType) {
      setError(err, "ORA-03113: end-of-file on communication channel");
      return ERROR;
    }
    *(ub2*)value = ((const Handle*)h)->statementType;
    return SUCCESS;
  }
  if (htype == HTYPE_STMT && attr == ATTR_PARAM_COUNT) {
    *(ub4*)value = f.queryColumn ? 1 : 0;
    return SUCCESS;
  }
  if (htype == HTYPE_STMT && attr == ATTR_ROWS_FETCHED) {
    *(ub4*)value = 0; /* queries here have no rows */
    return SUCCESS;
  }
  if (htype == DTYPE_PARAM) { /* the one column: N NUMBER(9) */
    static const ub1 name[] = "N";
    switch (attr) {
      case ATTR_DATA_TYPE: *(ub2*)value = 2; break;
      case ATTR_NAME:
        *(const ub1**)value = name;
        *size = 1;
        break;
      case ATTR_PRECISION: *(sb2*)value = 9; break;
      case ATTR_SCALE: *(sb1*)value = 0; break;
      case ATTR_DATA_SIZE: *(ub2*)value = 22; break;
      case ATTR_CHAR_SIZE: *(ub2*)value = 0; break;
      default: break;
    }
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
  (void)svc, (void)key, (void)keylen, (void)language, (void)mode;
  ++f.prepares;
  if (f.prepareError[0]) {
    /* What a failed prepare leaves in its output is no statement. */
    *stmt = &notAStatement;
    setError(err, f.prepareError);
    f.prepareError[0] = 0;
    return ERROR;
  }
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
  if (stmt == &notAStatement) {
    ++f.strayReleases;
    return ERROR;
  }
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
  (void)err, (void)rcode, (void)maxarr, (void)curele, (void)mode;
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
  b->lengths = alen;
  *bind = b;
  return SUCCESS;
}

EXPORT sword OCIDefineByPos(void* stmt, void** def, void* err, ub4 pos, void* value, sb4 size, ub2 type, void* ind,
                            ub2* rlen, ub2* rcode, ub4 mode) {
  (void)stmt, (void)def, (void)err, (void)pos, (void)value, (void)size, (void)type, (void)ind, (void)rlen,
      (void)rcode, (void)mode;
  return SUCCESS;
}

static int isNull(const Bind* b, ub4 row) { return b->indicators && b->indicators[row] == -1; }

/* Reads row `row` of a number bind the way the server would. */
static double numberAt(const Bind* b, ub4 row) {
  if (isNull(b, row)) return -1e300;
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

/* Records row `row` of a text or byte bind as the server receives it: the
   row's length from the length array, or the declared size without one. */
static void recordText(const Bind* b, ub4 row) {
  if (f.sentTextCount >= MAX_SENT) return;
  const size_t i = f.sentTextCount++;
  if (isNull(b, row)) {
    f.sentTextLength[i] = (size_t)-1;
    return;
  }
  const size_t length = b->lengths ? b->lengths[row] : (size_t)b->size;
  const char* p = (const char*)b->value + (size_t)row * (size_t)b->size;
  memcpy(f.sentText[i], p, length < TEXT_KEPT - 1 ? length : TEXT_KEPT - 1);
  f.sentTextLength[i] = length;
}

EXPORT sword OCIStmtExecute(void* svc, void* stmt, void* err, ub4 iters, ub4 rowoff, const void* snapIn,
                            void* snapOut, ub4 mode) {
  (void)svc, (void)rowoff, (void)snapIn, (void)snapOut;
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
  if (metBreak(err)) return ERROR;
  if (atomic_load(&longExecuteAt) == n + 1 && runLong(err) != SUCCESS) return ERROR;
  if (f.failExecuteAt == n + 1) {
    setError(err, f.executeError);
    return ERROR;
  }
  for (int i = 0; i < h->bindCount; ++i)
    if (strcmp(h->binds[i].name, ":DADOS") == 0)
      for (ub4 r = 0; r < iters; ++r) {
        if (h->binds[i].type == SQLT_CHR || h->binds[i].type == SQLT_LBI)
          recordText(&h->binds[i], r);
        else if (f.sentCount < MAX_SENT)
          f.sent[f.sentCount++] = numberAt(&h->binds[i], r);
      }
  if (h->statementType >= 2 && h->statementType <= 4) f.pendingRows += iters;
  if (mode & COMMIT_ON_SUCCESS) {
    f.committedRows += f.pendingRows;
    f.pendingRows = 0;
  }
  return SUCCESS;
}

EXPORT sword OCIStmtFetch2(void* stmt, void* err, ub4 rows, ub2 orientation, sb4 offset, ub4 mode) {
  (void)stmt, (void)rows, (void)orientation, (void)offset, (void)mode;
  const int n = ++f.fetches;
  if (metBreak(err)) return ERROR;
  if (atomic_load(&longFetchAt) == n && runLong(err) != SUCCESS) return ERROR;
  return NO_DATA;
}
EXPORT sword OCIParamGet(const void* h, ub4 htype, void* err, void** param, ub4 pos) {
  (void)h, (void)htype, (void)err;
  if (!f.queryColumn || pos != 1) return ERROR;
  *param = newHandle(DTYPE_PARAM);
  return SUCCESS;
}
EXPORT sword OCITransRollback(void* svc, void* err, ub4 flags) {
  (void)svc, (void)flags;
  if (metBreak(err)) {
    ++f.failedRollbacks;
    return ERROR;
  }
  if (f.failRollbacks > 0) {
    --f.failRollbacks;
    ++f.failedRollbacks;
    setError(err, f.rollbackError);
    return ERROR;
  }
  ++f.rollbacks;
  f.pendingRows = 0;
  return SUCCESS;
}
EXPORT sword OCIPing(void* svc, void* err, ub4 mode) {
  (void)svc, (void)mode;
  ++f.pings;
  return metBreak(err) ? ERROR : SUCCESS;
}
EXPORT sword OCILobGetLength2(void* svc, void* err, void* lob, oraub8* len) {
  (void)svc, (void)lob;
  if (metBreak(err)) return ERROR;
  *len = 0;
  return SUCCESS;
}
EXPORT sword OCILobRead2(void* svc, void* err, void* lob, oraub8* bytes, oraub8* chars, oraub8 offset, void* buf,
                         oraub8 bufl, ub1 piece, void* ctx, void* cb, ub2 csid, ub1 csfrm) {
  (void)svc, (void)lob, (void)bytes, (void)chars, (void)offset, (void)buf, (void)bufl, (void)piece, (void)ctx,
      (void)cb, (void)csid, (void)csfrm;
  return metBreak(err) ? ERROR : SUCCESS;
}
EXPORT sword OCIBreak(void* h, void* err) {
  (void)h;
  atomic_fetch_add(&breaks, 1);
  for (int waited = 0; atomic_load(&blockBreaks) && waited < LONG_CALL_LIMIT_MS; ++waited) pause1ms();
  atomic_fetch_add(&breaksReturned, 1);
  if (atomic_load(&failBreaks)) {
    setError(err, "ORA-12152: TNS:unable to send break message");
    return ERROR;
  }
  atomic_store(&breakPending, 1);
  return SUCCESS;
}
/* Non-blocking mode only: a driver in blocking mode never needs it. */
EXPORT sword OCIReset(void* h, void* err) {
  (void)h, (void)err;
  ++f.resets;
  return SUCCESS;
}
