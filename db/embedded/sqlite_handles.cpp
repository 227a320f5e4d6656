#include "db/embedded/sqlite_handles.h"

#include <cerrno>
#include <cstring>

#include "db/cancel_request.h"
#include "db/embedded/database_file.h"

namespace rs::db::embedded {

DatabaseError sqliteError(int code, const std::string& message) {
  auto starts = [&](const char* prefix) { return message.rfind(prefix, 0) == 0; };
  // An error raised inside one of the server's SQL functions already carries
  // its Oracle code ("ORA-01476: divisor is equal to zero").
  if (message.size() > 11 && starts("ORA-") && message.compare(9, 2, ": ") == 0 &&
      message.find_first_not_of("0123456789", 4) == 9)
    return DatabaseError(message.substr(0, 9), message.substr(11));
  if (starts("no such table")) return DatabaseError("ORA-00942", "table or view does not exist (" + message + ")");
  // The session's guard over the server's own tables (embedded_session.cpp).
  if (starts("not authorized") || (starts("access to ") && message.find(" is prohibited") != std::string::npos))
    return DatabaseError("ORA-00942", "table or view does not exist");
  if (starts("no such column: "))
    return DatabaseError("ORA-00904", "\"" + message.substr(16) + "\": invalid identifier");
  if (starts("no such function")) return DatabaseError("ORA-00904", "invalid identifier (" + message + ")");
  if (starts("UNIQUE constraint failed")) return DatabaseError("ORA-00001", "unique constraint violated (" + message + ")");
  if (starts("NOT NULL constraint failed")) return DatabaseError("ORA-01400", "cannot insert NULL (" + message + ")");
  if (starts("FOREIGN KEY constraint failed"))
    return DatabaseError("ORA-02291", "integrity constraint violated - parent key not found");
  // Stopped by sqlite3_interrupt() or the session's progress handler.
  if ((code & 0xff) == SQLITE_INTERRUPT) return cancelledError();
  if ((code & 0xff) == SQLITE_NOTADB) return DatabaseError("", "the file is not an embedded database");
  if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
    return DatabaseError("ORA-00054", "resource busy (" + message + ")");
  return DatabaseError("ORA-00600", "embedded database: " + message);
}

DatabaseError sqliteError(sqlite3* db) {
  const int code = sqlite3_extended_errcode(db);
  // A write the system refused: say why, as Oracle names the file it could
  // not extend, rather than a bare "disk I/O error".
  if ((code & 0xff) == SQLITE_FULL || code == SQLITE_IOERR_WRITE || code == SQLITE_IOERR_FSYNC ||
      code == SQLITE_IOERR_TRUNCATE) {
    const int err = sqlite3_system_errno(db);
    const auto limit = fileSizeLimit();
    if (err == EFBIG || ((code & 0xff) == SQLITE_FULL && limit))
      return DatabaseError("ORA-01114", "IO error writing to the database file: the file-size limit of this process" +
                                            (limit ? " (" + std::to_string(*limit) + " bytes, ulimit -f)" : std::string()) +
                                            " was reached; raise it (ulimit -f unlimited) and run the statement again");
    if (err == ENOSPC || (code & 0xff) == SQLITE_FULL)
      return DatabaseError("ORA-01114", "IO error writing to the database file: the disk is full");
    return DatabaseError("ORA-01114", std::string("IO error writing to the database file: ") + std::strerror(err));
  }
  return sqliteError(code, sqlite3_errmsg(db));
}

void execScript(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string message = err ? err : "unknown error";
    sqlite3_free(err);
    throw sqliteError(sqlite3_extended_errcode(db), message);
  }
}

SqliteStatement prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
    throw sqliteError(db);
  return SqliteStatement(raw);
}

}  // namespace rs::db::embedded
