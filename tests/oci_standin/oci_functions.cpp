// The Oracle Call Interface functions the stand-in exports, under their
// documented names and signatures (OCI Programmer's Guide, "OCI Relational
// Functions" and "LOB Functions"), in the C calling convention (cdecl on
// 32-bit Windows, as oci.dll's functions). No exception leaves them: each
// becomes the error record of the call's error handle and OCI_ERROR.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/text_encoding.h"
#include "db/embedded/embedded_driver.h"
#include "tests/oci_standin/describe.h"
#include "tests/oci_standin/oci_export.h"
#include "tests/oci_standin/server_calls.h"
#include "tests/oci_standin/standin_state.h"
#include "tests/oci_standin/statement_run.h"

namespace rs::oci_standin {

bool isHandle(const void* h, ub4 type) {
  if (!h) return false;
  const auto* handle = static_cast<const Handle*>(h);
  return handle->tag == kLiveTag && handle->type == type;
}

StmtHandle::~StmtHandle() = default;

namespace {

using db::DatabaseError;

template <typename T>
T* as(const void* h, ub4 type) {
  return isHandle(h, type) ? static_cast<T*>(const_cast<void*>(h)) : nullptr;
}

// Runs an export's body: an exception becomes the error handle's record.
template <typename Body>
sword guarded(Handle* err, Body&& body) {
  try {
    return body();
  } catch (const DatabaseError& e) {
    setError(err, e);
  } catch (const std::exception& e) {
    setError(err, unimplemented(std::string("failed: ") + e.what()));
  }
  return kError;
}

Handle* newHandle(ub4 type) {
  Handle* h = nullptr;
  switch (type) {
    case kHtypeError: h = new ErrorHandle; break;
    case kHtypeSvcCtx: h = new SvcCtxHandle; break;
    case kHtypeServer: h = new ServerHandle; break;
    case kHtypeSession: h = new SessionHandle; break;
    case kDtypeLob: h = new LobHandle; break;
    default: return nullptr;
  }
  state().liveHandles++;
  return h;
}

// Ends a session's server side: its cached statements are freed and its
// connection closed, which rolls back what it left pending (the server
// rolls back the transaction of a session that goes away without ending).
void dropServerSession(SessionHandle& s) {
  if (s.connection) std::erase(s.connection->sessions, &s);
  s.connection = nullptr;
  for (StmtHandle* st : s.cache) {
    delete st;
    state().liveHandles--;
  }
  s.cache.clear();
  if (s.server) state().pendingRows = 0;
  // The session's temporary LOBs end with it.
  state().temporaryLobs -= s.temporaryLobs->exchange(0);
  s.server.reset();
}

void freeHandle(Handle* h) {
  if (auto* session = dynamic_cast<SessionHandle*>(h)) dropServerSession(*session);
  if (auto* server = dynamic_cast<ServerHandle*>(h))
    for (SessionHandle* s : server->sessions) s->connection = nullptr;
  // A temporary LOB outlives its locator: only OCILobFreeTemporary or the
  // session's end frees it (OCI Programmer's Guide, OCILobFreeTemporary:
  // "the locator itself is not freed until OCIDescriptorFree() is called";
  // LOB Developer's Guide, temporary LOBs: one is destroyed only by a
  // FREETEMPORARY call or the end of its duration).
  delete h;
  state().liveHandles--;
}

// Copies `text` into an attribute's output as OCI returns text attributes:
// a pointer to the text and its length in bytes.
void textAttribute(const std::string& text, void* value, ub4* size) {
  *static_cast<const char**>(value) = text.c_str();
  if (size) *size = static_cast<ub4>(text.size());
}

[[noreturn]] void illegalAttribute() {
  // Error Messages reference: ORA-24315, an attribute the handle type does
  // not have.
  throw DatabaseError("ORA-24315", "illegal attribute type");
}

}  // namespace

}  // namespace rs::oci_standin

using namespace rs::oci_standin;
using rs::db::DatabaseError;

OCI_STANDIN_EXPORT void OCI_STANDIN_CALL OCIClientVersion(sword* major, sword* minor, sword* update, sword* patch,
                                                          sword* port) {
  *major = state().major;
  *minor = state().minor;
  *update = 0;
  *patch = 0;
  *port = 0;
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIEnvNlsCreate(void** envp, ub4 mode, void* ctxp, void* m, void* r,
                                                          void* f, size_t xtra, void** usrmem, ub2 charset,
                                                          ub2 ncharset) {
  (void)ctxp, (void)m, (void)r, (void)f, (void)xtra, (void)usrmem;
  State& s = state();
  s.envCreations++;
  auto* env = new EnvHandle;
  s.liveHandles++;
  *envp = env;
  // OCIEnvNlsCreate: on failure the environment handle is still returned,
  // with the reason readable through OCIErrorGet on it.
  if (!s.environmentError.empty()) {
    setError(env, errorFromText(s.environmentError));
    return kError;
  }
  // The stand-in's server speaks UTF-8 to its clients only.
  if (charset != kAl32Utf8 || (ncharset != 0 && ncharset != kAl32Utf8)) {
    setError(env, unimplemented("speaks AL32UTF8 (873) only, not character set " + std::to_string(charset)));
    return kError;
  }
  if (mode & ~(kThreaded)) {
    setError(env, unimplemented("creates environments in OCI_DEFAULT or OCI_THREADED mode only"));
    return kError;
  }
  return kSuccess;
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIHandleAlloc(const void* parent, void** h, ub4 type, size_t xtra,
                                                         void** usrmem) {
  (void)xtra, (void)usrmem;
  // OCIHandleAlloc: the parent is the environment handle.
  if (!isHandle(parent, kHtypeEnv) || !h) return kInvalidHandle;
  if (type == kDtypeLob || type == kDtypeParam) return kInvalidHandle;
  *h = newHandle(type);
  return *h ? kSuccess : kInvalidHandle;
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIHandleFree(void* h, ub4 type) {
  if (type == kDtypeLob || type == kDtypeParam || !isHandle(h, type)) return kInvalidHandle;
  if (type == kHtypeStmt) return kInvalidHandle;  // statements are released, not freed (OCIStmtRelease)
  freeHandle(static_cast<Handle*>(h));
  return kSuccess;
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIDescriptorAlloc(const void* parent, void** d, ub4 type, size_t xtra,
                                                             void** usrmem) {
  (void)xtra, (void)usrmem;
  if (!isHandle(parent, kHtypeEnv) || !d || type != kDtypeLob) return kInvalidHandle;
  *d = newHandle(type);
  return kSuccess;
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIDescriptorFree(void* d, ub4 type) {
  if ((type != kDtypeLob && type != kDtypeParam) || !isHandle(d, type)) return kInvalidHandle;
  freeHandle(static_cast<Handle*>(d));
  return kSuccess;
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIErrorGet(void* h, ub4 record, ub1* sqlstate, sb4* code, ub1* buffer,
                                                      ub4 size, ub4 type) {
  (void)sqlstate;
  const std::vector<ErrorRecord>* records = nullptr;
  if (type == kHtypeError && isHandle(h, kHtypeError)) records = &static_cast<ErrorHandle*>(h)->records;
  if (type == kHtypeEnv && isHandle(h, kHtypeEnv)) records = &static_cast<EnvHandle*>(h)->records;
  if (!records) return kInvalidHandle;
  // OCIErrorGet: records are numbered from 1; past the last, OCI_NO_DATA.
  if (record == 0 || record > records->size() || !buffer || size == 0) return kNoData;
  const ErrorRecord& r = (*records)[record - 1];
  // The message as the client gives it: "ORA-nnnnn: text" ending in a line
  // break, cut to the buffer with its terminator.
  const std::string text = r.message + "\n";
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  if (code) *code = r.code;
  return kSuccess;
}

namespace {

// A connect step the test made slow (oci_standin_slow_connect): see there.
void awaitSlowAnswer(const ServerHandle& server, const char* step) {
  State& s = state();
  if (s.slowStep != step || s.slowAnswerMs <= 0) return;
  const ub4 limit = server.receiveTimeoutMs;
  if (limit != 0 && limit < static_cast<ub4>(s.slowAnswerMs))
    throw DatabaseError("ORA-12609", "TNS:Receive timeout occurred");
  const int wait = std::min(s.slowAnswerMs, 10000);
  std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  if (wait < s.slowAnswerMs)
    throw DatabaseError("ORA-03113", "end-of-file on communication channel (the stand-in's slow " + s.slowStep +
                                         " never answered)");
}

}  // namespace

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIServerAttach(void* srv, void* err, const ub1* link, sb4 length,
                                                          ub4 mode) {
  auto* server = as<ServerHandle>(srv, kHtypeServer);
  auto* e = as<ErrorHandle>(err, kHtypeError);
  if (!server || !e) return kInvalidHandle;
  return guarded(e, [&] {
    if (mode != kDefault) throw unimplemented("attaches in OCI_DEFAULT mode only");
    state().count(Trip::Attach);
    const std::string identifier(reinterpret_cast<const char*>(link), link ? static_cast<size_t>(length) : 0);
    server->database = databaseFor(identifier);
    awaitSlowAnswer(*server, "attach");
    server->attached = true;
    server->status = kServerNormal;
    server->breakPending = false;
    return kSuccess;
  });
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIServerDetach(void* srv, void* err, ub4 mode) {
  (void)mode;
  auto* server = as<ServerHandle>(srv, kHtypeServer);
  if (!server || !isHandle(err, kHtypeError)) return kInvalidHandle;
  state().detaches++;
  if (server->attached) state().count(Trip::Detach);
  // The server rolls back the open transaction of a session whose
  // connection goes away without ending it (OCI Programmer's Guide,
  // transactions: only a normal end of the session commits).
  while (!server->sessions.empty()) dropServerSession(*server->sessions.back());
  server->attached = false;
  server->status = kServerNotConnected;
  return kSuccess;
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCISessionBegin(void* svc, void* err, void* usr, ub4 credentials,
                                                          ub4 mode) {
  auto* ctx = as<SvcCtxHandle>(svc, kHtypeSvcCtx);
  auto* e = as<ErrorHandle>(err, kHtypeError);
  auto* session = as<SessionHandle>(usr, kHtypeSession);
  if (!ctx || !e || !session) return kInvalidHandle;
  return guarded(e, [&] {
    if (credentials != kCredRdbms) throw unimplemented("logs on with a user name and password only (OCI_CRED_RDBMS)");
    if (mode & ~kStmtCache) throw unimplemented("begins sessions in OCI_DEFAULT or OCI_STMT_CACHE mode only");
    if (!ctx->server || !ctx->server->attached) throw DatabaseError("ORA-03114", "not connected to ORACLE");
    state().count(Trip::Logon);
    awaitSlowAnswer(*ctx->server, "logon");
    auto opened = rs::db::embedded::openServerSession({ctx->server->database, session->userName, session->password});
    // The client commits and rolls back: the server keeps a transaction
    // open across statements, as Oracle does.
    opened->holdTransactions();
    session->server = std::move(opened);
    session->connection = ctx->server;
    ctx->server->sessions.push_back(session);
    session->statementCache = (mode & kStmtCache) != 0;
    ctx->session = session;
    return kSuccess;
  });
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCISessionEnd(void* svc, void* err, void* usr, ub4 mode) {
  (void)mode;
  auto* ctx = as<SvcCtxHandle>(svc, kHtypeSvcCtx);
  auto* e = as<ErrorHandle>(err, kHtypeError);
  auto* session = usr ? as<SessionHandle>(usr, kHtypeSession) : (ctx ? ctx->session : nullptr);
  if (!ctx || !e || !session) return kInvalidHandle;
  return guarded(e, [&] {
    State& s = state();
    s.sessionEnds++;
    if (!session->server) return kSuccess;
    // Ending a session commits its open transaction (OCI Programmer's
    // Guide, "OCI Programming Basics", transactions: a session that ends
    // normally commits; ODPI-C rolls back before OCISessionEnd for that
    // reason).
    serverCall(ctx, Trip::Logoff, [&] {
      session->server->commit();
      s.committed();
    });
    dropServerSession(*session);
    return kSuccess;
  });
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIAttrSet(void* h, ub4 htype, void* value, ub4 size, ub4 attr,
                                                     void* err) {
  auto* e = as<ErrorHandle>(err, kHtypeError);
  if (!isHandle(h, htype) || !e) return kInvalidHandle;
  return guarded(e, [&]() -> sword {
    auto u4 = [&] { return *static_cast<const ub4*>(value); };
    auto text = [&] {
      // Text attributes take the text's length in bytes as `size`.
      return std::string(static_cast<const char*>(value), size);
    };
    switch (htype) {
      case kHtypeSvcCtx: {
        auto* ctx = static_cast<SvcCtxHandle*>(h);
        if (attr == kAttrServer) {
          ctx->server = as<ServerHandle>(value, kHtypeServer);
          return kSuccess;
        }
        if (attr == kAttrSession) {
          ctx->session = as<SessionHandle>(value, kHtypeSession);
          return kSuccess;
        }
        if (attr == kAttrCallTimeout) {
          // OCI_ATTR_CALL_TIMEOUT exists from clients 18.1 on.
          if (state().major < 18) illegalAttribute();
          ctx->callTimeoutMs = u4();
          state().callTimeoutMs = u4();
          return kSuccess;
        }
        break;
      }
      case kHtypeServer: {
        auto* server = static_cast<ServerHandle*>(h);
        // Both from clients 11.1 on; 10.2 refuses them (ORA-24315).
        if ((attr == kAttrReceiveTimeout || attr == kAttrSendTimeout) && state().major < 11) illegalAttribute();
        if (attr == kAttrReceiveTimeout) {
          server->receiveTimeoutMs = u4();
          state().receiveTimeoutMs = u4();
          return kSuccess;
        }
        if (attr == kAttrSendTimeout) {
          server->sendTimeoutMs = u4();
          return kSuccess;
        }
        break;
      }
      case kHtypeSession: {
        auto* session = static_cast<SessionHandle*>(h);
        if (attr == kAttrUserName) {
          session->userName = text();
          return kSuccess;
        }
        if (attr == kAttrPassword) {
          session->password = text();
          return kSuccess;
        }
        break;
      }
      case kHtypeStmt: {
        auto* stmt = static_cast<StmtHandle*>(h);
        if (attr == kAttrPrefetchRows) {
          stmt->prefetchRows = u4();
          return kSuccess;
        }
        break;
      }
      default: break;
    }
    illegalAttribute();
  });
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIAttrGet(const void* h, ub4 htype, void* value, ub4* size, ub4 attr,
                                                     void* err) {
  auto* e = as<ErrorHandle>(err, kHtypeError);
  if (!isHandle(h, htype) || !e || !value) return kInvalidHandle;
  return guarded(e, [&]() -> sword {
    switch (htype) {
      case kHtypeStmt: {
        auto* stmt = static_cast<const StmtHandle*>(h);
        switch (attr) {
          case kAttrStmtType:
            if (state().failStatementType && !state().faultsHeld) throw DatabaseError("ORA-03113", "end-of-file on communication channel");
            *static_cast<ub2*>(value) = stmt->statementType;
            return kSuccess;
          case kAttrParamCount:
            // Known once the statement ran (or was described).
            if (!stmt->executed) throw DatabaseError("ORA-24338", "statement handle not executed");
            *static_cast<ub4*>(value) = static_cast<ub4>(stmt->columns.size());
            return kSuccess;
          case kAttrRowsFetched:
            *static_cast<ub4*>(value) = stmt->rowsFetched;
            return kSuccess;
          case kAttrRowCount:
            // For a query, the rows fetched so far; for DML Oracle counts
            // the rows changed, which the engine does not report apart
            // from its own bookkeeping.
            if (stmt->statementType != kStmtSelect) throw unimplemented("does not count the rows DML changed");
            *static_cast<ub4*>(value) = stmt->rowCount;
            return kSuccess;
          case kAttrPrefetchRows:
            *static_cast<ub4*>(value) = stmt->prefetchRows;
            return kSuccess;
          default: break;
        }
        break;
      }
      case kDtypeParam: {
        const ColumnDescription& c = static_cast<const ParamHandle*>(h)->column;
        switch (attr) {
          case kAttrDataType: *static_cast<ub2*>(value) = c.dataType; return kSuccess;
          case kAttrDataSize: *static_cast<ub2*>(value) = c.dataSize; return kSuccess;
          case kAttrPrecision: *static_cast<sb2*>(value) = c.precision; return kSuccess;
          case kAttrScale: *static_cast<sb1*>(value) = c.scale; return kSuccess;
          case kAttrCharUsed: *static_cast<ub1*>(value) = c.charUsed; return kSuccess;
          case kAttrCharSize: *static_cast<ub2*>(value) = c.charSize; return kSuccess;
          case kAttrIsNull: *static_cast<ub1*>(value) = 1; return kSuccess;
          case kAttrName: textAttribute(c.name, value, size); return kSuccess;
          default: break;
        }
        break;
      }
      case kHtypeServer: {
        const auto* server = static_cast<const ServerHandle*>(h);
        if (attr == kAttrServerStatus) {
          *static_cast<ub4*>(value) = server->attached ? server->status.load() : kServerNotConnected;
          return kSuccess;
        }
        break;
      }
      case kHtypeSvcCtx: {
        const auto* ctx = static_cast<const SvcCtxHandle*>(h);
        if (attr == kAttrCallTimeout) {
          if (state().major < 18) illegalAttribute();
          *static_cast<ub4*>(value) = ctx->callTimeoutMs;
          return kSuccess;
        }
        break;
      }
      default: break;
    }
    illegalAttribute();
  });
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIStmtPrepare2(void* svc, void** stmtp, void* err, const ub1* text,
                                                          ub4 length, const ub1* key, ub4 keyLength, ub4 language,
                                                          ub4 mode) {
  auto* ctx = as<SvcCtxHandle>(svc, kHtypeSvcCtx);
  auto* e = as<ErrorHandle>(err, kHtypeError);
  if (!ctx || !e || !stmtp) return kInvalidHandle;
  // OCIStmtPrepare2: a failed prepare returns no statement.
  *stmtp = nullptr;
  return guarded(e, [&] {
    State& s = state();
    s.prepares++;
    if (!s.prepareError.empty() && !s.faultsHeld) {
      const std::string why = s.prepareError;
      s.prepareError.clear();
      throw errorFromText(why);
    }
    if (key || keyLength) throw unimplemented("finds cached statements by their text, not by key");
    if (language != kNtvSyntax) throw unimplemented("prepares in OCI_NTV_SYNTAX only");
    if (mode != kDefault) throw unimplemented("prepares in OCI_DEFAULT mode only");
    SessionHandle& session = activeSession(ctx);
    const std::string sql(reinterpret_cast<const char*>(text), length);
    // Statement caching (OCI Programmer's Guide, "Statement Caching in
    // OCI"): a statement released to the cache is returned by the next
    // prepare of the same text. The guide shows the application binding
    // and defining afresh each time, and says nothing of what a cached
    // handle keeps: this one keeps neither binds nor defines, so a client
    // that relies on earlier ones fails (ORA-01008) instead of sending
    // stale values.
    if (session.statementCache) {
      for (auto it = session.cache.begin(); it != session.cache.end(); ++it) {
        if ((*it)->sql != sql) continue;
        StmtHandle* st = *it;
        session.cache.erase(it);
        st->binds.clear();
        st->defines.clear();
        st->executed = false;
        st->prefetchRows = 1;
        s.cacheHits++;
        *stmtp = st;
        return kSuccess;
      }
    }
    auto st = std::make_unique<StmtHandle>();
    st->sql = sql;
    st->statementType = statementTypeOf(sql);
    st->session = &session;
    s.liveHandles++;
    *stmtp = st.release();
    return kSuccess;
  });
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIStmtRelease(void* stmtp, void* err, const ub1* key, ub4 keyLength,
                                                         ub4 mode) {
  (void)key, (void)keyLength;
  State& s = state();
  s.releases++;
  auto* st = as<StmtHandle>(stmtp, kHtypeStmt);
  if (!st) {
    s.strayReleases++;
    return kInvalidHandle;
  }
  if (!isHandle(err, kHtypeError)) return kInvalidHandle;
  SessionHandle* session = st->session;
  const bool keep = session && session->server && session->statementCache && !(mode & kStrlsCacheDelete);
  if (mode & kStrlsCacheDelete) s.cacheDeletes++;
  if (keep) {
    st->rows = rs::db::RowSet();
    session->cache.push_front(st);
    // The client's cache holds 20 statements unless told otherwise
    // (OCI_ATTR_STMTCACHESIZE's default).
    if (session->cache.size() > 20) {
      delete session->cache.back();
      session->cache.pop_back();
      s.liveHandles--;
    }
  } else {
    delete st;
    s.liveHandles--;
  }
  return kSuccess;
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIBindByName(void* stmtp, void** bindp, void* err, const ub1* name,
                                                        sb4 nameLength, void* value, sb4 size, ub2 dty, void* ind,
                                                        ub2* lengths, ub2* codes, ub4 maxArray, ub4* current,
                                                        ub4 mode) {
  auto* st = as<StmtHandle>(stmtp, kHtypeStmt);
  auto* e = as<ErrorHandle>(err, kHtypeError);
  if (!st || !e || !bindp) return kInvalidHandle;
  return guarded(e, [&] {
    if (codes || maxArray || current) throw unimplemented("binds no PL/SQL arrays and returns no bind return codes");
    if (mode != kDefault) throw unimplemented("binds in OCI_DEFAULT mode only");
    if (!name || nameLength <= 0) throw DatabaseError("ORA-01036", "illegal variable name/number");
    std::string n(reinterpret_cast<const char*>(name), static_cast<size_t>(nameLength));
    if (n.front() == ':') n.erase(0, 1);
    n = rs::asciiUpper(n);
    // Binding a name again replaces the earlier bind of it.
    auto it = std::find_if(st->binds.begin(), st->binds.end(), [&](const auto& b) { return b->name == n; });
    if (it == st->binds.end()) it = st->binds.insert(st->binds.end(), std::make_unique<BindHandle>());
    BindHandle& b = **it;
    b.name = n;
    b.value = value;
    b.size = size;
    b.dty = dty;
    b.indicators = static_cast<sb2*>(ind);
    b.lengths = lengths;
    *bindp = &b;
    return kSuccess;
  });
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIDefineByPos(void* stmtp, void** definep, void* err, ub4 position,
                                                         void* value, sb4 size, ub2 dty, void* ind, ub2* lengths,
                                                         ub2* codes, ub4 mode) {
  auto* st = as<StmtHandle>(stmtp, kHtypeStmt);
  auto* e = as<ErrorHandle>(err, kHtypeError);
  if (!st || !e || !definep) return kInvalidHandle;
  return guarded(e, [&] {
    if (mode != kDefault) throw unimplemented("defines in OCI_DEFAULT mode only");
    // OCIDefineByPos: positions count from 1; one past the select list is
    // an error (ORA-01007 variable not in select list).
    if (position == 0 || (st->executed && position > st->columns.size()))
      throw DatabaseError("ORA-01007", "variable not in select list");
    auto it = std::find_if(st->defines.begin(), st->defines.end(), [&](const auto& d) { return d->position == position; });
    if (it == st->defines.end()) it = st->defines.insert(st->defines.end(), std::make_unique<DefineHandle>());
    DefineHandle& d = **it;
    d.position = position;
    d.value = value;
    d.size = size;
    d.dty = dty;
    d.indicators = static_cast<sb2*>(ind);
    d.lengths = lengths;
    d.codes = codes;
    *definep = &d;
    return kSuccess;
  });
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIStmtExecute(void* svc, void* stmtp, void* err, ub4 iters, ub4 rowOffset,
                                                         const void* snapIn, void* snapOut, ub4 mode) {
  auto* ctx = as<SvcCtxHandle>(svc, kHtypeSvcCtx);
  auto* st = as<StmtHandle>(stmtp, kHtypeStmt);
  auto* e = as<ErrorHandle>(err, kHtypeError);
  if (!ctx || !st || !e) return kInvalidHandle;
  return guarded(e, [&] {
    if (snapIn || snapOut) throw unimplemented("executes without snapshots only");
    return executeStatement(ctx, *st, e, iters, rowOffset, mode);
  });
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIStmtFetch2(void* stmtp, void* err, ub4 rows, ub2 orientation,
                                                        sb4 offset, ub4 mode) {
  auto* st = as<StmtHandle>(stmtp, kHtypeStmt);
  auto* e = as<ErrorHandle>(err, kHtypeError);
  if (!st || !e) return kInvalidHandle;
  return guarded(e, [&] {
    if ((orientation != kFetchNext && orientation != kDefault) || offset != 0 || mode != kDefault)
      throw unimplemented("fetches forwards only (OCI_FETCH_NEXT)");
    return fetchRows(*st, e, rows);
  });
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIParamGet(const void* h, ub4 htype, void* err, void** param, ub4 pos) {
  auto* st = htype == kHtypeStmt ? as<StmtHandle>(h, kHtypeStmt) : nullptr;
  auto* e = as<ErrorHandle>(err, kHtypeError);
  if (!st || !e || !param) return kInvalidHandle;
  return guarded(e, [&] {
    if (!st->executed) throw DatabaseError("ORA-24338", "statement handle not executed");
    // OCIParamGet: positions count from 1; past the select list, ORA-24334.
    if (pos == 0 || pos > st->columns.size()) throw DatabaseError("ORA-24334", "no descriptor for this position");
    auto* p = new ParamHandle;
    p->column = st->columns[pos - 1];
    state().liveHandles++;
    *param = p;
    return kSuccess;
  });
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCITransCommit(void* svc, void* err, ub4 flags) {
  auto* ctx = as<SvcCtxHandle>(svc, kHtypeSvcCtx);
  auto* e = as<ErrorHandle>(err, kHtypeError);
  if (!ctx || !e) return kInvalidHandle;
  return guarded(e, [&] {
    if (flags != kDefault) throw unimplemented("commits local transactions only");
    SessionHandle& session = activeSession(ctx);
    serverCall(ctx, Trip::Commit, [&] { session.server->commit(); });
    state().committed();
    return kSuccess;
  });
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCITransRollback(void* svc, void* err, ub4 flags) {
  auto* ctx = as<SvcCtxHandle>(svc, kHtypeSvcCtx);
  auto* e = as<ErrorHandle>(err, kHtypeError);
  if (!ctx || !e) return kInvalidHandle;
  State& s = state();
  const sword rc = guarded(e, [&] {
    if (flags != kDefault) throw unimplemented("rolls back local transactions only");
    SessionHandle& session = activeSession(ctx);
    serverCall(ctx, Trip::Rollback, [&] {
      if (s.failRollbacks > 0 && !s.faultsHeld) {
        --s.failRollbacks;
        throw errorFromText(s.rollbackError);
      }
      session.server->rollback();
    });
    s.rollbacks++;
    s.pendingRows = 0;
    return kSuccess;
  });
  if (rc != kSuccess) s.failedRollbacks++;
  return rc;
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIBreak(void* h, void* err) {
  State& s = state();
  SvcCtxHandle* ctx = as<SvcCtxHandle>(h, kHtypeSvcCtx);
  ServerHandle* server = ctx ? ctx->server : as<ServerHandle>(h, kHtypeServer);
  if (!server || !isHandle(err, kHtypeError)) return kInvalidHandle;
  s.breaks++;
  // A network that is gone: the break does not return (within the limit).
  for (int waited = 0; s.blockBreaks && waited < 30000; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  s.breaksReturned++;
  if (s.failBreaks) {
    setError(static_cast<Handle*>(err), 12152, "ORA-12152: TNS:unable to send break message");
    return kError;
  }
  // OCIBreak: "performs an immediate (asynchronous) termination of any
  // currently running OCI function associated with the server"; in
  // blocking mode that call returns ORA-01013 (OCI Programmer's Guide,
  // "Canceling Calls"). The engine stops a running statement at once; one
  // that ended before the break arrived leaves it to the next call.
  if (s.lateBreak) {
    server->lateBreak = true;
    return kSuccess;
  }
  server->breakPending = true;
  if (ctx && ctx->session && ctx->session->server) ctx->session->server->cancel();
  return kSuccess;
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIReset(void* h, void* err) {
  (void)h, (void)err;
  // Non-blocking mode's call after a break; counted so that a test can
  // tell that a blocking client never needs it.
  state().resets++;
  return kSuccess;
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIPing(void* svc, void* err, ub4 mode) {
  auto* ctx = as<SvcCtxHandle>(svc, kHtypeSvcCtx);
  auto* e = as<ErrorHandle>(err, kHtypeError);
  if (!ctx || !e) return kInvalidHandle;
  return guarded(e, [&] {
    if (mode != kDefault) throw unimplemented("pings in OCI_DEFAULT mode only");
    // OCIPing: one round trip to the server that does nothing else.
    SessionHandle& session = activeSession(ctx);
    serverCall(ctx, Trip::Ping, [&] { session.server->ping(); });
    return kSuccess;
  });
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCIServerRelease(void* h, void* err, ub1* buffer, ub4 size, ub1 htype,
                                                           ub4* version) {
  auto* e = as<ErrorHandle>(err, kHtypeError);
  if (!e || !buffer || size == 0) return kInvalidHandle;
  SvcCtxHandle* ctx = htype == kHtypeSvcCtx ? as<SvcCtxHandle>(h, kHtypeSvcCtx) : nullptr;
  ServerHandle* server = ctx ? ctx->server : (htype == kHtypeServer ? as<ServerHandle>(h, kHtypeServer) : nullptr);
  if (!server) return kInvalidHandle;
  return guarded(e, [&] {
    if (!server->attached || server->status != kServerNormal)
      throw DatabaseError("ORA-03114", "not connected to ORACLE");
    // OCIServerRelease asks the server for its banner: a round trip.
    state().count(Trip::Ping);
    const std::string banner =
        "Oracle Database 19c stand-in (embedded engine) Release 19.0.0.0.0 - Production";
    const size_t n = std::min<size_t>(banner.size(), size - 1);
    std::memcpy(buffer, banner.data(), n);
    buffer[n] = 0;
    // The release as a number: major in the top byte, then the minor,
    // update, porting release and porting update fields
    // (OCI_SERVER_RELEASE_REL and its siblings in the OCI guide).
    if (version) *version = 19u << 24;
    return kSuccess;
  });
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCILobGetLength2(void* svc, void* err, void* lob, ub8* length) {
  auto* ctx = as<SvcCtxHandle>(svc, kHtypeSvcCtx);
  auto* e = as<ErrorHandle>(err, kHtypeError);
  if (!ctx || !e || !length) return kInvalidHandle;
  return guarded(e, [&] {
    auto* locator = as<LobHandle>(lob, kDtypeLob);
    if (!locator || !locator->bytes) throw DatabaseError("ORA-22275", "invalid LOB locator specified");
    activeSession(ctx);
    // The length comes from the server: a round trip.
    serverCall(ctx, Trip::Lob, [&] { *length = locator->bytes->size(); });
    return kSuccess;
  });
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCILobRead2(void* svc, void* err, void* lob, ub8* byteAmount,
                                                      ub8* charAmount, ub8 offset, void* buffer,
                                                      ub8 bufferLength, ub1 piece, void* ctxp, void* callback,
                                                      ub2 csid, ub1 csfrm) {
  (void)charAmount, (void)csid, (void)csfrm;
  auto* ctx = as<SvcCtxHandle>(svc, kHtypeSvcCtx);
  auto* e = as<ErrorHandle>(err, kHtypeError);
  if (!ctx || !e || !byteAmount) return kInvalidHandle;
  return guarded(e, [&] {
    auto* locator = as<LobHandle>(lob, kDtypeLob);
    if (!locator || !locator->bytes) throw DatabaseError("ORA-22275", "invalid LOB locator specified");
    if (piece != kOnePiece || ctxp || callback) throw unimplemented("reads LOBs in one piece, without callbacks");
    if (*byteAmount == 0) throw unimplemented("reads a LOB only with the amount given (streaming is not modelled)");
    activeSession(ctx);
    serverCall(ctx, Trip::Lob, [&] {
      State& s = state();
      if (++s.lobReads == s.failLobReadAt && !s.faultsHeld) throw errorFromText(s.lobReadError);
      const std::vector<uint8_t>& bytes = *locator->bytes;
      // OCILobRead2: the offset counts bytes from 1 for a BLOB. What an
      // offset past the end answers in OCI_ONE_PIECE mode the guide does
      // not say: refused loudly.
      if (offset == 0 || offset > bytes.size())
        throw DatabaseError("ORA-24801", "illegal parameter value in OCI lob function");
      const ub8 available = bytes.size() - (offset - 1);
      const ub8 n = std::min({*byteAmount, bufferLength, available});
      std::memcpy(buffer, bytes.data() + (offset - 1), static_cast<size_t>(n));
      *byteAmount = n;
    });
    return kSuccess;
  });
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCILobIsTemporary(void* env, void* err, void* lob, int* isTemporary) {
  auto* e = as<ErrorHandle>(err, kHtypeError);
  auto* locator = as<LobHandle>(lob, kDtypeLob);
  if (!isHandle(env, kHtypeEnv) || !e || !locator || !isTemporary) return kInvalidHandle;
  // A client-side look at the locator: no round trip.
  *isTemporary = locator->temporary ? 1 : 0;
  return kSuccess;
}

OCI_STANDIN_EXPORT sword OCI_STANDIN_CALL OCILobFreeTemporary(void* svc, void* err, void* lob) {
  auto* ctx = as<SvcCtxHandle>(svc, kHtypeSvcCtx);
  auto* e = as<ErrorHandle>(err, kHtypeError);
  auto* locator = as<LobHandle>(lob, kDtypeLob);
  if (!ctx || !e || !locator) return kInvalidHandle;
  return guarded(e, [&] {
    if (!locator->temporary) throw DatabaseError("ORA-22275", "invalid LOB locator specified");
    activeSession(ctx);
    // Freeing a temporary LOB tells the server: a round trip.
    serverCall(ctx, Trip::Lob, [&] {
      if (locator->temporaryCount) {
        --*locator->temporaryCount;
        state().temporaryLobs--;
      }
      locator->temporaryCount.reset();
      locator->temporary = false;
      locator->bytes.reset();
    });
    return kSuccess;
  });
}
