#pragma once
// The databases the driver suite runs against. "embedded" is always there: a
// fresh embedded ERP database per test. "oracle" is the Oracle driver: through
// the client stand-in (tests/oci_standin) over a fresh embedded database, or,
// when the environment names a test schema made with sql/oracle/install.sql,
// against that server:
//
//   RASTREABILIDADE_TEST_ORACLE=<connect identifier>;<user name>
//   RASTREABILIDADE_TEST_ORACLE_PASSWORD=<that user's password>
//   RASTREABILIDADE_ROLE_PASSWORD=<the password of the role VORNA_USER>
//
// Both hold the same server-side objects and test data: company 1 with the
// test logo, company 2 without one, the user allowed to see company 1, and
// the table VORNA.TESTE_DRIVER with one column of every kind.
#include <memory>
#include <string>

#include "db/connection.h"
#include "session/global_library.h"

namespace rs::test {

inline constexpr const char* kOracleTargetVariable = "RASTREABILIDADE_TEST_ORACLE";
inline constexpr const char* kOraclePasswordVariable = "RASTREABILIDADE_TEST_ORACLE_PASSWORD";

class DriverTarget {
 public:
  virtual ~DriverTarget() = default;
  // Connection parameters of the target's test user (not opened).
  virtual std::unique_ptr<db::Connection> connection(const std::string& name = "test") const = 0;
  virtual std::string rolePassword() const = 0;
  virtual std::string password() const = 0;
  // Kills the server session `victim` has open, as a DBA would; false, with
  // the reason in `whyNot`, when the target cannot (on Oracle the test user
  // needs ALTER SYSTEM and SELECT on V_$SESSION for it).
  virtual bool killSession(db::Connection& victim, std::string& whyNot) const = 0;

  // A session data module on the target with "DEFAULT COMPANY" 1: opening
  // its connection runs the set-up (role, regional parameters, company).
  std::unique_ptr<session::TGlobal_Library> library() const;
};

// The target called `name`; null, with the reason in `whyNot`, when it
// cannot run here.
std::unique_ptr<DriverTarget> makeTarget(const std::string& name, std::string& whyNot);

}  // namespace rs::test
