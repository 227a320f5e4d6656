#pragma once
// Opening an embedded ERP database file, for a session or for
// administration, and telling apart why a file cannot be used: not a
// database, a database of something else, another format version, locked by
// another process, a read-only file or folder, a full disk or file-size
// limit, an I/O error. Each failure says what the user can do about it.
#include <optional>
#include <string>

#include "db/embedded/sqlite_handles.h"

namespace rs::db::embedded {

// The name to hand SQLite for the database file `path`. A database name is
// always a file path, never one of SQLite's URIs ("file:x.db?mode=memory")
// or special names (":memory:", "" for a temporary database): a relative
// path is given as "./path", which SQLite reads as that file whatever its
// build's URI default (Debian's library turns URI names on). Every open of
// a database file goes through this, together with flags that leave out
// SQLITE_OPEN_URI, so SQLite opens the file the tools check their outputs
// against.
std::string sqliteFileName(const std::string& path);

// Opens `path` (which must exist) read-write and checks that it is an
// embedded ERP database of this program's format version. Throws
// DatabaseError ORA-12154 with the reason and the remedy.
SqliteDb openErpDatabase(const std::string& path);

// The reason SQLite's `extendedCode` gives for not being able to use the
// file `path`, with what the user can do.
std::string unusableFileReason(const std::string& path, int extendedCode);

// The process's file-size limit in bytes (ulimit -f), when it has one.
std::optional<unsigned long long> fileSizeLimit();

}  // namespace rs::db::embedded
