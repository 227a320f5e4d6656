// rastreabilidade-db run as a user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "db/query.h"
#include "support/temp_dir.h"

namespace {

int runTool(const std::string& args, const std::string& env = "") {
  const std::string cmd = env + " " RS_DB_TOOL " " + args + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr const char* kEnv = "RASTREABILIDADE_PASSWORD=tool-test RASTREABILIDADE_ROLE_PASSWORD=TOOLROLE1";

TEST(DbToolTest, CreatesADatabaseTheModuleCanUse) {
  rs::test::TempDir dir;
  const std::string file = dir.file("erp.db");
  ASSERT_EQ(runTool("create " + file + " --user planta", kEnv), 0);
  ASSERT_EQ(runTool("set-clock " + file + " --fixed \"2026-12-15 08:00:00\""), 0);

  rs::db::Connection c;
  c.setDatabase("embedded:" + file);
  c.setUserName("PLANTA");
  c.setPassword("tool-test");
  rs::db::Query q(c);
  q.addLine("SET ROLE VORNA_USER IDENTIFIED BY TOOLROLE1");
  q.execSQL();
  q.setSql({"SELECT E.SIF, SYSDATE D FROM VORNA_FIS.EMPRESA E, VORNA.EMPRESAS_PERMITIDAS P",
            "WHERE P.CODIGO_EMPRESA = E.CODIGO_EMPRESA"});
  q.open();
  ASSERT_FALSE(q.isEmpty());
  EXPECT_EQ(q.fieldByName("SIF").asString(), "4507");
  EXPECT_EQ(q.fieldByName("D").asDateTime(), rs::TDateTime::fromParts({2026, 12, 15, 8, 0, 0, 0}));
}

struct UsageCase {
  const char* args;
  const char* env;
  int exitCode;
};

class DbToolUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(DbToolUsageTest, ReportsBadUsageAndFailures) {
  rs::test::TempDir dir;
  std::string args = GetParam().args;
  for (size_t p; (p = args.find("@")) != std::string::npos;) args.replace(p, 1, dir.path().string());
  if (std::string(GetParam().args).find("@/exists.db") != std::string::npos)
    ASSERT_EQ(runTool("create " + dir.file("exists.db") + " --user u", kEnv), 0);
  EXPECT_EQ(runTool(args, GetParam().env), GetParam().exitCode) << args;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DbToolUsageTest,
    ::testing::Values(UsageCase{"", "", 2}, UsageCase{"frobnicate x", "", 2},
                      UsageCase{"create @/a.db", kEnv, 2},                                  // no --user
                      UsageCase{"create @/a.db --user u", "", 2},                           // no passwords
                      UsageCase{"create @/a.db --user u --password p --role-password weak", "", 2},
                      UsageCase{"create @/a.db --user u --bogus 1", kEnv, 2},
                      UsageCase{"create @/exists.db --user u", kEnv, 1},                    // file exists
                      UsageCase{"set-clock @/none.db --system", "", 1},                     // no such database
                      UsageCase{"set-clock @/exists.db --fixed 2026-13-01", "", 2},
                      UsageCase{"set-clock @/exists.db --offset-hours x", "", 2},
                      UsageCase{"set-clock @/exists.db --system --offset-hours 2", "", 2}));

}  // namespace
