#include "db/embedded/embedded_database.h"

#include <algorithm>
#include <filesystem>

#include "base/path_text.h"
#include "base/text_encoding.h"
#include "db/embedded/database_file.h"
#include "db/embedded/password_verifier.h"
#include "db/oracle_names.h"

namespace rs::db::embedded {

namespace {

// The server's own objects: accounts, the role, settings, and the company
// permissions behind VORNA.EMPRESAS_PERMITIDAS.
constexpr const char* kSystemSchema = R"sql(
CREATE TABLE RS_SYS_INFO (FORMAT TEXT NOT NULL, VERSION INTEGER NOT NULL);
CREATE TABLE RS_SYS_USERS (USER_NAME TEXT PRIMARY KEY, SALT TEXT NOT NULL, VERIFIER TEXT NOT NULL);
CREATE TABLE RS_SYS_ROLES (ROLE_NAME TEXT PRIMARY KEY, SALT TEXT NOT NULL, VERIFIER TEXT NOT NULL);
CREATE TABLE RS_SYS_SETTINGS (NAME TEXT PRIMARY KEY, VALUE);
CREATE TABLE VORNA__EMPRESAS_USUARIOS (
  USUARIO        VARCHAR2(30) NOT NULL,
  CODIGO_EMPRESA NUMBER(4)    NOT NULL,
  PRIMARY KEY (USUARIO, CODIGO_EMPRESA));
CREATE VIEW VORNA__EMPRESAS_PERMITIDAS AS
  SELECT CODIGO_EMPRESA FROM VORNA__EMPRESAS_USUARIOS WHERE USUARIO = RS_USER();
)sql";

SqliteDb openFile(const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(sqliteFileName(path).c_str(), &raw, flags, nullptr);
  SqliteDb db(raw);
  if (rc != SQLITE_OK) throw sqliteError(rc, raw ? sqlite3_errmsg(raw) : "cannot open the database file");
  sqlite3_busy_timeout(raw, 10000);
  return db;
}

void step(sqlite3_stmt* s) {
  if (sqlite3_step(s) != SQLITE_DONE) throw sqliteError(sqlite3_db_handle(s));
}

void bindText(sqlite3_stmt* s, int i, const std::string& v) {
  if (v.empty())
    sqlite3_bind_null(s, i);
  else
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// The view's RS_USER() only exists on a server session; administration
// connections get a stand-in so that the schema can be read.
void noUser(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

void requireValidUserName(const std::string& userName) {
  if (!isValidUserName(userName))
    throw Error("A user name must start with a letter and hold only letters, digits, '_', '$' or '#' "
                "(at most 128 characters)");
}

}  // namespace

bool isValidUserName(std::string_view name) {
  if (name.empty() || name.size() > 128 || !isAsciiLetter(name.front())) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '_' || c == '$' || c == '#';
  });
}

EmbeddedAdmin EmbeddedAdmin::create(const NewDatabase& request) {
  if (request.userName.empty()) throw Error("A user name is needed to create the database");
  requireValidUserName(request.userName);
  if (!isValidRolePassword(request.rolePassword))
    throw Error(std::string("The role password must ") + kRolePasswordRule + ": SET ROLE takes no other unquoted");
  if (request.password.empty()) throw Error("The user needs a password: nobody could log on without one");
  if (request.rolePassword.empty()) throw Error("The role needs a password");
  if (request.passwordIterations == 0 || request.passwordIterations > kMaxPasswordIterations)
    throw Error("The password iteration count must lie between 1 and " + std::to_string(kMaxPasswordIterations));
  if (std::filesystem::exists(utf8ToPath(request.path)))
    throw Error("'" + request.path + "' exists already; choose a new file");
  SqliteDb db = openFile(request.path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  sqlite3_create_function_v2(db.get(), "RS_USER", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, noUser, nullptr,
                             nullptr, nullptr);
  EmbeddedAdmin admin(std::move(db), request.passwordIterations);
  // Readers and the writer of a session do not block each other.
  execScript(admin.handle(), "PRAGMA journal_mode = WAL");
  execScript(admin.handle(), "BEGIN");
  try {
    execScript(admin.handle(), kSystemSchema);
    SqliteStatement info = prepare(admin.handle(), "INSERT INTO RS_SYS_INFO VALUES (?1, ?2)");
    sqlite3_bind_text(info.get(), 1, kDatabaseFormat, -1, SQLITE_STATIC);
    sqlite3_bind_int(info.get(), 2, kDatabaseVersion);
    step(info.get());
    createErpSchema(admin.handle());
    admin.addUser(request.userName, request.password);
    admin.setRolePassword(request.rolePassword);
    execScript(admin.handle(), "COMMIT");
  } catch (...) {
    sqlite3_exec(admin.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return admin;
}

EmbeddedAdmin EmbeddedAdmin::open(const std::string& path, uint32_t passwordIterations) {
  if (!std::filesystem::exists(utf8ToPath(path)))
    throw Error("The database file '" + path + "' does not exist");
  SqliteDb db = openErpDatabase(path);
  sqlite3_create_function_v2(db.get(), "RS_USER", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, noUser, nullptr,
                             nullptr, nullptr);
  return EmbeddedAdmin(std::move(db), passwordIterations);
}

void EmbeddedAdmin::addUser(const std::string& userName, const std::string& password) {
  requireValidUserName(userName);
  if (password.empty()) throw Error("The user needs a password: nobody could log on without one");
  PasswordVerifier v = makeVerifier(password, iterations_);
  SqliteStatement s = prepare(db_.get(), "INSERT OR REPLACE INTO RS_SYS_USERS VALUES (?1, ?2, ?3)");
  bindText(s.get(), 1, asciiUpper(userName));
  bindText(s.get(), 2, v.salt);
  bindText(s.get(), 3, v.verifier);
  step(s.get());
}

void EmbeddedAdmin::setRolePassword(const std::string& rolePassword) {
  if (rolePassword.empty()) throw Error("The role needs a password");
  if (!isValidRolePassword(rolePassword))
    throw Error(std::string("The role password must ") + kRolePasswordRule + ": SET ROLE takes no other unquoted");
  PasswordVerifier v = makeVerifier(rolePassword, iterations_);
  SqliteStatement s = prepare(db_.get(), "INSERT OR REPLACE INTO RS_SYS_ROLES VALUES ('VORNA_USER', ?1, ?2)");
  bindText(s.get(), 1, v.salt);
  bindText(s.get(), 2, v.verifier);
  step(s.get());
}

void EmbeddedAdmin::addCompany(const Company& c) {
  SqliteStatement s = prepare(db_.get(),
                              "INSERT INTO VORNA_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CIDADE, UF, SIF) "
                              "VALUES (?1, ?2, ?3, ?4, ?5)");
  sqlite3_bind_double(s.get(), 1, c.code);
  bindText(s.get(), 2, c.name);
  bindText(s.get(), 3, c.city);
  bindText(s.get(), 4, c.state);
  bindText(s.get(), 5, c.sif);
  step(s.get());
  setLogo(c.code, c.logo);
}

void EmbeddedAdmin::setLogo(double companyCode, const std::optional<std::vector<uint8_t>>& logo) {
  SqliteStatement s = prepare(db_.get(), "UPDATE VORNA_FIS__EMPRESA SET LOGOTIPO = ?1 WHERE CODIGO_EMPRESA = ?2");
  if (logo)
    sqlite3_bind_blob(s.get(), 1, logo->data(), static_cast<int>(logo->size()), SQLITE_TRANSIENT);
  else
    sqlite3_bind_null(s.get(), 1);
  sqlite3_bind_double(s.get(), 2, companyCode);
  step(s.get());
}

void EmbeddedAdmin::permitCompany(const std::string& userName, double companyCode) {
  SqliteStatement s = prepare(db_.get(), "INSERT OR IGNORE INTO VORNA__EMPRESAS_USUARIOS VALUES (?1, ?2)");
  bindText(s.get(), 1, asciiUpper(userName));
  sqlite3_bind_double(s.get(), 2, companyCode);
  step(s.get());
}

void EmbeddedAdmin::setServerClock(std::optional<TDateTime> fixed, double offsetDays) {
  if (!(offsetDays >= -kMaxServerClockOffsetDays && offsetDays <= kMaxServerClockOffsetDays))
    throw Error("The server clock's offset must lie within " + std::to_string(static_cast<int>(kMaxServerClockOffsetDays)) +
                " days (three years) either way");
  if (fixed && !(fixed->days() >= TDateTime::fromParts(kEarliestServerClock).days() &&
                 fixed->days() <= TDateTime::fromParts(kLatestServerClock).days()))
    throw Error("The server clock must lie between 1900-01-01 and 9998-12-31 23:59:59: the report's dates "
                "cannot hold a moment outside");
  SqliteStatement s = prepare(db_.get(), "INSERT OR REPLACE INTO RS_SYS_SETTINGS VALUES (?1, ?2)");
  sqlite3_bind_text(s.get(), 1, "SERVER_CLOCK_FIXED", -1, SQLITE_STATIC);
  if (fixed)
    sqlite3_bind_double(s.get(), 2, fixed->days());
  else
    sqlite3_bind_null(s.get(), 2);
  step(s.get());
  sqlite3_reset(s.get());
  sqlite3_bind_text(s.get(), 1, "SERVER_CLOCK_OFFSET_DAYS", -1, SQLITE_STATIC);
  sqlite3_bind_double(s.get(), 2, offsetDays);
  step(s.get());
}

void EmbeddedAdmin::killSessions(LostSessionAnswer answer) {
  // The answer first: a session that sees the new generation reads it.
  SqliteStatement a = prepare(db_.get(), "INSERT OR REPLACE INTO RS_SYS_SETTINGS VALUES (?1, ?2)");
  sqlite3_bind_text(a.get(), 1, kKillAnswerSetting, -1, SQLITE_STATIC);
  sqlite3_bind_int(a.get(), 2, static_cast<int>(answer));
  step(a.get());
  SqliteStatement s = prepare(db_.get(),
                              "INSERT INTO RS_SYS_SETTINGS VALUES (?1, 1) "
                              "ON CONFLICT (NAME) DO UPDATE SET VALUE = COALESCE(VALUE, 0) + 1");
  sqlite3_bind_text(s.get(), 1, kKillGenerationSetting, -1, SQLITE_STATIC);
  step(s.get());
}

}  // namespace rs::db::embedded
