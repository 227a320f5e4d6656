#pragma once
// The security boundary of a user session on the embedded server: SQLite's
// authorizer, consulted for every table, column and function a statement
// touches when it is prepared, whatever text the dialect produced. It
// allows only
//   - the ERP schemas' tables and views (main database, names
//     <SCHEMA>__<OBJECT> of a known schema), the server's own excepted;
//   - the session's private objects: the filter-list table (read and
//     write), DUAL, the session audit and the permitted companies (read);
//   - the functions the dialect emits (the server's and a few built-ins);
//   - SELECT, savepoints and transactions.
// Everything else is refused: PRAGMA, ATTACH, DETACH, DDL, virtual tables
// (table-valued pragmas, json_each, dbstat, ...), sqlite_* tables,
// load_extension and any other function. The dialect's name checks stay in
// front of it for Oracle's messages; this makes a name they miss harmless.
#include <sqlite3.h>

#include <string_view>

namespace rs::db::embedded {

class SessionAuthorizer {
 public:
  // What the weightiest refusal since clearRefusal() was about, for the Oracle
  // error that reports it. SQLite reports some refusals as SQLITE_AUTH,
  // others (a function) as SQLITE_ERROR: this tells them all.
  // In order of weight.
  enum class Refusal { None, Table, Function, Operation };

  // Installs the authorizer on `db`; it must outlive the connection's use.
  void install(sqlite3* db);

  // While one lives, the server itself reads and writes its objects
  // (verifiers, settings, the audit trail): the authorizer allows all.
  class ServerAccess {
   public:
    explicit ServerAccess(SessionAuthorizer& a) : authorizer_(a), previous_(a.serverAccess_) {
      authorizer_.serverAccess_ = true;
    }
    ~ServerAccess() { authorizer_.serverAccess_ = previous_; }
    ServerAccess(const ServerAccess&) = delete;
    ServerAccess& operator=(const ServerAccess&) = delete;

   private:
    SessionAuthorizer& authorizer_;
    bool previous_;
  };

  Refusal lastRefusal() const { return lastRefusal_; }
  void clearRefusal() { lastRefusal_ = Refusal::None; }

  // The decision for one request, as SQLite asks it (action code and its
  // four texts, any of which may be null).
  static Refusal decide(int action, const char* a, const char* b, const char* database, const char* view);

 private:
  static int callback(void* self, int action, const char* a, const char* b, const char* database,
                      const char* view);
  bool serverAccess_ = false;
  Refusal lastRefusal_ = Refusal::None;
};

// Functions a user statement may call, by name in any case.
bool isSessionFunction(std::string_view name);

// The session-private table listing the companies the user may see; it
// stands in front of the main database's view of the same name.
inline constexpr const char* kPermittedCompaniesTable = "VORNA__EMPRESAS_PERMITIDAS";

}  // namespace rs::db::embedded
