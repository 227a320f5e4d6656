#pragma once
// A session data module on a test database, with the fixture's role password
// handed in directly instead of through the module's configuration.
#include <memory>
#include <string>
#include <vector>

#include "db/query.h"
#include "session/global_library.h"
#include "support/oci_standin.h"
#include "support/test_database.h"

namespace rs::test {

// The drivers a session reaches a test database through: the embedded one,
// or the Oracle driver through the client stand-in serving the same file.
enum class Driver { Embedded, Oracle };
inline const char* driverName(Driver d) { return d == Driver::Oracle ? "Oracle" : "Embedded"; }

inline std::unique_ptr<session::TGlobal_Library> makeLibrary(const TestDatabase& db,
                                                            std::string rolePassword = kTestRolePassword,
                                                            Driver driver = Driver::Embedded) {
  auto lib = std::make_unique<session::TGlobal_Library>([rolePassword] { return rolePassword; });
  if (driver == Driver::Oracle) {
    const std::string identifier = "//standin.test:1521/SESSION";
    useOciStandIn(identifier, db.path());
    lib->DBXConnection.setDatabase(identifier);
  } else {
    lib->DBXConnection.setDatabase(db.connectIdentifier());
  }
  lib->DBXConnection.setUserName(kTestUser);
  lib->DBXConnection.setPassword(kTestPassword);
  return lib;
}
inline std::unique_ptr<session::TGlobal_Library> makeLibrary(const TestDatabase& db, Driver driver) {
  return makeLibrary(db, kTestRolePassword, driver);
}

// The server calls the session has made, in order, from its audit trail.
inline std::vector<std::string> auditTrail(db::Connection& c) {
  db::Query q(c);
  q.addLine("SELECT ACTION FROM RS_SESSION_AUDIT ORDER BY SEQ");
  q.open();
  std::vector<std::string> out;
  for (; !q.eof(); q.next()) out.push_back(q.fieldByName("ACTION").asString());
  return out;
}

// The rows of filter list `key` as "NUMERO|DATA|CARACTER" texts, ordered by
// the three columns.
inline std::vector<std::string> filterList(db::Connection& c, int key) {
  db::Query q(c);
  q.addLine("SELECT NUMERO, DATA, CARACTER FROM VORNA.CLAUSULA_IN WHERE CHAVE = :K ORDER BY NUMERO, DATA, CARACTER");
  q.setInteger("K", key);
  q.open();
  std::vector<std::string> out;
  for (; !q.eof(); q.next())
    out.push_back(q.fieldByName("NUMERO").asString() + "|" + q.fieldByName("DATA").asString() + "|" +
                  q.fieldByName("CARACTER").asString());
  return out;
}

}  // namespace rs::test
