#include "db/oracle/oracle_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/errors.h"
#include "base/text_encoding.h"
#include "db/database_error.h"
#include "db/oracle/client_library.h"
#include "db/oracle/oracle_types.h"

namespace rs::db::oracle {

using namespace oci;

namespace {

// Memory one fetch may use for its row arrays, and one array execute for its
// bound values; more rows than fit go in further round trips.
constexpr size_t kFetchBufferBytes = 4u << 20;
constexpr size_t kArrayBufferBytes = 32u << 20;
// Bytes per character of the client's UTF-8 at most.
constexpr size_t kUtf8MaxBytes = 4;
// Lengths of bound and fetched values travel as ub2.
constexpr size_t kMaxElementBytes = std::numeric_limits<ub2>::max();

constexpr sb2 kNullIndicator = -1;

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

ub2 externalType(BindKind k) {
  switch (k) {
    case BindKind::Integer: return SQLT_INT;
    case BindKind::Float: return SQLT_FLT;
    case BindKind::Date: return SQLT_DAT;
    case BindKind::Bytes: return SQLT_LBI;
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

// A statement prepared through the session's cache, released on every path.
class OracleSession::Statement {
 public:
  Statement(OracleSession& s, const std::string& sql) : s_(s) {
    if (sql.size() > std::numeric_limits<ub4>::max()) throw Error("Statement text too long");
    s_.check(s_.api_.StmtPrepare2(s_.svc_, &stmt_, s_.err_, oraText(sql), static_cast<ub4>(sql.size()), nullptr, 0,
                                  OCI_NTV_SYNTAX, OCI_DEFAULT));
    s_.check(s_.api_.AttrGet(stmt_, OCI_HTYPE_STMT, &type_, nullptr, OCI_ATTR_STMT_TYPE, s_.err_));
  }
  ~Statement() { s_.api_.StmtRelease(stmt_, s_.err_, nullptr, 0, OCI_DEFAULT); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  OCIStmt* get() const { return stmt_; }
  ub2 type() const { return type_; }

 private:
  OracleSession& s_;
  OCIStmt* stmt_ = nullptr;
  ub2 type_ = 0;
};

// The storage behind one bind variable: `rows` values of `element` bytes
// each, with their null indicators and lengths.
struct OracleSession::BindBuffer {
  std::string placeholder;  // ":NAME"
  ub2 type = SQLT_CHR;
  size_t element = 1;
  std::vector<uint8_t> data;
  std::vector<sb2> indicators;
  std::vector<ub2> lengths;

  void fill(const std::string& name, BindKind kind, const Value* values, size_t rows) {
    placeholder = ":" + name;
    type = externalType(kind);
    element = 1;
    for (size_t r = 0; r < rows; ++r) element = std::max(element, elementSize(kind, values[r]));
    if (rows == 1) {
      // One value travels with its own size (no length array), so it may be
      // long: a BLOB bound as LONG RAW, say.
      if (element > static_cast<size_t>(std::numeric_limits<sb4>::max()))
        throw Error("The value of :" + name + " is too long to bind");
    } else if (element > kMaxElementBytes)
      throw Error("Array bind: a value of :" + name + " is longer than " + std::to_string(kMaxElementBytes) +
                  " bytes");
    data.assign(element * rows, 0);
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
    : library_(std::move(library)), api_(resolve(*library_)) {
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
  if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO)
    throw DatabaseError("", "The Oracle client at '" + library_->path() +
                                "' could not start (OCIEnvNlsCreate returned " + std::to_string(rc) +
                                "); check the client installation and its environment (ORACLE_HOME, TNS_ADMIN)");
  auto alloc = [&](void** h, ub4 type) {
    if (api_.HandleAlloc(env_, h, type, 0, nullptr) != OCI_SUCCESS)
      throw DatabaseError("", "The Oracle client could not allocate a handle (type " + std::to_string(type) + ")");
  };
  alloc(reinterpret_cast<void**>(&err_), OCI_HTYPE_ERROR);
  alloc(reinterpret_cast<void**>(&server_), OCI_HTYPE_SERVER);
  alloc(reinterpret_cast<void**>(&svc_), OCI_HTYPE_SVCCTX);
  alloc(reinterpret_cast<void**>(&session_), OCI_HTYPE_SESSION);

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
}

void OracleSession::release() noexcept {
  // Ending the session and detaching are best effort: the server ends a
  // session whose connection goes away.
  if (begun_) api_.SessionEnd(svc_, err_, session_, OCI_DEFAULT);
  if (attached_) api_.ServerDetach(server_, err_, OCI_DEFAULT);
  begun_ = attached_ = false;
  if (session_) api_.HandleFree(session_, OCI_HTYPE_SESSION);
  if (svc_) api_.HandleFree(svc_, OCI_HTYPE_SVCCTX);
  if (server_) api_.HandleFree(server_, OCI_HTYPE_SERVER);
  if (err_) api_.HandleFree(err_, OCI_HTYPE_ERROR);
  if (env_) api_.HandleFree(env_, OCI_HTYPE_ENV);
  session_ = nullptr;
  svc_ = nullptr;
  server_ = nullptr;
  err_ = nullptr;
  env_ = nullptr;
}

void OracleSession::check(sword rc) const {
  if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO) fail(rc);
}

void OracleSession::fail(sword rc) const {
  if (rc == OCI_ERROR && err_) {
    sb4 code = 0;
    OraText buffer[3072] = {};
    api_.ErrorGet(err_, 1, nullptr, &code, buffer, sizeof buffer, OCI_HTYPE_ERROR);
    buffer[sizeof buffer - 1] = 0;
    ServerMessage m = splitServerMessage(reinterpret_cast<const char*>(buffer));
    if (m.code.empty() && code != 0) {
      char c[16];
      std::snprintf(c, sizeof c, "ORA-%05d", static_cast<int>(code));
      m.code = c;
    }
    throw DatabaseError(m.code, m.text);
  }
  if (rc == OCI_INVALID_HANDLE) throw DatabaseError("", "Oracle client: invalid handle");
  throw DatabaseError("", "Oracle client call failed with status " + std::to_string(rc));
}

void OracleSession::bind(Statement& st, std::vector<BindBuffer>& buffers, size_t firstRow) {
  for (BindBuffer& b : buffers) {
    OCIBind* handle = nullptr;  // owned by the statement
    // A single value's length is its element size; arrays give each row's.
    ub2* lengths = b.indicators.size() == 1 ? nullptr : &b.lengths[firstRow];
    check(api_.BindByName(st.get(), &handle, err_, oraText(b.placeholder), static_cast<sb4>(b.placeholder.size()),
                          &b.data[firstRow * b.element], static_cast<sb4>(b.element), b.type,
                          &b.indicators[firstRow], lengths, nullptr, 0, nullptr, OCI_DEFAULT));
  }
}

std::vector<OracleSession::BindBuffer> OracleSession::singleRowBinds(const std::string& sql, const Binds& binds) {
  // Only the variables the text uses are bound, each name once: a name
  // repeated in the text takes one value everywhere. One the caller did not
  // set is left for the server to report (ORA-01008).
  std::vector<BindBuffer> buffers;
  for (const std::string& name : bindNamesIn(sql)) {
    const Value* v = findBind(binds, name);
    if (!v) continue;
    buffers.emplace_back().fill(name, bindKindOf(*v), v, 1);
  }
  return buffers;
}

void OracleSession::execute(const std::string& sql, const Binds& binds) {
  Statement st(*this, sql);
  std::vector<BindBuffer> buffers = singleRowBinds(sql, binds);
  bind(st, buffers, 0);
  // A query run as a statement is executed without fetching (iters 0).
  const bool isQuery = st.type() == OCI_STMT_SELECT;
  ++sent_;
  check(api_.StmtExecute(svc_, st.get(), err_, isQuery ? 0 : 1, 0, nullptr, nullptr,
                         isQuery ? OCI_DEFAULT : OCI_COMMIT_ON_SUCCESS));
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

RowSet OracleSession::query(const std::string& sql, const Binds& binds) {
  Statement st(*this, sql);
  if (st.type() != OCI_STMT_SELECT) throw Error("The statement is not a query, so it has no rows to fetch");
  std::vector<BindBuffer> buffers = singleRowBinds(sql, binds);
  bind(st, buffers, 0);
  ub4 prefetch = kPrefetchRows;
  check(api_.AttrSet(st.get(), OCI_HTYPE_STMT, &prefetch, sizeof prefetch, OCI_ATTR_PREFETCH_ROWS, err_));
  ++sent_;
  // Executing with no rows asked describes the result; the prefetch brings
  // its first rows in the same round trip.
  check(api_.StmtExecute(svc_, st.get(), err_, 0, 0, nullptr, nullptr, OCI_DEFAULT));

  ub4 count = 0;
  check(api_.AttrGet(st.get(), OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, err_));
  std::vector<FetchColumn> cols(count);
  // Locators are released on every path.
  struct LocatorGuard {
    OracleSession& s;
    std::vector<FetchColumn>& cols;
    ~LocatorGuard() {
      for (auto& c : cols)
        for (OCILobLocator* l : c.locators)
          if (l) s.api_.DescriptorFree(l, OCI_DTYPE_LOB);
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
    const sword rc = api_.StmtFetch2(st.get(), err_, static_cast<ub4>(batch), OCI_FETCH_NEXT, 0, OCI_DEFAULT);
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
      if (c.external == SQLT_BLOB)
        out.emplace<Blob>(readLob(c.locators[row]));
      else
        out.emplace<Blob>(p, p + c.lengths[row]);
      break;
    default: out.emplace<std::string>(reinterpret_cast<const char*>(p), c.lengths[row]); break;
  }
  return out;
}

Blob OracleSession::readLob(OCILobLocator* locator) {
  oraub8 length = 0;
  check(api_.LobGetLength2(svc_, err_, locator, &length));
  if (length > std::numeric_limits<size_t>::max() / 2) throw Error("A BLOB is too large to read into memory");
  Blob out(static_cast<size_t>(length));
  if (length == 0) return out;
  oraub8 bytes = length;
  oraub8 chars = 0;
  check(api_.LobRead2(svc_, err_, locator, &bytes, &chars, 1, out.data(), length, OCI_ONE_PIECE, nullptr, nullptr, 0,
                      SQLCS_IMPLICIT));
  out.resize(static_cast<size_t>(bytes));
  return out;
}

void OracleSession::executeArray(const std::string& sql, const std::vector<std::string>& names,
                                 const std::vector<std::vector<Value>>& columns) {
  if (names.size() != columns.size()) throw Error("Array bind: one value array per bind name is needed");
  const size_t rows = columns.empty() ? 0 : columns.front().size();
  for (const auto& c : columns)
    if (c.size() != rows) throw Error("Array bind: the value arrays differ in length");
  if (rows == 0) return;  // nothing to send
  if (rows > std::numeric_limits<ub4>::max()) throw Error("Array bind: too many rows");

  Statement st(*this, sql);
  if (!isDml(st.type())) throw Error("Array bind: only INSERT, UPDATE, DELETE and MERGE take arrays of values");
  // As for one row: the names the text uses, each once.
  std::vector<BindBuffer> buffers;
  size_t rowBytes = 0;
  for (const std::string& name : bindNamesIn(sql)) {
    size_t c = 0;
    while (c < names.size() && asciiUpper(names[c]) != name) ++c;
    if (c == names.size()) continue;
    buffers.emplace_back().fill(name, arrayBindKind(columns[c], name), columns[c].data(), rows);
    rowBytes += buffers.back().element;
  }

  // All rows or none: the rows go in as few executes as the buffer allows
  // (one for any filter list), committed with the last; a failure rolls
  // back what the earlier ones did.
  const size_t chunk = std::clamp<size_t>(kArrayBufferBytes / std::max<size_t>(rowBytes, 1), 1, rows);
  try {
    for (size_t first = 0; first < rows; first += chunk) {
      const size_t n = std::min(chunk, rows - first);
      const bool last = first + n == rows;
      bind(st, buffers, first);
      ++sent_;
      check(api_.StmtExecute(svc_, st.get(), err_, static_cast<ub4>(n), 0, nullptr, nullptr,
                             last ? OCI_COMMIT_ON_SUCCESS : OCI_DEFAULT));
    }
  } catch (...) {
    api_.TransRollback(svc_, err_, OCI_DEFAULT);
    throw;
  }
}

}  // namespace rs::db::oracle
