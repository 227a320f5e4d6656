#include "db/embedded/embedded_driver.h"

#include <filesystem>

#include "base/path_text.h"
#include "base/text_encoding.h"
#include "db/embedded/database_file.h"
#include "db/embedded/embedded_session.h"
#include "db/embedded/password_verifier.h"

namespace rs::db::embedded {

namespace {

// An unknown user costs what a wrong password costs: the password is
// derived against a verifier of the file (with its iteration count) under
// a salt no account has, so the time of a refusal does not tell whether
// the user exists.
void deriveForNobody(sqlite3* db, const std::string& password) {
  SqliteStatement s = prepare(db, "SELECT VERIFIER FROM RS_SYS_USERS ORDER BY USER_NAME LIMIT 1");
  if (sqlite3_step(s.get()) != SQLITE_ROW) return;
  const auto* verifier = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
  static constexpr std::string_view kNobodysSalt = "00000000000000000000000000000000";
  (void)verifierMatches(kNobodysSalt, verifier ? verifier : "", password);
}

void checkLogon(sqlite3* db, const std::string& user, const std::string& password) {
  const DatabaseError denied("ORA-01017", "invalid username/password; logon denied");
  if (user.empty() || password.empty()) throw denied;
  SqliteStatement s = prepare(db, "SELECT SALT, VERIFIER FROM RS_SYS_USERS WHERE USER_NAME = ?1");
  sqlite3_bind_text(s.get(), 1, user.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(s.get()) != SQLITE_ROW) {
    deriveForNobody(db, password);
    throw denied;
  }
  const std::string salt = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
  const std::string verifier = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
  if (!verifierMatches(salt, verifier, password)) throw denied;
}

}  // namespace

std::unique_ptr<DriverSession> openSession(const ConnectParams& params) { return openServerSession(params); }

std::unique_ptr<EmbeddedSession> openServerSession(const ConnectParams& params) {
  const std::string& path = params.database;
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(utf8ToPath(path), ec))
    throw DatabaseError("ORA-12154", "TNS:could not resolve the connect identifier specified (no database file '" +
                                         path + "')");
  SqliteDb db = openErpDatabase(path);
  // Oracle folds an unquoted user name to upper case; so do we.
  const std::string user = asciiUpper(params.userName);
  checkLogon(db.get(), user, params.password);
  return std::make_unique<EmbeddedSession>(std::move(db), user);
}

}  // namespace rs::db::embedded
