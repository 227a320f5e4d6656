#pragma once
// One session of the embedded server (internal to the embedded driver).
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "db/cancel_request.h"
#include "db/driver.h"
#include "db/embedded/session_authorizer.h"
#include "db/embedded/session_state.h"
#include "db/embedded/sqlite_handles.h"
#include "db/embedded/sql_tokenizer.h"

namespace rs::db::embedded {

class SessionSchema;

class EmbeddedSession final : public DriverSession {
 public:
  EmbeddedSession(SqliteDb db, std::string userName);
  ~EmbeddedSession() override;

  void execute(const std::string& sql, const Binds& binds) override;
  RowSet query(const std::string& sql, const Binds& binds) override;
  void executeArray(const std::string& sql, const std::vector<std::string>& names,
                    const std::vector<std::vector<Value>>& columns) override;
  uint64_t statementsSent() const override { return sent_.load(); }
  // sqlite3_interrupt() stops a running statement; the progress handler
  // stops one that the interrupt missed (SQLite forgets an interrupt that
  // arrives while no statement is active), and each call checks for a
  // request before it starts.
  void cancel() override;
  void clearCancel() override;

  const SessionState& state() const { return state_; }

  // For a client that keeps Oracle's transactions itself (the Oracle client
  // stand-in), from this call on: a statement's changes are not committed
  // with it but stay pending until commit() or rollback(), and a statement
  // that fails undoes only its own changes (one exception, SQLite's: a
  // write that a cancel request interrupts rolls back the whole pending
  // transaction, where Oracle would keep the earlier statements' changes).
  // Each is a call of its own: refused once the session is killed.
  void holdTransactions() { holdTransactions_ = true; }
  void commit();
  void rollback();
  bool transactionPending() const;
  // A query's rows and each column's declared type ("NUMBER(12,3)",
  // "VARCHAR2(40)"; empty for an expression): what the server knows of a
  // result that a client describes.
  RowSet query(const std::string& sql, const Binds& binds, std::vector<std::string>& declaredTypes);
  // A call that runs nothing: a killed session fails it as any other.
  void ping();

 private:
  // A translated statement kept prepared for reuse.
  struct Prepared {
    SqliteStatement stmt;
    std::vector<std::string> bindNames;
    std::vector<bool> dateColumns;  // see Translation
  };

  // Runs one call of the session: refused once a DBA has killed the
  // session, stopped by a cancel request, counted as a statement sent.
  template <typename Run>
  auto serverCall(Run&& run) -> decltype(run());
  void runExecute(const std::string& sql, const Binds& binds);
  // With held transactions: opens the transaction when none is, and runs
  // `run` as one statement of it (a savepoint undone when it fails).
  void asHeldStatement(const std::function<void()>& run);
  RowSet runQuery(const std::string& sql, const Binds& binds, std::vector<std::string>* declaredTypes = nullptr);
  void runExecuteArray(const std::string& sql, const std::vector<std::string>& names,
                       const std::vector<std::vector<Value>>& columns, size_t rows);
  // Throws ORA-00028 on the first call after a kill, ORA-01012 on every
  // later one (or the kill's other answer). Reads the kill generation
  // again only when another connection has written the file since the
  // last look.
  void checkNotKilled();
  // A setting of the server's own table; 0 when it is not set.
  int64_t serverSetting(const char* name);
  int64_t killGeneration();
  // PRAGMA data_version: changes when another connection commits.
  int64_t dataVersion();
  static int onProgress(void* session);

  sqlite3_stmt* prepared(const std::string& sql, std::vector<std::string>& bindNames,
                         std::vector<bool>* dateColumns = nullptr);
  void runSetRole(const std::string& sql, const std::vector<Token>& significant);
  void runBlock(const std::string& sql, const std::vector<Token>& significant, const Binds& binds);
  void callProcedure(const std::string& sql, const Token& nameStart, const std::string& name,
                     const std::vector<Value>& args);
  // Records a server call in the session's audit trail (temp table
  // RS_SESSION_AUDIT: SEQ, ACTION), as an Oracle audit would; passwords are
  // never recorded. When the environment variable RS_EMBEDDED_AUDIT_FILE
  // names a file, each record is also appended to it as a line
  // "<user> <action>" (as Oracle's audit trail to operating-system files),
  // so that a process other than the session's can read what the session
  // did.
  void audit(const std::string& action);
  void loadServerClock();
  // Copies the companies the user may see into the session's table of
  // them (session_authorizer.h), at connect and whenever another
  // connection has written the database.
  void loadPermittedCompanies();
  // The error of a statement that failed to prepare: a refusal of the
  // authorizer as the Oracle error that tells it.
  DatabaseError prepareError();

  // Set while the server itself reads its tables (the role's verifier).
  struct ServerAccess : SessionAuthorizer::ServerAccess {
    explicit ServerAccess(EmbeddedSession& s) : SessionAuthorizer::ServerAccess(s.authorizer_) {}
  };

  SqliteDb db_;
  // The column types the dialect asks for, read from the database and kept
  // until its schema changes.
  std::unique_ptr<SessionSchema> schema_;
  SessionState state_;
  std::atomic<uint64_t> sent_{0};
  SessionAuthorizer authorizer_;
  CancelRequest cancel_;
  // Off while a failed statement's changes are rolled back, which no
  // request may stop.
  bool progressMayStop_ = true;
  bool holdTransactions_ = false;
  // The kill generation seen at connect, and the file's data version when
  // it was last read.
  enum class Liveness { Alive, LoggedOff };
  Liveness liveness_ = Liveness::Alive;
  // What every call of a logged-off session fails with.
  std::string loggedOffCode_ = "ORA-01012";
  std::string loggedOffText_ = "not logged on";
  int64_t killGenerationAtConnect_ = 0;
  int64_t dataVersionSeen_ = 0;
  SqliteStatement dataVersion_;
  // Most recently used first; small, since the module sends few distinct texts.
  std::list<std::pair<std::string, Prepared>> cache_;
};

// Binds `binds` to the parameters of `stmt` by name; a parameter with no value
// fails with ORA-01008.
void bindByName(sqlite3_stmt* stmt, const std::vector<std::string>& names, const Binds& binds);
void bindValue(sqlite3_stmt* stmt, int index, const Value& v);

}  // namespace rs::db::embedded
