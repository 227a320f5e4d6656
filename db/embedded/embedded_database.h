#pragma once
// Creating and administering an embedded ERP database file: what a DBA does
// on the server (users, the role, companies, permissions, the server clock).
// Used by the database tool and by test fixtures; the module itself only
// connects through the driver.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "db/embedded/password_verifier.h"
#include "db/embedded/sqlite_handles.h"

namespace rs::db::embedded {

// Three years either way: enough to replay any season's data, and far from
// the dates the calendar code cannot represent.
inline constexpr double kMaxServerClockOffsetDays = 3 * 365 + 1;

// The earliest and the latest moment the server clock may be fixed at: the
// report reads dates a few days either side of the server's today and
// prints four-digit years, so the clock keeps a margin from both ends of
// the calendar (0001-01-01..9999-12-31).
inline constexpr DateParts kEarliestServerClock{1900, 1, 1, 0, 0, 0, 0};
inline constexpr DateParts kLatestServerClock{9998, 12, 31, 23, 59, 59, 0};

// A user name as Oracle takes it unquoted: a letter, then letters, digits,
// '_', '$' or '#', at most 128 characters (ASCII).
bool isValidUserName(std::string_view name);

struct NewDatabase {
  std::string path;
  std::string userName;
  std::string password;
  std::string rolePassword;  // the password of the role VORNA_USER
  // PBKDF2 iterations of the password verifiers (password_verifier.h). Only
  // test fixtures, whose every test logs on afresh, ask for fewer.
  uint32_t passwordIterations = kDefaultPasswordIterations;
};

struct Company {
  double code = 0;
  std::string name;
  std::string city;
  std::string state;  // UF, two letters
  std::string sif;    // inspection number
  std::optional<std::vector<uint8_t>> logo;
};

// How the calls of a session killed by killSessions() fail: as a session
// the server killed, or as one whose connection to the server broke (the
// answers a real server's clients often get instead).
enum class LostSessionAnswer {
  Killed,         // ORA-00028, then ORA-01012 "not logged on"
  EndOfFile,      // ORA-03113 "end-of-file on communication channel", then ORA-03114
  LostContact,    // ORA-03135 "connection lost contact", then ORA-03114
  NotConnected,   // ORA-03114 "not connected to ORACLE" every time
};

class EmbeddedAdmin {
 public:
  // Creates a new database file with the server objects and the ERP schema;
  // fails when the file exists, or with a user name or role password
  // outside the rules above. The user gets the role VORNA_USER.
  static EmbeddedAdmin create(const NewDatabase& request);
  // Opens an existing embedded database file for administration. New
  // passwords get `passwordIterations`.
  static EmbeddedAdmin open(const std::string& path, uint32_t passwordIterations = kDefaultPasswordIterations);

  void addUser(const std::string& userName, const std::string& password);
  void setRolePassword(const std::string& rolePassword);
  void addCompany(const Company& company);
  void setLogo(double companyCode, const std::optional<std::vector<uint8_t>>& logo);
  // Lets `userName` see the company in VORNA.EMPRESAS_PERMITIDAS.
  void permitCompany(const std::string& userName, double companyCode);
  // The server clock: fixed at a moment between kEarliestServerClock and
  // kLatestServerClock, or the local clock plus an offset of at most
  // kMaxServerClockOffsetDays either way (Error beyond).
  void setServerClock(std::optional<TDateTime> fixed, double offsetDays);
  // Kills every session open on the database at this moment, as a DBA's
  // ALTER SYSTEM KILL SESSION: a killed session's next call fails with
  // ORA-00028, every later one with ORA-01012 (or as `answer` says), until
  // the client connects again. Sessions opened afterwards are not affected.
  void killSessions(LostSessionAnswer answer = LostSessionAnswer::Killed);

  sqlite3* handle() const { return db_.get(); }

 private:
  EmbeddedAdmin(SqliteDb db, uint32_t passwordIterations) : db_(std::move(db)), iterations_(passwordIterations) {}
  SqliteDb db_;
  uint32_t iterations_;
};

// The setting (RS_SYS_SETTINGS) counting the kills: a session is killed
// when it differs from the value the session saw at connect.
inline constexpr const char* kKillGenerationSetting = "SESSION_KILL_GENERATION";
// The setting holding the LostSessionAnswer of the last kill.
inline constexpr const char* kKillAnswerSetting = "SESSION_KILL_ANSWER";

// Marks files as embedded ERP databases; checked when a session opens.
inline constexpr const char* kDatabaseFormat = "rastreabilidade-embedded-erp";
// Version 2: password verifiers are PBKDF2 (version 1 had one SHA-256).
inline constexpr int kDatabaseVersion = 2;

// Creates the ERP tables the module reads (schemas VORNA_PCP, VORNA_PEC,
// VORNA_VEN, VORNA_FIS, VORNA_MAT) in a new database.
void createErpSchema(sqlite3* db);

}  // namespace rs::db::embedded
