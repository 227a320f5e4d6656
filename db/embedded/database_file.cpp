#include "db/embedded/database_file.h"

#include <optional>

#include "base/path_text.h"

#include "db/embedded/embedded_database.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

namespace rs::db::embedded {

namespace {

// A lock held by another process at open time is not waited out for long:
// the checkpoint or recovery of another session takes milliseconds.
constexpr int kOpenBusyTimeoutMs = 2000;
constexpr int kSessionBusyTimeoutMs = 10000;

[[noreturn]] void unusable(const std::string& reason) {
  throw DatabaseError("ORA-12154", "TNS:could not resolve the connect identifier specified (" + reason + ")");
}

void checkFormat(sqlite3* db, const std::string& path) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT FORMAT, VERSION FROM RS_SYS_INFO", -1, &raw, nullptr) != SQLITE_OK) {
    const int code = sqlite3_extended_errcode(db);
    // A readable database without the server's tables belongs to something else.
    if (code == SQLITE_ERROR)
      unusable("'" + path + "' is a database, but not an embedded ERP database: check the file name, "
               "or make one with rastreabilidade-db create");
    unusable(unusableFileReason(path, code));
  }
  SqliteStatement s(raw);
  const int rc = sqlite3_step(s.get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) unusable(unusableFileReason(path, sqlite3_extended_errcode(db)));
  const auto* format = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)) : nullptr;
  if (!format || std::string(format) != kDatabaseFormat)
    unusable("'" + path + "' is a database, but not an embedded ERP database: check the file name, "
             "or make one with rastreabilidade-db create");
  const int version = sqlite3_column_int(s.get(), 1);
  if (version != kDatabaseVersion)
    unusable("'" + path + "' is an embedded ERP database of format version " + std::to_string(version) +
             "; this program reads version " + std::to_string(kDatabaseVersion) +
             (version < kDatabaseVersion ? " (older versions stored passwords in a form no longer accepted)" : "") +
             ": make it anew with this program's rastreabilidade-db create and load its data again");
}

}  // namespace

std::optional<unsigned long long> fileSizeLimit() {
#if !defined(_WIN32)
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return limit.rlim_cur;
#endif
  return std::nullopt;
}

std::string unusableFileReason(const std::string& path, int extendedCode) {
  const std::string file = "'" + path + "'";
  const int primary = extendedCode & 0xff;
  if (primary == SQLITE_FULL || primary == SQLITE_IOERR) {
    // A write refused by the file-size limit fails as an I/O error or a full disk.
    if (auto limit = fileSizeLimit())
      return "the file-size limit of this process (" + std::to_string(*limit) +
             " bytes, ulimit -f) stops the database from writing beside " + file +
             ": raise the limit (ulimit -f unlimited) and try again";
  }
  switch (primary) {
    case SQLITE_NOTADB:
      return file + " is not a database file (or it is damaged): check the file name, restore the file from a "
                    "backup, or make a new one with rastreabilidade-db create";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return file + " is locked by another process: wait for it to finish, or close the program that holds the "
                    "database, and try again";
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return file + " cannot be opened for writing: the file or its folder is read-only (the database keeps its "
                    "-wal and -shm files beside it): give write access to both, or copy the file to a writable "
                    "folder";
    case SQLITE_FULL:
      return "no room to write beside " + file + ": the disk is full or the file-size limit is reached; free disk "
                                                 "space or raise the limit (ulimit -f)";
    case SQLITE_IOERR:
      return file + " could not be read or written (I/O error " + std::to_string(extendedCode) +
             "): check the disk, or a file-size limit (ulimit -f), and try again";
    case SQLITE_CORRUPT:
      return file + " is damaged: restore it from a backup, or make a new one with rastreabilidade-db create";
    default:
      return file + " cannot be used (" + sqlite3_errstr(extendedCode) + ")";
  }
}

std::string sqliteFileName(const std::string& path) {
  const std::filesystem::path file = utf8ToPath(path);
  if (file.has_root_name() || file.has_root_directory()) return path;
  return "./" + path;
}

SqliteDb openErpDatabase(const std::string& path) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(sqliteFileName(path).c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  SqliteDb db(raw);
  if (rc != SQLITE_OK) unusable(unusableFileReason(path, raw ? sqlite3_extended_errcode(raw) : rc));
  sqlite3_busy_timeout(raw, kOpenBusyTimeoutMs);
  checkFormat(raw, path);
  sqlite3_busy_timeout(raw, kSessionBusyTimeoutMs);
  return db;
}

}  // namespace rs::db::embedded
