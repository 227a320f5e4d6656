#include "db/oracle/oracle_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>

#include "base/errors.h"
#include "base/text_encoding.h"
#include "db/database_error.h"
#include "db/oracle/array_plan.h"
#include "db/oracle/client_library.h"
#include "db/oracle/oracle_types.h"
#include "db/session_lost.h"

namespace rs::db::oracle {

using namespace oci;

namespace {

// Memory one fetch may use for its row arrays; more rows than fit come in
// further round trips (array executes are sized in array_plan.h).
constexpr size_t kFetchBufferBytes = 4u << 20;
// Bytes per character of the client's UTF-8 at most.
constexpr size_t kUtf8MaxBytes = 4;
// Lengths of bound and fetched values travel as ub2.
constexpr size_t kMaxElementBytes = std::numeric_limits<ub2>::max();

constexpr sb2 kNullIndicator = -1;

// ORA-24344, success with compilation error: the information that comes
// with OCI_SUCCESS_WITH_INFO when DDL created an object that does not compile.
constexpr sb4 kCompiledWithErrors = 24344;

const OraText* oraText(const std::string& s) { return reinterpret_cast<const OraText*>(s.data()); }

// The error's text without its "CODE: " prefix, to rebuild it.
std::string textOf(const DatabaseError& e) {
  std::string all = e.what();
  if (!e.code().empty() && all.rfind(e.code() + ": ", 0) == 0) all.erase(0, e.code().size() + 2);
  return all;
}

bool isDml(ub2 type) {
  return type == OCI_STMT_INSERT || type == OCI_STMT_UPDATE || type == OCI_STMT_DELETE || type == OCI_STMT_MERGE;
}

// The longest RAW in SQL (SQL Language Reference, "RAW and LONG RAW Data
// Types": 2000 bytes unless MAX_STRING_SIZE is EXTENDED).
constexpr size_t kMaxRawBytes = 2000;

// `element`: the widest value bound. Bytes go as RAW (SQLT_BIN), which a
// WHERE clause may compare; only longer ones as LONG RAW (SQLT_LBI), which
// Oracle takes for a BLOB or LONG RAW column's value and refuses anywhere
// else (ORA-00997).
ub2 externalType(BindKind k, size_t element) {
  switch (k) {
    case BindKind::Integer: return SQLT_INT;
    case BindKind::Float: return SQLT_FLT;
    case BindKind::Date: return SQLT_DAT;
    case BindKind::Bytes: return element <= kMaxRawBytes ? SQLT_BIN : SQLT_LBI;
    case BindKind::Null:
    case BindKind::Text: return SQLT_CHR;
  }
  return SQLT_CHR;
}

// Bytes one value of the kind takes in a bind buffer.
size_t elementSize(BindKind k, const Value& v) {
  switch (k) {
    case BindKind::Integer: return sizeof(int64_t);
    case BindKind::Float: return sizeof(double);
    case BindKind::Date: return 7;
    case BindKind::Text: return v.isNull() ? 0 : v.asText().size();
    case BindKind::Bytes: return v.isNull() ? 0 : v.asBlob().size();
    case BindKind::Null: return 0;
  }
  return 0;
}

// Writes a non-null value as `kind` at `out`; returns its length.
size_t encodeValue(BindKind kind, const Value& v, uint8_t* out) {
  switch (kind) {
    case BindKind::Integer: {
      const int64_t i = v.asInt64();
      std::memcpy(out, &i, sizeof i);
      return sizeof i;
    }
    case BindKind::Float: {
      const double d = v.asDouble();
      std::memcpy(out, &d, sizeof d);
      return sizeof d;
    }
    case BindKind::Date: {
      const auto b = encodeDate(TDateTime(v.asDouble()));
      std::memcpy(out, b.data(), b.size());
      return b.size();
    }
    case BindKind::Text: {
      const std::string& s = v.asText();
      std::memcpy(out, s.data(), s.size());
      return s.size();
    }
    case BindKind::Bytes: {
      const Blob& b = v.asBlob();
      if (!b.empty()) std::memcpy(out, b.data(), b.size());
      return b.size();
    }
    case BindKind::Null: return 0;
  }
  return 0;
}

const Value* findBind(const Binds& binds, const std::string& upperName) {
  for (const auto& [name, value] : binds)
    if (name == upperName) return &value;
  return nullptr;
}

// The server's own error for a placeholder without a value; raised here
// before anything is sent, so that no statement runs with an old or absent
// bind.
[[noreturn]] void throwUnbound(const std::string& name) {
  throw DatabaseError("ORA-01008", "not all variables bound (:" + name + ")");
}

// The widest bytes a value of the array takes as `kind`, at least 1.
size_t widestElement(BindKind kind, const std::vector<Value>& values) {
  size_t element = 1;
  for (const Value& v : values)
    if (bindKindOf(v) != BindKind::Null) element = std::max(element, elementSize(kind, v));
  return element;
}

}  // namespace

// One select-list item's fetch arrays.
struct FetchColumn {
  ColumnInfo info;
  FieldType type = FieldType::Unknown;
  ub2 external = SQLT_CHR;
  size_t element = 0;
  std::vector<uint8_t> data;
  std::vector<sb2> indicators;
  std::vector<ub2> lengths;
  std::vector<OCILobLocator*> locators;  // BLOB columns only
};

// A statement prepared through the session's cache, released on every
// path. One left by an error (anything thrown while it was in use, in its
// constructor too) is released with the cache-delete mode: a handle whose
// binds, defines or state an error may have broken never comes back from
// the cache for the next statement of the same text.
class OracleSession::Statement {
 public:
  Statement(OracleSession& s, const std::string& sql) : handle_(s) {
    if (sql.size() > std::numeric_limits<ub4>::max()) throw Error("Statement text too long");
    // Kept only once prepared: what a failed prepare leaves in its output
    // is no statement to release.
    OCIStmt* prepared = nullptr;
    s.check(s.api_.StmtPrepare2(s.svc_, &prepared, s.err_, oraText(sql), static_cast<ub4>(sql.size()), nullptr, 0,
                                OCI_NTV_SYNTAX, OCI_DEFAULT));
    handle_.stmt = prepared;
    s.check(s.api_.AttrGet(handle_.stmt, OCI_HTYPE_STMT, &type_, nullptr, OCI_ATTR_STMT_TYPE, s.err_));
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  OCIStmt* get() const { return handle_.stmt; }
  ub2 type() const { return type_; }

 private:
  // The handle's owner, a complete member before the constructor's first
  // call: whatever throws after the prepare still releases it.
  struct Handle {
    explicit Handle(OracleSession& s) : session(s), exceptionsBefore(std::uncaught_exceptions()) {}
    ~Handle() {
      if (!stmt) return;
      const bool failed = std::uncaught_exceptions() > exceptionsBefore;
      session.api_.StmtRelease(stmt, session.err_, nullptr, 0, failed ? OCI_STRLS_CACHE_DELETE : OCI_DEFAULT);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    OracleSession& session;
    const int exceptionsBefore;
    OCIStmt* stmt = nullptr;
  };
  Handle handle_;
  ub2 type_ = 0;
};

// The storage behind one bind variable for one execute: `rows` values of
// `element` bytes each, with their null indicators and lengths.
struct OracleSession::BindBuffer {
  std::string placeholder;  // ":NAME"
  ub2 type = SQLT_CHR;
  size_t element = 1;
  // One value bound on its own, its size its length (no length array);
  // the rows of an array always travel with each row's length, one row
  // too: without them the client takes `element` bytes of every row.
  bool single = false;
  std::vector<uint8_t> data;
  std::vector<sb2> indicators;
  std::vector<ub2> lengths;

  // One value: it travels with its own size (no length array), so it may
  // be long, a BLOB bound as LONG RAW say.
  void fillOne(const std::string& name, const Value& value) {
    const BindKind kind = bindKindOf(value);
    const size_t bytes = std::max<size_t>(elementSize(kind, value), 1);
    if (bytes > static_cast<size_t>(std::numeric_limits<sb4>::max()))
      throw Error("The value of :" + name + " is too long to bind");
    fill(name, kind, &value, 1, bytes);
    single = true;
  }

  // `rows` values of an array, each in `elementBytes` (the widest of the
  // whole array, at most kMaxElementBytes: each row's length travels as ub2).
  void fill(const std::string& name, BindKind kind, const Value* values, size_t rows, size_t elementBytes) {
    placeholder = ":" + name;
    single = false;
    element = elementBytes;
    type = externalType(kind, element);
    const std::optional<size_t> bytes = checkedProduct(element, rows);
    if (!bytes) throw Error("Array bind: the values of :" + name + " do not fit in memory");
    data.assign(*bytes, 0);
    indicators.assign(rows, kNullIndicator);
    lengths.assign(rows, 0);
    for (size_t r = 0; r < rows; ++r) {
      if (bindKindOf(values[r]) == BindKind::Null) continue;
      // Truncation to ub2 happens only for a single value, whose length
      // array is not used.
      lengths[r] = static_cast<ub2>(encodeValue(kind, values[r], &data[r * element]));
      indicators[r] = 0;
    }
  }
};

OracleSession::OracleSession(std::shared_ptr<ClientLibrary> library, const ConnectParams& params)
    : library_(std::move(library)), api_(library_->api()) {
  breaker_ = std::make_unique<BreakSender>([this] { return sendBreak(); });
  try {
    connect(params);
  } catch (const DatabaseError& e) {
    release();
    // The server never repeats a password, but a message must not carry one
    // whatever it says.
    throw DatabaseError(e.code(), withoutSecret(textOf(e), params.password));
  } catch (...) {
    release();
    throw;
  }
}

OracleSession::~OracleSession() { release(); }

void OracleSession::connect(const ConnectParams& p) {
  const sword rc = api_.EnvNlsCreate(&env_, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0, nullptr, kAl32Utf8,
                                     kAl32Utf8);
  if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO) {
    // A failed environment may still be returned, holding the reason.
    const std::string why = env_ ? diagnostic(env_, OCI_HTYPE_ENV) : "";
    throw DatabaseError("", "The Oracle client '" + library_->path() + "' (version " +
                                versionText(library_->version()) + ") could not create its environment " +
                                "(OCIEnvNlsCreate returned " + std::to_string(rc) + ")" +
                                (why.empty() ? std::string() : ": " + why) +
                                ". Check the client installation and its environment (ORACLE_HOME, TNS_ADMIN, "
                                "NLS_LANG, ORA_TZFILE)");
  }
  auto alloc = [&](void** h, ub4 type) {
    if (api_.HandleAlloc(env_, h, type, 0, nullptr) != OCI_SUCCESS) {
      const std::string why = diagnostic(env_, OCI_HTYPE_ENV);
      throw DatabaseError("", "The Oracle client could not allocate a handle (type " + std::to_string(type) + ")" +
                                  (why.empty() ? std::string() : ": " + why));
    }
  };
  alloc(reinterpret_cast<void**>(&err_), OCI_HTYPE_ERROR);
  alloc(reinterpret_cast<void**>(&breakErr_), OCI_HTYPE_ERROR);
  alloc(reinterpret_cast<void**>(&server_), OCI_HTYPE_SERVER);
  alloc(reinterpret_cast<void**>(&svc_), OCI_HTYPE_SVCCTX);
  alloc(reinterpret_cast<void**>(&session_), OCI_HTYPE_SESSION);

  // Set before the attach, so that they bound the connect and the logon
  // on clients without a call time limit too (before 18.1). The send limit
  // stays: a send that waits that long means a network that is gone.
  ub4 connectLimit = kConnectTimeoutMs;
  check(api_.AttrSet(server_, OCI_HTYPE_SERVER, &connectLimit, sizeof connectLimit, OCI_ATTR_SEND_TIMEOUT, err_));
  check(api_.AttrSet(server_, OCI_HTYPE_SERVER, &connectLimit, sizeof connectLimit, OCI_ATTR_RECEIVE_TIMEOUT, err_));
  check(api_.ServerAttach(server_, err_, oraText(p.database), static_cast<sb4>(p.database.size()), OCI_DEFAULT));
  attached_ = true;
  check(api_.AttrSet(svc_, OCI_HTYPE_SVCCTX, server_, 0, OCI_ATTR_SERVER, err_));
  check(api_.AttrSet(session_, OCI_HTYPE_SESSION, const_cast<char*>(p.userName.data()),
                     static_cast<ub4>(p.userName.size()), OCI_ATTR_USERNAME, err_));
  check(api_.AttrSet(session_, OCI_HTYPE_SESSION, const_cast<char*>(p.password.data()),
                     static_cast<ub4>(p.password.size()), OCI_ATTR_PASSWORD, err_));
  check(api_.SessionBegin(svc_, err_, session_, OCI_CRED_RDBMS, OCI_STMT_CACHE));
  begun_ = true;
  check(api_.AttrSet(svc_, OCI_HTYPE_SVCCTX, session_, 0, OCI_ATTR_SESSION, err_));
  // A report's statement may keep the server busy far longer before its
  // first answer: no receive limit from here on (the call time limit, where
  // the client has one, bounds each round trip).
  ub4 noLimit = 0;
  check(api_.AttrSet(server_, OCI_HTYPE_SERVER, &noLimit, sizeof noLimit, OCI_ATTR_RECEIVE_TIMEOUT, err_));
  if (library_->version().major >= kCallTimeoutMajor) {
    ub4 limit = kCallTimeoutMs;
    check(api_.AttrSet(svc_, OCI_HTYPE_SVCCTX, &limit, sizeof limit, OCI_ATTR_CALL_TIMEOUT, err_));
    callTimeoutMs_ = limit;
  }
}

void OracleSession::release() noexcept {
  // A break being sent uses the handles: it ends first.
  breaker_.reset();
  // Ending the session commits what it left open: only after a rollback.
  // A session that is gone, Unsafe, or whose rollback fails is dropped
  // with its connection instead; the server rolls back a session whose
  // connection goes away. Both are best effort.
  if (begun_ && state_ == State::Open) {
    std::string why;
    if (rollback(why)) api_.SessionEnd(svc_, err_, session_, OCI_DEFAULT);
  }
  if (attached_) api_.ServerDetach(server_, err_, OCI_DEFAULT);
  begun_ = attached_ = false;
  if (session_) api_.HandleFree(session_, OCI_HTYPE_SESSION);
  if (svc_) api_.HandleFree(svc_, OCI_HTYPE_SVCCTX);
  if (server_) api_.HandleFree(server_, OCI_HTYPE_SERVER);
  if (breakErr_) api_.HandleFree(breakErr_, OCI_HTYPE_ERROR);
  if (err_) api_.HandleFree(err_, OCI_HTYPE_ERROR);
  if (env_) api_.HandleFree(env_, OCI_HTYPE_ENV);
  session_ = nullptr;
  svc_ = nullptr;
  server_ = nullptr;
  breakErr_ = nullptr;
  err_ = nullptr;
  env_ = nullptr;
}

void OracleSession::cancel() {
  // Only recorded here; the break goes from the break thread. It is handed
  // over under the request's lock: a call that ends meanwhile then leaves
  // a break already on its way, which the next statement waits for and
  // meets with its ping (handed over later, it could miss the ping and
  // stop a statement nobody cancelled). Connection never closes the
  // session while a cancel() is under way, and the break thread ends
  // before the handles are freed.
  cancel_.raise([this] { breaker_->send(); });
}

void OracleSession::clearCancel() { cancel_.clear(); }

std::string OracleSession::sendBreak() {
  const sword rc = api_.Break(svc_, breakErr_);
  if (rc == OCI_SUCCESS || rc == OCI_SUCCESS_WITH_INFO) return "";
  const std::string why = rc == OCI_ERROR ? diagnostic(breakErr_, OCI_HTYPE_ERROR) : "";
  return why.empty() ? "OCIBreak returned " + std::to_string(rc) : why;
}

template <typename Run>
auto OracleSession::interruptible(Run&& run) -> decltype(run()) {
  if (state_ == State::Unsafe) throw SessionLostError("", unsafeMessage());
  CancelRequest::Running running(cancel_, false);
  if (running.cancelled()) throw cancelledError();
  absorbStrayBreak();
  return run();
}

template <typename Call>
sword OracleSession::roundTrip(Call&& call, bool refusable) {
  CancelRequest::Call marked(cancel_, refusable);
  if (marked.cancelled()) throw cancelledError();
  return call();
}

void OracleSession::absorbStrayBreak() {
  if (!cancel_.takeStrayStop()) return;
  breaker_->waitIdle();
  // A break that failed is not on its way, and its failure was news for
  // an earlier statement only.
  breaker_->takeFailure();
  if (!breaker_->takeDelivered()) return;
  const sword rc = roundTrip([&] { return api_.Ping(svc_, err_, OCI_DEFAULT); });
  if (rc == OCI_SUCCESS || rc == OCI_SUCCESS_WITH_INFO) return;
  sb4 code = 0;
  if (rc == OCI_ERROR) diagnostic(err_, OCI_HTYPE_ERROR, &code);
  if (code == 1013) return;  // the break, met
  check(rc);
}

bool OracleSession::rollback(std::string& why) noexcept {
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Runs even with a request pending; a new one stops it, and it is
    // tried once more.
    const sword rc = roundTrip([&] { return api_.TransRollback(svc_, err_, OCI_DEFAULT); }, false);
    if (rc == OCI_SUCCESS || rc == OCI_SUCCESS_WITH_INFO) return true;
    sb4 code = 0;
    why = rc == OCI_ERROR ? diagnostic(err_, OCI_HTYPE_ERROR, &code) : "";
    if (why.empty()) why = "OCITransRollback returned " + std::to_string(rc);
    if (code != 1013) break;
    cancel_.consume();
  }
  return false;
}

void OracleSession::rollBackAndRethrow(const std::exception_ptr& failure) {
  // A session the server no longer has has nothing left to roll back.
  std::string why;
  if (state_ != State::Open || rollback(why)) std::rethrow_exception(failure);
  state_ = State::Unsafe;
  unsafeReason_ = why;
  try {
    std::rethrow_exception(failure);
  } catch (const DatabaseError& e) {
    throw SessionLostError(e.code(), textOf(e) + "; " + unsafeMessage());
  } catch (const std::exception& e) {
    throw SessionLostError("", std::string(e.what()) + "; " + unsafeMessage());
  }
}

std::string OracleSession::unsafeMessage() const {
  return "the Oracle session was closed because a rollback failed (" + unsafeReason_ +
         "): rows of the failed statement may still be pending on the server, so the session takes no further "
         "statement and is dropped without committing them; connect again";
}

void OracleSession::check(sword rc) {
  if (rc == OCI_SUCCESS) return;
  if (rc == OCI_SUCCESS_WITH_INFO) {
    // Success, unless the information says the statement did not do its
    // work: DDL that created an object that does not compile (ORA-24344,
    // a script's CREATE PROCEDURE with errors) is a failed step.
    sb4 code = 0;
    if (!err_ || diagnostic(err_, OCI_HTYPE_ERROR, &code).empty() || code != kCompiledWithErrors) return;
  }
  fail(rc);
}

std::string OracleSession::diagnostic(void* handle, ub4 type, sb4* code) const {
  sb4 number = 0;
  OraText buffer[3072] = {};
  if (api_.ErrorGet(handle, 1, nullptr, &number, buffer, sizeof buffer, type) != OCI_SUCCESS) return "";
  buffer[sizeof buffer - 1] = 0;
  if (code) *code = number;
  std::string text = reinterpret_cast<const char*>(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

void OracleSession::fail(sword rc) {
  if ((rc == OCI_ERROR || rc == OCI_SUCCESS_WITH_INFO) && err_) {
    sb4 code = 0;
    const std::string text = diagnostic(err_, OCI_HTYPE_ERROR, &code);
    ServerMessage m = splitServerMessage(text);
    if (m.code.empty() && code != 0) {
      char c[16];
      std::snprintf(c, sizeof c, "ORA-%05d", static_cast<int>(code));
      m.code = c;
    }
    if (m.code == kCancelledCode) cancel_.consume();
    // Gone when the server says so, or when the client found the
    // connection broken whatever the error's code.
    if (isSessionLostCode(m.code) || !serverConnected()) state_ = State::Lost;
    // A call that a break was sent for but that ended otherwise (the time
    // limit, say): why the break did not stop it.
    const std::string breakFailure = breaker_ ? breaker_->takeFailure() : "";
    if (!breakFailure.empty()) {
      m.text += " (the cancel request could not be sent: " + breakFailure;
      if (callTimeoutMs_ == 0)
        m.text += "; this Oracle client, version " + versionText(library_->version()) +
                  ", sets no time limit on a call: 18.1 or later does";
      m.text += ")";
    }
    if (state_ == State::Lost && !isSessionLostCode(m.code)) throw SessionLostError(m.code, m.text);
    throw DatabaseError(m.code, m.text);
  }
  if (rc == OCI_INVALID_HANDLE) throw DatabaseError("", "Oracle client: invalid handle");
  throw DatabaseError("", "Oracle client call failed with status " + std::to_string(rc));
}

bool OracleSession::serverConnected() const {
  if (!server_ || !attached_) return true;  // connecting: the error says it all
  ub4 status = OCI_SERVER_NORMAL;
  // Read after the error's record (err_ takes this call's own); a status
  // that cannot be read is no news: the error stands as it is.
  if (api_.AttrGet(server_, OCI_HTYPE_SERVER, &status, nullptr, OCI_ATTR_SERVER_STATUS, err_) != OCI_SUCCESS)
    return true;
  return status == OCI_SERVER_NORMAL;
}

void OracleSession::bind(Statement& st, std::vector<BindBuffer>& buffers) {
  for (BindBuffer& b : buffers) {
    OCIBind* handle = nullptr;  // owned by the statement
    ub2* lengths = b.single ? nullptr : b.lengths.data();
    check(api_.BindByName(st.get(), &handle, err_, oraText(b.placeholder), static_cast<sb4>(b.placeholder.size()),
                          b.data.data(), static_cast<sb4>(b.element), b.type, b.indicators.data(), lengths, nullptr,
                          0, nullptr, OCI_DEFAULT));
  }
}

std::vector<OracleSession::BindBuffer> OracleSession::singleRowBinds(const std::string& sql, const Binds& binds) {
  // Every variable the text uses is bound, each name once: a name repeated
  // in the text takes one value everywhere. A statement from the cache
  // keeps its earlier binds, so none may be left out: a variable without a
  // value fails here, before anything is prepared or sent.
  std::vector<BindBuffer> buffers;
  for (const std::string& name : bindNamesIn(sql)) {
    const Value* v = findBind(binds, name);
    if (!v) throwUnbound(name);
    buffers.emplace_back().fillOne(name, *v);
  }
  return buffers;
}

void OracleSession::execute(const std::string& sql, const Binds& binds) {
  interruptible([&] { runExecute(sql, binds); });
}

RowSet OracleSession::query(const std::string& sql, const Binds& binds) {
  return interruptible([&] { return runQuery(sql, binds); });
}

void OracleSession::executeArray(const std::string& sql, const std::vector<std::string>& names,
                                 const std::vector<std::vector<Value>>& columns) {
  interruptible([&] { runExecuteArray(sql, names, columns); });
}

void OracleSession::runExecute(const std::string& sql, const Binds& binds) {
  std::vector<BindBuffer> buffers = singleRowBinds(sql, binds);
  Statement st(*this, sql);
  bind(st, buffers);
  // A query run as a statement is executed without fetching (iters 0).
  const bool isQuery = st.type() == OCI_STMT_SELECT;
  ++sent_;
  check(roundTrip([&] {
    return api_.StmtExecute(svc_, st.get(), err_, isQuery ? 0 : 1, 0, nullptr, nullptr,
                            isQuery ? OCI_DEFAULT : OCI_COMMIT_ON_SUCCESS);
  }));
}

namespace {

size_t fetchElementSize(const FetchColumn& c) {
  switch (c.type) {
    case FieldType::SByte:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64: return sizeof(int64_t);
    case FieldType::Double: return sizeof(double);
    case FieldType::DateTime: return 7;
    case FieldType::Blob:
      return c.info.dataType == TYPE_BLOB ? sizeof(OCILobLocator*) : std::max<size_t>(c.info.dataSize, 1);
    default: {
      // The database's bytes may grow in the client's UTF-8.
      const size_t chars = std::max<size_t>(c.info.charSize, c.info.dataSize);
      return std::clamp<size_t>(chars * kUtf8MaxBytes, 64, kMaxElementBytes);
    }
  }
}

ub2 fetchExternalType(const FetchColumn& c) {
  switch (c.type) {
    case FieldType::SByte:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64: return SQLT_INT;
    case FieldType::Double: return SQLT_FLT;
    case FieldType::DateTime: return SQLT_DAT;
    case FieldType::Blob: return c.info.dataType == TYPE_BLOB ? SQLT_BLOB : SQLT_BIN;
    default: return SQLT_CHR;
  }
}

}  // namespace

RowSet OracleSession::runQuery(const std::string& sql, const Binds& binds) {
  std::vector<BindBuffer> buffers = singleRowBinds(sql, binds);
  Statement st(*this, sql);
  if (st.type() != OCI_STMT_SELECT) throw Error("The statement is not a query, so it has no rows to fetch");
  bind(st, buffers);
  ub4 prefetch = kPrefetchRows;
  check(api_.AttrSet(st.get(), OCI_HTYPE_STMT, &prefetch, sizeof prefetch, OCI_ATTR_PREFETCH_ROWS, err_));
  ++sent_;
  // Executing with no rows asked describes the result; the prefetch brings
  // its first rows in the same round trip.
  check(roundTrip([&] { return api_.StmtExecute(svc_, st.get(), err_, 0, 0, nullptr, nullptr, OCI_DEFAULT); }));

  ub4 count = 0;
  check(api_.AttrGet(st.get(), OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, err_));
  std::vector<FetchColumn> cols(count);
  // Locators are released on every path, a temporary LOB one still holds
  // (a read that failed) freed first: freeing its locator leaves it on the
  // server until the session ends. Best effort, on a session still there.
  struct LocatorGuard {
    OracleSession& s;
    std::vector<FetchColumn>& cols;
    ~LocatorGuard() {
      for (auto& c : cols)
        for (OCILobLocator* l : c.locators) {
          if (!l) continue;
          int temporary = 0;
          if (s.state_ == State::Open && s.api_.LobIsTemporary(s.env_, s.err_, l, &temporary) == OCI_SUCCESS &&
              temporary)
            s.api_.LobFreeTemporary(s.svc_, s.err_, l);
          s.api_.DescriptorFree(l, OCI_DTYPE_LOB);
        }
    }
  } guard{*this, cols};

  size_t rowBytes = 0;
  for (ub4 i = 0; i < count; ++i) {
    FetchColumn& c = cols[i];
    void* param = nullptr;
    check(api_.ParamGet(st.get(), OCI_HTYPE_STMT, err_, &param, i + 1));
    OraText* name = nullptr;
    ub4 nameLength = 0;
    auto get = [&](void* value, ub4* size, ub4 attribute) {
      return api_.AttrGet(param, OCI_DTYPE_PARAM, value, size, attribute, err_);
    };
    sword rc = get(&c.info.dataType, nullptr, OCI_ATTR_DATA_TYPE);
    if (rc == OCI_SUCCESS) rc = get(&name, &nameLength, OCI_ATTR_NAME);
    if (rc == OCI_SUCCESS) rc = get(&c.info.precision, nullptr, OCI_ATTR_PRECISION);
    if (rc == OCI_SUCCESS) rc = get(&c.info.scale, nullptr, OCI_ATTR_SCALE);
    if (rc == OCI_SUCCESS) rc = get(&c.info.dataSize, nullptr, OCI_ATTR_DATA_SIZE);
    // Characters matter for text only; other kinds may not report them.
    if (rc == OCI_SUCCESS) get(&c.info.charSize, nullptr, OCI_ATTR_CHAR_SIZE);
    if (rc == OCI_SUCCESS && name) c.info.name.assign(reinterpret_cast<const char*>(name), nameLength);
    api_.DescriptorFree(param, OCI_DTYPE_PARAM);
    check(rc);
    c.type = fieldTypeOf(c.info);
    c.external = fetchExternalType(c);
    c.element = fetchElementSize(c);
    rowBytes += c.element;
  }

  std::vector<Column> columns(count);
  for (ub4 i = 0; i < count; ++i) {
    columns[i].name = cols[i].info.name;
    columns[i].type = cols[i].type;
  }
  RowSet rows(std::move(columns));
  if (count == 0) return rows;

  const size_t batch = std::clamp<size_t>(kFetchBufferBytes / std::max<size_t>(rowBytes, 1), 1, kPrefetchRows);
  for (ub4 i = 0; i < count; ++i) {
    FetchColumn& c = cols[i];
    c.data.assign(c.element * batch, 0);
    c.indicators.assign(batch, 0);
    c.lengths.assign(batch, 0);
    void* target = c.data.data();
    if (c.external == SQLT_BLOB) {
      c.locators.assign(batch, nullptr);
      for (auto& l : c.locators)
        if (api_.DescriptorAlloc(env_, reinterpret_cast<void**>(&l), OCI_DTYPE_LOB, 0, nullptr) != OCI_SUCCESS)
          throw DatabaseError("", "The Oracle client could not allocate a LOB locator");
      target = c.locators.data();
    }
    OCIDefine* define = nullptr;  // owned by the statement
    check(api_.DefineByPos(st.get(), &define, err_, i + 1, target, static_cast<sb4>(c.element), c.external,
                           c.indicators.data(), c.lengths.data(), nullptr, OCI_DEFAULT));
  }

  for (;;) {
    const sword rc = roundTrip(
        [&] { return api_.StmtFetch2(st.get(), err_, static_cast<ub4>(batch), OCI_FETCH_NEXT, 0, OCI_DEFAULT); });
    if (rc != OCI_NO_DATA) check(rc);
    ub4 fetched = 0;
    check(api_.AttrGet(st.get(), OCI_HTYPE_STMT, &fetched, nullptr, OCI_ATTR_ROWS_FETCHED, err_));
    rows.reserveRows(rows.rowCount() + fetched);
    for (ub4 r = 0; r < fetched; ++r)
      for (FetchColumn& c : cols) rows.appendCell(cellOf(c, r));
    if (rc == OCI_NO_DATA || fetched < batch) break;
  }
  return rows;
}

Cell OracleSession::cellOf(FetchColumn& c, size_t row) {
  const sb2 ind = c.indicators[row];
  if (ind == kNullIndicator) return std::monostate{};
  if (ind != 0) throw DatabaseError("ORA-01406", "fetched column value was truncated (" + c.info.name + ")");
  const uint8_t* p = &c.data[row * c.element];
  Cell out;
  switch (c.type) {
    case FieldType::SByte:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64: std::memcpy(&out.emplace<int64_t>(), p, sizeof(int64_t)); break;
    case FieldType::Double: std::memcpy(&out.emplace<double>(), p, sizeof(double)); break;
    case FieldType::DateTime: out.emplace<double>(decodeDate(p).days()); break;
    case FieldType::Blob:
      if (c.external == SQLT_BLOB) {
        out.emplace<Blob>(readLob(c.locators[row]));
        // A BLOB the query computed is a temporary LOB on the server: freed
        // once read, before the next fetch reuses its locator.
        freeTemporaryLob(c.locators[row]);
      } else
        out.emplace<Blob>(p, p + c.lengths[row]);
      break;
    default: out.emplace<std::string>(reinterpret_cast<const char*>(p), c.lengths[row]); break;
  }
  return out;
}

Blob OracleSession::readLob(OCILobLocator* locator) {
  oraub8 length = 0;
  check(roundTrip([&] { return api_.LobGetLength2(svc_, err_, locator, &length); }));
  if (length > std::numeric_limits<size_t>::max() / 2) throw Error("A BLOB is too large to read into memory");
  Blob out(static_cast<size_t>(length));
  if (length == 0) return out;
  oraub8 bytes = length;
  oraub8 chars = 0;
  check(roundTrip([&] {
    return api_.LobRead2(svc_, err_, locator, &bytes, &chars, 1, out.data(), length, OCI_ONE_PIECE, nullptr, nullptr,
                         0, SQLCS_IMPLICIT);
  }));
  out.resize(static_cast<size_t>(bytes));
  return out;
}

void OracleSession::freeTemporaryLob(OCILobLocator* locator) {
  int temporary = 0;
  check(api_.LobIsTemporary(env_, err_, locator, &temporary));
  if (temporary) check(roundTrip([&] { return api_.LobFreeTemporary(svc_, err_, locator); }));
}

void OracleSession::runExecuteArray(const std::string& sql, const std::vector<std::string>& names,
                                    const std::vector<std::vector<Value>>& columns) {
  if (names.size() != columns.size()) throw Error("Array bind: one value array per bind name is needed");
  const size_t rows = columns.empty() ? 0 : columns.front().size();
  for (const auto& c : columns)
    if (c.size() != rows) throw Error("Array bind: the value arrays differ in length");
  if (rows == 0) return;  // nothing to send

  // Every variable the text uses needs its array, each name once; checked,
  // with the sizes, before anything is prepared or sent.
  struct ArrayColumn {
    std::string name;
    BindKind kind;
    const std::vector<Value>* values;
    size_t element;
  };
  std::vector<ArrayColumn> bound;
  size_t rowBytes = 0;
  for (const std::string& name : bindNamesIn(sql)) {
    size_t c = 0;
    while (c < names.size() && asciiUpper(names[c]) != name) ++c;
    if (c == names.size()) throwUnbound(name);
    const BindKind kind = arrayBindKind(columns[c], name);
    const size_t element = widestElement(kind, columns[c]);
    if (element > kMaxElementBytes)
      throw Error("Array bind: a value of :" + name + " is longer than " + std::to_string(kMaxElementBytes) +
                  " bytes");
    const std::optional<size_t> sum = checkedSum(rowBytes, element);
    if (!sum) throw Error("Array bind: the rows are too wide");
    rowBytes = *sum;
    bound.push_back({name, kind, &columns[c], element});
  }
  const std::vector<ArrayExecute> plan = planArrayExecutes(rows, rowBytes);

  Statement st(*this, sql);
  if (!isDml(st.type())) throw Error("Array bind: only INSERT, UPDATE, DELETE and MERGE take arrays of values");
  // All rows or none: only the last execute commits; a failure rolls back
  // what the earlier ones did. Each execute is a statement sent.
  std::vector<BindBuffer> buffers(bound.size());
  bool sentAny = false;
  try {
    for (const ArrayExecute& e : plan) {
      for (size_t i = 0; i < bound.size(); ++i)
        buffers[i].fill(bound[i].name, bound[i].kind, bound[i].values->data() + e.firstRow, e.rows,
                        bound[i].element);
      bind(st, buffers);
      ++sent_;
      sentAny = true;
      check(roundTrip([&] {
        return api_.StmtExecute(svc_, st.get(), err_, static_cast<ub4>(e.rows), 0, nullptr, nullptr,
                                e.commit ? OCI_COMMIT_ON_SUCCESS : OCI_DEFAULT);
      }));
    }
  } catch (...) {
    if (sentAny) rollBackAndRethrow(std::current_exception());
    throw;
  }
}

}  // namespace rs::db::oracle
