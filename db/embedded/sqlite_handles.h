#pragma once
// RAII owners for SQLite's connection and statement handles, and the
// conversion of SQLite's errors into the server errors the module expects.
#include <sqlite3.h>

#include <memory>
#include <string>

#include "db/database_error.h"

namespace rs::db::embedded {

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The error SQLite reported on `db`, as the Oracle error a server would give
// for the same fault where there is one ("no such table" -> ORA-00942).
DatabaseError sqliteError(sqlite3* db);
DatabaseError sqliteError(int code, const std::string& message);

// Runs statements without results (schema set-up); throws on failure.
void execScript(sqlite3* db, const char* sql);

SqliteStatement prepare(sqlite3* db, const std::string& sql);

}  // namespace rs::db::embedded
