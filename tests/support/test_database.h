#pragma once
// An embedded ERP database in a temporary folder, made the way a DBA would
// with the database tool's administration API: one user who may see
// company 1, the role VORNA_USER with its password, company 1 with a small
// BMP logo and company 2 without one.
#include <memory>
#include <string>

#include "base/bitmap.h"
#include "db/connection.h"
#include "db/embedded/embedded_database.h"
#include "support/temp_dir.h"

namespace rs::test {

// Fixture credentials: obviously test values, not secrets.
inline constexpr const char* kTestUser = "rastreio";
inline constexpr const char* kTestPassword = "senha-de-teste";
inline constexpr const char* kTestRolePassword = "ROLE4TESTS2026";
// Fixture databases derive their password verifiers with few PBKDF2
// iterations, asked for openly: every test logs on afresh, and the
// production count would spend a quarter of a second on each logon.
inline constexpr uint32_t kTestPasswordIterations = 1000;

// The logo stored for company 1: 4 x 2 pixels, red to blue.
Bitmap testLogo();

// Enables the ERP role on `connection` with the fixture's role password, as
// the module does after logging on (opening the connection if need be).
void enableTestRole(db::Connection& connection);

class TestDatabase {
 public:
  TestDatabase();
  const std::string& path() const { return path_; }
  std::string connectIdentifier() const { return "embedded:" + path_; }
  db::embedded::EmbeddedAdmin& admin() { return admin_; }
  // A connection with the fixture's credentials (not opened).
  std::unique_ptr<db::Connection> connection(const std::string& name = "test") const;
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::string path_;
  db::embedded::EmbeddedAdmin admin_;
};

}  // namespace rs::test
