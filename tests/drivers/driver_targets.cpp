#include "drivers/driver_targets.h"

#include <cstdlib>

#include "db/database_error.h"
#include "db/embedded/sqlite_handles.h"
#include "db/query.h"
#include "support/oci_standin.h"
#include "support/test_database.h"

namespace rs::test {

namespace {

// The driver test table as the Oracle scripts create it, in the embedded
// database's flat naming.
constexpr const char* kTesteDriverTable = R"sql(
CREATE TABLE VORNA__TESTE_DRIVER (
  ID NUMBER(9) NOT NULL PRIMARY KEY,
  B  NUMBER(2),
  S  NUMBER(4),
  I  NUMBER(8),
  L  NUMBER(12),
  D  NUMBER(12,3),
  N  NUMBER,
  DT DATE,
  T  VARCHAR2(40),
  C  CHAR(2),
  BL BLOB);
)sql";

class EmbeddedTarget : public DriverTarget {
 public:
  EmbeddedTarget() { db::embedded::execScript(db_.admin().handle(), kTesteDriverTable); }
  std::unique_ptr<db::Connection> connection(const std::string& name) const override { return db_.connection(name); }
  std::string rolePassword() const override { return kTestRolePassword; }
  std::string password() const override { return kTestPassword; }
  bool killSession(db::Connection&, std::string&) const override {
    // Goes through the admin side of the database, so the victim connection is not consulted and
    // no reason is ever reported.
    db_.admin().killSessions();
    return true;
  }

 protected:
  // Mutable so that the const methods above can use it as a non-const object.
  mutable TestDatabase db_;
};

// The same database reached through the Oracle driver: the client stand-in
// serves it under a connect identifier.
class StandInOracleTarget final : public EmbeddedTarget {
 public:
  StandInOracleTarget() { useOciStandIn(kStandInIdentifier, db_.path()); }
  std::unique_ptr<db::Connection> connection(const std::string& name) const override {
    auto c = db_.connection(name);
    c->setDatabase(kStandInIdentifier);
    return c;
  }

 private:
  static constexpr const char* kStandInIdentifier = "//standin.test:1521/ERP";
};

class OracleTarget final : public DriverTarget {
 public:
  OracleTarget(std::string database, std::string user, std::string password, std::string rolePassword)
      : database_(std::move(database)),
        user_(std::move(user)),
        password_(std::move(password)),
        rolePassword_(std::move(rolePassword)) {}
  std::unique_ptr<db::Connection> connection(const std::string& name) const override {
    auto c = std::make_unique<db::Connection>(name);
    c->setDatabase(database_);
    c->setUserName(user_);
    c->setPassword(password_);
    return c;
  }
  std::string rolePassword() const override { return rolePassword_; }
  std::string password() const override { return password_; }
  bool killSession(db::Connection& victim, std::string& whyNot) const override {
    try {
      db::Query who(victim);
      // Asked through the victim itself, because only its own session can report its SID this way.
      // SID 42 with serial 1077 gives '42,1077' in the statement below.
      who.setSql({"SELECT SID, SERIAL# SERIAL FROM V$SESSION WHERE SID = SYS_CONTEXT('USERENV', 'SID')"});
      who.open();
      const std::string session = std::to_string(who.fieldByName("SID").asInteger()) + "," +
                                  std::to_string(who.fieldByName("SERIAL").asInteger());
      // A second session of the same test user, since Oracle refuses to let a session kill itself.
      auto dba = connection("kill");
      db::Query kill(*dba);
      kill.setSql({"ALTER SYSTEM KILL SESSION '" + session + "' IMMEDIATE"});
      kill.execSQL();
      return true;
    } catch (const db::DatabaseError& e) {
      whyNot = std::string("the test user cannot kill a session (grant it ALTER SYSTEM and SELECT on V_$SESSION): ") +
               e.what();
      return false;
    }
  }

 private:
  std::string database_, user_, password_, rolePassword_;
};

// An unset variable and an empty one both come back as an empty string.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

std::unique_ptr<session::TGlobal_Library> DriverTarget::library() const {
  const std::string role = rolePassword();
  // The lambda holds its own copy of the password, so the module may outlive this target.
  auto lib = std::make_unique<session::TGlobal_Library>([role] { return role; });
  // Never opened: it only carries the database and user name, and is dropped on return.
  std::unique_ptr<db::Connection> c = connection("OracleConnection");
  lib->DBXConnection.setDatabase(c->database());
  lib->DBXConnection.setUserName(c->userName());
  lib->DBXConnection.setPassword(password());
  lib->DBXConnection.setParam("DEFAULT COMPANY", "1");
  return lib;
}

std::unique_ptr<DriverTarget> makeTarget(const std::string& name, std::string& whyNot) {
  if (name == "embedded") return std::make_unique<EmbeddedTarget>();
  if (name != "oracle") {
    whyNot = "no driver target '" + name + "'";
    return nullptr;
  }
  const std::string target = env(kOracleTargetVariable);
  const size_t semicolon = target.find(';');
  // Without a real server the driver runs against the client stand-in.
  if (target.empty()) return std::make_unique<StandInOracleTarget>();
  // Both sides of the first semicolon must be non-empty. "ERP;TESTE" splits at 3 into "ERP" and
  // "TESTE"; "ERP;" is refused because 3 + 1 equals its size.
  if (semicolon == std::string::npos || semicolon == 0 || semicolon + 1 == target.size()) {
    whyNot = std::string(kOracleTargetVariable) + " must be <connect identifier>;<user> (see sql/oracle/README.md)";
    return nullptr;
  }
  const std::string password = env(kOraclePasswordVariable);
  const std::string role = env("RASTREABILIDADE_ROLE_PASSWORD");
  if (password.empty() || role.empty()) {
    whyNot = std::string(kOracleTargetVariable) + " is set, but " + kOraclePasswordVariable +
             " or RASTREABILIDADE_ROLE_PASSWORD is not";
    return nullptr;
  }
  return std::make_unique<OracleTarget>(target.substr(0, semicolon), target.substr(semicolon + 1), password, role);
}

}  // namespace rs::test
