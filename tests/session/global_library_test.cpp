// The session data module: the set-up on every connect, SetEmpresa, and the
// connection's behaviour before any parameters are set.
#include <gtest/gtest.h>

#include "base/format_settings.h"
#include "db/database_error.h"
#include "session/database_routines.h"
#include "session/module_config.h"
#include "tests/session/session_fixture.h"

namespace rs::session {
namespace {

using test::auditTrail;
using test::makeLibrary;
using test::TestDatabase;
using Trail = std::vector<std::string>;

struct CompanyCase {
  std::string defaultCompany;
  char decimalSeparator;
  const char* expectedCall;
};

class DefaultCompanyTest : public ::testing::TestWithParam<CompanyCase> {};

TEST_P(DefaultCompanyTest, SetUpRunsRoleRegionalParametersAndCompanyInOrder) {
  const CompanyCase& c = GetParam();
  FormatSettings saved = moduleFormatSettings();
  moduleFormatSettings().decimalSeparator = c.decimalSeparator;
  TestDatabase db;
  auto lib = makeLibrary(db);
  lib->DBXConnection.setParam("DEFAULT COMPANY", c.defaultCompany);
  lib->DBXConnection.open();
  moduleFormatSettings() = saved;
  EXPECT_EQ(auditTrail(lib->DBXConnection),
            (Trail{"SET ROLE VORNA_USER", "VORNA.SET_NLS_PARAMETERS", c.expectedCall}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultCompanyTest,
    ::testing::Values(CompanyCase{"12", ',', "VORNA.PKG_VORNA.SET_EMPRESA(12)"},
                      CompanyCase{"", ',', "VORNA.PKG_VORNA.SET_EMPRESA(0)"},           // absent parameter
                      CompanyCase{"abc", ',', "VORNA.PKG_VORNA.SET_EMPRESA(0)"},        // not a number
                      CompanyCase{"12,5", ',', "VORNA.PKG_VORNA.SET_EMPRESA(12.5)"},    // the locale's separator
                      CompanyCase{"12.5", ',', "VORNA.PKG_VORNA.SET_EMPRESA(0)"},       // not the locale's form
                      CompanyCase{"12.5", '.', "VORNA.PKG_VORNA.SET_EMPRESA(12.5)"},
                      CompanyCase{" 7 ", ',', "VORNA.PKG_VORNA.SET_EMPRESA(7)"}));

TEST(GlobalLibraryTest, ReconnectRunsTheSetUpAgainAndResetsTheCompany) {
  TestDatabase db;
  auto lib = makeLibrary(db);
  lib->DBXConnection.setParam("DEFAULT COMPANY", "1");
  lib->DBXConnection.open();
  lib->SetEmpresa(2);
  EXPECT_EQ(auditTrail(lib->DBXConnection).back(), "VORNA.PKG_VORNA.SET_EMPRESA(2)");
  // A new password closes the session; the next statement opens a new one.
  lib->DBXConnection.setPassword(test::kTestPassword);
  EXPECT_FALSE(lib->DBXConnection.connected());
  EXPECT_EQ(auditTrail(lib->DBXConnection),
            (Trail{"SET ROLE VORNA_USER", "VORNA.SET_NLS_PARAMETERS", "VORNA.PKG_VORNA.SET_EMPRESA(1)"}));
}

TEST(GlobalLibraryTest, WrongRolePasswordLeavesTheSessionOpenWithoutTheLaterSteps) {
  TestDatabase db;
  auto lib = makeLibrary(db, "WRONGROLE1");
  try {
    lib->DBXConnection.open();
    FAIL() << "the set-up should fail";
  } catch (const db::DatabaseError& e) {
    EXPECT_EQ(e.code(), "ORA-01979");
    EXPECT_EQ(std::string(e.what()).find("WRONGROLE1"), std::string::npos);
  }
  EXPECT_TRUE(lib->DBXConnection.connected());
  EXPECT_EQ(auditTrail(lib->DBXConnection), (Trail{"SET ROLE VORNA_USER FAILED"}));
}

TEST(GlobalLibraryTest, MalformedRolePasswordIsNeverSent) {
  TestDatabase db;
  for (std::string bad : {"", "lowercase1", "ROLE PASSWORD", "X1 IDENTIFIED BY Y", "ROLE;DROP", "ÇÃO1"}) {
    auto lib = makeLibrary(db, bad);
    try {
      lib->DBXConnection.open();
      FAIL() << "accepted '" << bad << "'";
    } catch (const ConfigurationError& e) {
      if (!bad.empty()) {
        EXPECT_EQ(std::string(e.what()).find(bad), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(lib->DBXConnection.statementsSent(), 0u) << bad;
    EXPECT_TRUE(auditTrail(lib->DBXConnection).empty());
  }
}

TEST(GlobalLibraryTest, StatementBeforeAnyParametersFailsWithTheConnectionError) {
  TGlobal_Library lib([] { return std::string(test::kTestRolePassword); });
  try {
    GetDataHoraServidor(lib.DBXConnection);
    FAIL();
  } catch (const db::DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("no database is set"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(lib.DBXConnection.connected());
  EXPECT_FALSE(lib.SQLconectionThreads.connected());
}

TEST(GlobalLibraryTest, SetEmpresaErrorKeepsTheCompany) {
  TestDatabase db;
  auto lib = makeLibrary(db);
  lib->DBXConnection.setParam("DEFAULT COMPANY", "1");
  lib->DBXConnection.open();
  // Dropping the role makes the package call fail on the server.
  db::Query q(lib->DBXConnection);
  q.addLine("SET ROLE VORNA_USER IDENTIFIED BY WRONG");
  EXPECT_THROW(q.execSQL(), db::DatabaseError);
  EXPECT_THROW(lib->SetEmpresa(2), db::DatabaseError);
  q.setSql({std::string("SET ROLE VORNA_USER IDENTIFIED BY ") + test::kTestRolePassword});
  q.execSQL();
  db::Query company(lib->DBXConnection);
  company.addLine("SELECT VORNA.PKG_VORNA.GET_EMPRESA C FROM DUAL");
  company.open();
  EXPECT_EQ(company.fieldByName("C").asInteger(), 1);
}

}  // namespace
}  // namespace rs::session
