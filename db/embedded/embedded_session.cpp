#include "db/embedded/embedded_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "base/text_encoding.h"
#include "db/embedded/column_types.h"
#include "db/embedded/dialect.h"
#include "db/embedded/embedded_database.h"
#include "db/embedded/server_functions.h"

namespace rs::db::embedded {

namespace {

constexpr size_t kStatementCacheSize = 32;
// Virtual-machine steps between two looks at a cancel request.
constexpr int kProgressSteps = 1000;

// Ends a statement's run on every path, so the next run starts afresh.
struct ResetOnExit {
  sqlite3_stmt* stmt;
  ~ResetOnExit() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

// Filter lists and DUAL live in each connection's private temp schema, so two
// sessions on one database file never see each other's rows.
constexpr const char* kSessionObjects = R"sql(
CREATE TEMP TABLE IF NOT EXISTS VORNA__CLAUSULA_IN (
  CHAVE    NUMBER(9) NOT NULL,
  NUMERO   NUMBER,
  DATA     DATE,
  CARACTER VARCHAR2(4000));
CREATE INDEX IF NOT EXISTS temp.CLAUSULA_IN_CHAVE ON VORNA__CLAUSULA_IN (CHAVE, NUMERO);
CREATE TEMP TABLE IF NOT EXISTS DUAL (DUMMY VARCHAR2(1));
INSERT INTO DUAL SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM DUAL);
CREATE TEMP TABLE IF NOT EXISTS RS_SESSION_AUDIT (
  SEQ    INTEGER PRIMARY KEY AUTOINCREMENT,
  ACTION TEXT NOT NULL);
CREATE TEMP TABLE IF NOT EXISTS VORNA__EMPRESAS_PERMITIDAS (CODIGO_EMPRESA NUMBER(4) NOT NULL);
)sql";

// Text that is not UTF-8 would be stored as it came and counted wrongly
// against a column's size (a continuation byte is no character), and would
// break every file the value is later written to.
void requireUtf8(std::string_view text, const char* what) {
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    if (decodeUtf8(text, i) == 0xFFFD && text.substr(start, 3) != "\xEF\xBF\xBD")
      throw DatabaseError("ORA-29275", std::string("partial multibyte character: the ") + what +
                                           " is not valid UTF-8 (byte " + std::to_string(start + 1) + ")");
  }
}

}  // namespace

// The declared column types of the session's tables and views (its temp
// objects included), for the dialect; forgotten whenever a schema changes.
class SessionSchema final : public SchemaInfo {
 public:
  SessionSchema(sqlite3* db, SessionAuthorizer& authorizer)
      : db_(db),
        authorizer_(authorizer),
        columns_(prepare(db, "SELECT name, type FROM pragma_table_info(?1)")),
        mainVersion_(prepare(db, "PRAGMA main.schema_version")),
        tempVersion_(prepare(db, "PRAGMA temp.schema_version")) {}

  // True when a table was created, dropped or altered since the last call.
  bool changed() {
    SessionAuthorizer::ServerAccess access(authorizer_);
    const int64_t v = version(mainVersion_.get()) * 1000003 + version(tempVersion_.get());
    if (v == version_) return false;
    version_ = v;
    tables_.clear();
    return true;
  }

  const std::vector<ColumnInfo>* columns(const std::string& flatTableName) override {
    auto it = tables_.find(flatTableName);
    if (it == tables_.end()) {
      std::optional<std::vector<ColumnInfo>> cols;
      SessionAuthorizer::ServerAccess access(authorizer_);
      sqlite3_stmt* s = columns_.get();
      sqlite3_bind_text(s, 1, flatTableName.data(), static_cast<int>(flatTableName.size()), SQLITE_TRANSIENT);
      int rc;
      while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (!cols) cols.emplace();
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        cols->push_back({name ? name : "", type ? type : ""});
      }
      sqlite3_reset(s);
      if (rc != SQLITE_DONE) throw sqliteError(db_);
      it = tables_.emplace(flatTableName, std::move(cols)).first;
    }
    return it->second ? &*it->second : nullptr;
  }

 private:
  int64_t version(sqlite3_stmt* s) {
    int64_t v = 0;
    if (sqlite3_step(s) == SQLITE_ROW) v = sqlite3_column_int64(s, 0);
    sqlite3_reset(s);
    return v;
  }

  sqlite3* db_;
  SessionAuthorizer& authorizer_;
  SqliteStatement columns_, mainVersion_, tempVersion_;
  int64_t version_ = -1;
  std::map<std::string, std::optional<std::vector<ColumnInfo>>> tables_;
};

EmbeddedSession::EmbeddedSession(SqliteDb db, std::string userName) : db_(std::move(db)) {
  state_.userName = asciiUpper(userName);
  sqlite3_busy_timeout(db_.get(), 10000);
  // The dialect writes every name in double quotes: one that names nothing
  // must fail, not turn into a text literal.
  sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  registerServerFunctions(db_.get(), &state_);
  execScript(db_.get(), kSessionObjects);
  loadServerClock();
  // The data version first: a kill committed after it is seen at the next
  // call even when the generation below already counts it.
  dataVersion_ = prepare(db_.get(), "PRAGMA data_version");
  dataVersionSeen_ = dataVersion();
  killGenerationAtConnect_ = killGeneration();
  schema_ = std::make_unique<SessionSchema>(db_.get(), authorizer_);
  loadPermittedCompanies();
  authorizer_.install(db_.get());
  sqlite3_progress_handler(db_.get(), kProgressSteps, &EmbeddedSession::onProgress, this);
}

int EmbeddedSession::onProgress(void* session) {
  const auto* self = static_cast<const EmbeddedSession*>(session);
  return self->progressMayStop_ && self->cancel_.pending() ? 1 : 0;
}

void EmbeddedSession::cancel() {
  // Connection::cancel() holds the lock under which the session is
  // closed, so the handle stays open throughout this call.
  cancel_.raise([this] { sqlite3_interrupt(db_.get()); });
}

void EmbeddedSession::clearCancel() { cancel_.clear(); }

int64_t EmbeddedSession::killGeneration() { return serverSetting(kKillGenerationSetting); }

int64_t EmbeddedSession::serverSetting(const char* name) {
  // The server's own table: read with the guard off, prepared afresh (a
  // statement kept prepared would be re-checked by the guard after a
  // schema change).
  ServerAccess access(*this);
  SqliteStatement s = prepare(db_.get(), "SELECT VALUE FROM RS_SYS_SETTINGS WHERE NAME = ?1");
  sqlite3_bind_text(s.get(), 1, name, -1, SQLITE_STATIC);
  const int rc = sqlite3_step(s.get());
  if (rc == SQLITE_ROW) return sqlite3_column_int64(s.get(), 0);
  if (rc != SQLITE_DONE) throw sqliteError(db_.get());
  return 0;
}

int64_t EmbeddedSession::dataVersion() {
  ServerAccess access(*this);
  sqlite3_stmt* s = dataVersion_.get();
  const int rc = sqlite3_step(s);
  const int64_t version = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
  sqlite3_reset(s);
  if (rc != SQLITE_ROW) throw sqliteError(db_.get());
  return version;
}

void EmbeddedSession::checkNotKilled() {
  if (liveness_ == Liveness::LoggedOff) throw DatabaseError(loggedOffCode_, loggedOffText_);
  const int64_t version = dataVersion();
  if (version == dataVersionSeen_) return;
  dataVersionSeen_ = version;
  // Another connection wrote: the permissions may have changed, too.
  loadPermittedCompanies();
  if (killGeneration() == killGenerationAtConnect_) return;
  liveness_ = Liveness::LoggedOff;
  switch (static_cast<LostSessionAnswer>(serverSetting(kKillAnswerSetting))) {
    case LostSessionAnswer::Killed: break;
    case LostSessionAnswer::EndOfFile:
      loggedOffCode_ = "ORA-03114";
      loggedOffText_ = "not connected to ORACLE";
      throw DatabaseError("ORA-03113", "end-of-file on communication channel");
    case LostSessionAnswer::LostContact:
      loggedOffCode_ = "ORA-03114";
      loggedOffText_ = "not connected to ORACLE";
      throw DatabaseError("ORA-03135", "connection lost contact");
    case LostSessionAnswer::NotConnected:
      loggedOffCode_ = "ORA-03114";
      loggedOffText_ = "not connected to ORACLE";
      throw DatabaseError(loggedOffCode_, loggedOffText_);
  }
  throw DatabaseError("ORA-00028", "your session has been killed");
}

template <typename Run>
auto EmbeddedSession::serverCall(Run&& run) -> decltype(run()) {
  checkNotKilled();
  CancelRequest::Running running(cancel_);
  if (running.cancelled()) throw cancelledError();
  ++sent_;
  try {
    return run();
  } catch (const DatabaseError& e) {
    // Stopped by the request (the interrupt or the progress handler):
    // it is met; the next statement runs.
    if (e.code() == kCancelledCode) cancel_.consume();
    throw;
  }
}

void EmbeddedSession::loadPermittedCompanies() {
  ServerAccess access(*this);
  execScript(db_.get(), "DELETE FROM temp.VORNA__EMPRESAS_PERMITIDAS");
  SqliteStatement s = prepare(db_.get(),
                              "INSERT INTO temp.VORNA__EMPRESAS_PERMITIDAS "
                              "SELECT CODIGO_EMPRESA FROM main.VORNA__EMPRESAS_USUARIOS WHERE USUARIO = ?1");
  sqlite3_bind_text(s.get(), 1, state_.userName.data(), static_cast<int>(state_.userName.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(s.get()) != SQLITE_DONE) throw sqliteError(db_.get());
}

DatabaseError EmbeddedSession::prepareError() {
  const SessionAuthorizer::Refusal refusal = authorizer_.lastRefusal();
  authorizer_.clearRefusal();
  switch (refusal) {
    case SessionAuthorizer::Refusal::None:
      return sqliteError(db_.get());
    case SessionAuthorizer::Refusal::Function:
      return DatabaseError("ORA-00904", "invalid identifier");
    case SessionAuthorizer::Refusal::Operation:
      return DatabaseError("ORA-01031", "insufficient privileges");
    case SessionAuthorizer::Refusal::Table:
      break;
  }
  return DatabaseError("ORA-00942", "table or view does not exist");
}

EmbeddedSession::~EmbeddedSession() {
  cache_.clear();  // statements before the connection
  schema_.reset();
}

void EmbeddedSession::audit(const std::string& action) {
  ServerAccess access(*this);
  SqliteStatement s = prepare(db_.get(), "INSERT INTO temp.RS_SESSION_AUDIT (ACTION) VALUES (?1)");
  sqlite3_bind_text(s.get(), 1, action.data(), static_cast<int>(action.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(s.get()) != SQLITE_DONE) throw sqliteError(db_.get());
  if (const char* file = std::getenv("RS_EMBEDDED_AUDIT_FILE"); file && *file) {
    const std::string line = state_.userName + " " + action + "\n";
    std::FILE* out = std::fopen(file, "ab");
    const bool written = out && std::fwrite(line.data(), 1, line.size(), out) == line.size();
    if (out && std::fclose(out) != 0) throw DatabaseError("ORA-09817", "Write to audit file failed");
    if (!written) throw DatabaseError("ORA-09817", "Write to audit file failed");
  }
}

void EmbeddedSession::loadServerClock() {
  ServerAccess access(*this);
  SqliteStatement s = prepare(db_.get(), "SELECT NAME, VALUE FROM RS_SYS_SETTINGS WHERE NAME LIKE 'SERVER_CLOCK_%'");
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    if (sqlite3_column_type(s.get(), 1) == SQLITE_NULL) continue;
    double v = sqlite3_column_double(s.get(), 1);
    if (name == "SERVER_CLOCK_FIXED") state_.fixedClock = TDateTime(v);
    if (name == "SERVER_CLOCK_OFFSET_DAYS") state_.clockOffsetDays = v;
  }
}

sqlite3_stmt* EmbeddedSession::prepared(const std::string& sql, std::vector<std::string>& bindNames,
                                        std::vector<bool>* dateColumns) {
  // A translation depends on the column types: a schema change voids them all.
  if (schema_->changed()) cache_.clear();
  // The translation depends on whether the role is on; keep that in the key.
  std::string key = (state_.roleEnabled ? "R:" : "-:") + sql;
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->first == key) {
      cache_.splice(cache_.begin(), cache_, it);
      bindNames = cache_.front().second.bindNames;
      if (dateColumns) *dateColumns = cache_.front().second.dateColumns;
      return cache_.front().second.stmt.get();
    }
  }
  Translation tr = translate(sql, state_, schema_.get());
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  authorizer_.clearRefusal();
  if (sqlite3_prepare_v2(db_.get(), tr.sql.c_str(), static_cast<int>(tr.sql.size()), &raw, &tail) != SQLITE_OK)
    throw prepareError();
  SqliteStatement stmt(raw);
  // One statement per call, as Oracle takes it: anything after it is an error
  // rather than silently ignored.
  for (const char* p = tail; p && *p; ++p)
    if (!std::strchr(" \t\r\n;", *p)) throw DatabaseError("ORA-00911", "invalid character");
  if (dateColumns) *dateColumns = tr.dateColumns;
  cache_.emplace_front(std::move(key), Prepared{std::move(stmt), tr.bindNames, std::move(tr.dateColumns)});
  if (cache_.size() > kStatementCacheSize) cache_.pop_back();
  bindNames = std::move(tr.bindNames);
  return cache_.front().second.stmt.get();
}

void EmbeddedSession::execute(const std::string& sql, const Binds& binds) {
  serverCall([&] {
    if (holdTransactions_)
      asHeldStatement([&] { runExecute(sql, binds); });
    else
      runExecute(sql, binds);
  });
}

void EmbeddedSession::asHeldStatement(const std::function<void()>& run) {
  if (sqlite3_get_autocommit(db_.get())) execScript(db_.get(), "BEGIN");
  execScript(db_.get(), "SAVEPOINT rs_statement");
  try {
    run();
  } catch (...) {
    // Undone on every path, which no request may stop; a write SQLite
    // interrupted has rolled back the whole transaction, savepoint and all.
    progressMayStop_ = false;
    if (!sqlite3_get_autocommit(db_.get()))
      sqlite3_exec(db_.get(), "ROLLBACK TO rs_statement; RELEASE rs_statement", nullptr, nullptr, nullptr);
    progressMayStop_ = true;
    throw;
  }
  execScript(db_.get(), "RELEASE rs_statement");
}

bool EmbeddedSession::transactionPending() const { return !sqlite3_get_autocommit(db_.get()); }

void EmbeddedSession::commit() {
  serverCall([&] {
    if (transactionPending()) execScript(db_.get(), "COMMIT");
  });
}

void EmbeddedSession::rollback() {
  serverCall([&] {
    if (!transactionPending()) return;
    progressMayStop_ = false;
    const int rc = sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    progressMayStop_ = true;
    if (rc != SQLITE_OK) throw sqliteError(db_.get());
  });
}

void EmbeddedSession::ping() {
  serverCall([] {});
}

RowSet EmbeddedSession::query(const std::string& sql, const Binds& binds, std::vector<std::string>& declaredTypes) {
  return serverCall([&] { return runQuery(sql, binds, &declaredTypes); });
}

void EmbeddedSession::runExecute(const std::string& sql, const Binds& binds) {
  requireUtf8(sql, "statement");
  const std::vector<Token> sig = significantTokens(tokenize(sql));
  switch (classify(sig)) {
    case StatementKind::SetRole:
      runSetRole(sql, sig);
      return;
    case StatementKind::PlsqlBlock:
      runBlock(sql, sig, binds);
      return;
    case StatementKind::Dml:
    case StatementKind::Query:
      break;
    case StatementKind::Other:
      throw SqlSyntaxError(sql, sig.front().offset, "Statement '" + std::string(sig.front().text) + "' is not supported");
  }
  std::vector<std::string> names;
  sqlite3_stmt* stmt = prepared(sql, names);
  ResetOnExit reset{stmt};
  bindByName(stmt, names, binds);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) throw sqliteError(db_.get());
}

RowSet EmbeddedSession::query(const std::string& sql, const Binds& binds) {
  return serverCall([&] { return runQuery(sql, binds); });
}

RowSet EmbeddedSession::runQuery(const std::string& sql, const Binds& binds,
                                 std::vector<std::string>* declaredTypes) {
  requireUtf8(sql, "statement");
  std::vector<std::string> names;
  std::vector<bool> dateColumns;
  sqlite3_stmt* stmt = prepared(sql, names, &dateColumns);
  ResetOnExit reset{stmt};
  bindByName(stmt, names, binds);
  RowSet rows = fetchAll(db_.get(), stmt, declaredTypes);
  // A DATE computed by an expression has no declared type; the dialect
  // knows it is one (its values are day counts).
  if (dateColumns.size() == rows.columnCount()) {
    for (size_t c = 0; c < dateColumns.size(); ++c) {
      Column& col = rows.column(c);
      if (!dateColumns[c] || col.type == FieldType::DateTime || col.type == FieldType::Blob) continue;
      bool numbers = true;
      for (size_t r = 0; r < rows.rowCount() && numbers; ++r) {
        const Cell& cell = rows.cell(r, c);
        numbers = std::holds_alternative<std::monostate>(cell) || std::holds_alternative<int64_t>(cell) ||
                  std::holds_alternative<double>(cell);
      }
      if (numbers) col.type = FieldType::DateTime;
    }
  }
  return rows;
}

void EmbeddedSession::executeArray(const std::string& sql, const std::vector<std::string>& names,
                                   const std::vector<std::vector<Value>>& columns) {
  if (names.size() != columns.size()) throw Error("Array bind: one value array per bind name is needed");
  const size_t rows = columns.empty() ? 0 : columns.front().size();
  for (const auto& c : columns)
    if (c.size() != rows) throw Error("Array bind: the value arrays differ in length");
  serverCall([&] {
    if (holdTransactions_)
      asHeldStatement([&] { runExecuteArray(sql, names, columns, rows); });
    else
      runExecuteArray(sql, names, columns, rows);
  });
}

void EmbeddedSession::runExecuteArray(const std::string& sql, const std::vector<std::string>& names,
                                      const std::vector<std::vector<Value>>& columns, size_t rows) {
  requireUtf8(sql, "statement");
  std::vector<std::string> stmtNames;
  sqlite3_stmt* stmt = prepared(sql, stmtNames);
  std::vector<std::string> upperNames;
  for (const auto& n : names) upperNames.push_back(asciiUpper(n));
  // All rows or none, like one array execute on the server.
  execScript(db_.get(), "SAVEPOINT rs_array");
  try {
    Binds row(upperNames.size());
    for (size_t r = 0; r < rows; ++r) {
      // Each row is a statement of its own to SQLite, too short for the
      // progress handler and forgetting an interrupt between rows.
      if (cancel_.pending()) throw cancelledError();
      for (size_t c = 0; c < upperNames.size(); ++c) row[c] = {upperNames[c], columns[c][r]};
      ResetOnExit reset{stmt};
      bindByName(stmt, stmtNames, row);
      if (sqlite3_step(stmt) != SQLITE_DONE) throw sqliteError(db_.get());
    }
    execScript(db_.get(), "RELEASE rs_array");
  } catch (...) {
    // An interrupted write has rolled the savepoint back already; anything
    // else is undone here, and the transaction ends in every case.
    progressMayStop_ = false;
    sqlite3_exec(db_.get(), "ROLLBACK TO rs_array; RELEASE rs_array", nullptr, nullptr, nullptr);
    if (!holdTransactions_ && !sqlite3_get_autocommit(db_.get()))
      sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    progressMayStop_ = true;
    throw;
  }
}

void bindValue(sqlite3_stmt* stmt, int index, const Value& v) {
  int rc;
  if (v.isNull())
    rc = sqlite3_bind_null(stmt, index);
  else if (v.isInteger())
    rc = sqlite3_bind_int64(stmt, index, v.asInt64());
  else if (v.isFloat())
    rc = sqlite3_bind_double(stmt, index, v.asDouble());
  else if (v.isText()) {
    const std::string& s = v.asText();
    requireUtf8(s, "bound text");
    // Oracle stores an empty text as NULL.
    rc = s.empty() ? sqlite3_bind_null(stmt, index)
                   : sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  } else {
    const Blob& b = v.asBlob();
    rc = sqlite3_bind_blob(stmt, index, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) throw sqliteError(sqlite3_db_handle(stmt));
}

void bindByName(sqlite3_stmt* stmt, const std::vector<std::string>& names, const Binds& binds) {
  for (const std::string& name : names) {
    auto it = std::find_if(binds.begin(), binds.end(), [&](const auto& b) { return b.first == name; });
    if (it == binds.end()) throw DatabaseError("ORA-01008", "not all variables bound (:" + name + ")");
    int index = sqlite3_bind_parameter_index(stmt, (":" + name).c_str());
    if (index > 0) bindValue(stmt, index, it->second);
  }
}

}  // namespace rs::db::embedded
