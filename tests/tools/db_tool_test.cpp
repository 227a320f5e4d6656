// rastreabilidade-db run as a user runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/database_error.h"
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

TEST(DbToolTest, KillSessionsKillsTheSessionsOpenAtThatMoment) {
  rs::test::TempDir dir;
  const std::string file = dir.file("erp.db");
  ASSERT_EQ(runTool("create " + file + " --user planta", kEnv), 0);
  rs::db::Connection c;
  c.setDatabase("embedded:" + file);
  c.setUserName("PLANTA");
  c.setPassword("tool-test");
  auto sysdate = [&] {
    rs::db::Query q(c);
    q.setSql({"SELECT SYSDATE D FROM DUAL"});
    try {
      q.open();
    } catch (const rs::db::DatabaseError& e) {
      return e.code();
    }
    return std::string("(no error)");
  };
  ASSERT_EQ(sysdate(), "(no error)");
  ASSERT_EQ(runTool("kill-sessions " + file), 0);
  EXPECT_EQ(sysdate(), "ORA-00028");
  EXPECT_EQ(sysdate(), "ORA-01012");
  c.close();
  EXPECT_EQ(sysdate(), "(no error)");  // connected again
}

// A database name is a file path, never an SQLite URI or special name: each
// of these makes exactly the file so named in the current folder (SQLite
// would otherwise open made2.db, or a database in memory, and write
// nothing), and the other commands open that file again.
TEST(DbToolTest, ADatabaseNameIsTheFileOfThatName) {
  for (const std::string name : {"file:made2.db?mode=memory", "file:made.db", ":memory:"}) {
    SCOPED_TRACE(name);
    rs::test::TempDir dir;
    const std::string here = "cd '" + dir.path().string() + "' && ";
    ASSERT_EQ(runTool("create '" + name + "' --user planta", here + kEnv), 0);
    ASSERT_EQ(runTool("set-clock '" + name + "' --fixed 2026-12-15", here), 0);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{name});
    std::ifstream in(dir.path() / name, std::ios::binary);
    std::string header(15, '\0');
    in.read(header.data(), 15);
    EXPECT_EQ(header, "SQLite format 3");
  }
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
  if (std::string(GetParam().args).find("@/exists.db") != std::string::npos) {
    ASSERT_EQ(runTool("create " + dir.file("exists.db") + " --user u", kEnv), 0);
  }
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
                      UsageCase{"set-clock @/exists.db --system --offset-hours 2", "", 2},
                      // An empty password would make a database nobody can log on to.
                      UsageCase{"create @/a.db --user u --password \"\"", "RASTREABILIDADE_ROLE_PASSWORD=TOOLROLE1", 2},
                      // The clock's offset stays within three years either way.
                      UsageCase{"set-clock @/exists.db --offset-hours 26304", "", 0},
                      UsageCase{"set-clock @/exists.db --offset-hours -26304", "", 0},
                      UsageCase{"set-clock @/exists.db --offset-hours 26305", "", 2},
                      UsageCase{"set-clock @/exists.db --offset-hours -1e300", "", 2},
                      // A role password SET ROLE cannot take unquoted; user names outside Oracle's rules.
                      UsageCase{"create @/a.db --user u", "RASTREABILIDADE_PASSWORD=p RASTREABILIDADE_ROLE_PASSWORD=123ABC", 2},
                      UsageCase{"create @/a.db --user u", "RASTREABILIDADE_PASSWORD=p RASTREABILIDADE_ROLE_PASSWORD=1E5", 2},
                      UsageCase{"create @/a.db --user u", "RASTREABILIDADE_PASSWORD=p RASTREABILIDADE_ROLE_PASSWORD=SELECT", 2},
                      UsageCase{"create @/a.db --user \"u'x\"", kEnv, 2},
                      UsageCase{"create @/a.db --user 1u", kEnv, 2},
                      UsageCase{"create @/a.db --user \"u v\"", kEnv, 2},
                      UsageCase{"create @/a.db --user 'U_1$#'", kEnv, 0},
                      // Only what the report's dates can hold, written with all its digits.
                      UsageCase{"set-clock @/exists.db --fixed \"9999-12-31 23:59:59\"", "", 2},
                      UsageCase{"set-clock @/exists.db --fixed \"0001-01-01 00:00:00\"", "", 2},
                      UsageCase{"set-clock @/exists.db --fixed +024-01-01", "", 2},
                      UsageCase{"set-clock @/exists.db --fixed \"2024- 1- 1\"", "", 2},
                      UsageCase{"set-clock @/exists.db --fixed \"2026-12-15 24:00:00\"", "", 2},
                      UsageCase{"set-clock @/exists.db --fixed \"9998-12-31 23:59:59\"", "", 0},
                      UsageCase{"set-clock @/exists.db --fixed \"1900-01-01 00:00:00\"", "", 0},
                      UsageCase{"set-clock @/exists.db --fixed 2026-12-15", "", 0},
                      UsageCase{"kill-sessions", "", 2},
                      UsageCase{"kill-sessions @/exists.db @/exists.db", "", 2},
                      UsageCase{"kill-sessions @/none.db", "", 1},
                      UsageCase{"kill-sessions @/exists.db", "", 0}));

}  // namespace

namespace demo_and_run {

// Runs the tool and returns its exit code; its standard output and error
// land in `output`.
int runTool(const std::string& args, const std::string& env, std::string& output) {
  rs::test::TempDir dir;
  const std::string file = dir.file("out.txt");
  const std::string cmd = env + " " RS_DB_TOOL " " + args + " >" + file + " 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream in(file);
  output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

rs::db::RowSet select(const std::string& file, const std::string& sql) {
  rs::db::Connection c;
  c.setDatabase("embedded:" + file);
  c.setUserName("PLANTA");
  c.setPassword("tool-test");
  rs::db::Query q(c);
  q.addLine("SET ROLE VORNA_USER IDENTIFIED BY TOOLROLE1");
  q.execSQL();
  q.setSql({sql});
  q.open();
  return q.takeRows();
}

TEST(DbToolDemoTest, CreatesOrFillsADatabase) {
  rs::test::TempDir dir;
  std::string out;
  // Creating it on the way, with the user's credentials.
  const std::string a = dir.file("a.db");
  ASSERT_EQ(runTool("demo " + a + " --lots 100 --seed 3 --user planta", kEnv, out), 0) << out;
  EXPECT_NE(out.find("VORNA_PCP__LOTE_ENTRADA: 100"), std::string::npos) << out;
  EXPECT_EQ(select(a, "SELECT COUNT(*) N FROM VORNA_PCP.LOTE_ENTRADA").field(0, "N").asInteger(), 100);
  // The user may see company 1, not company 2.
  EXPECT_EQ(select(a, "SELECT COUNT(*) N FROM VORNA.EMPRESAS_PERMITIDAS").field(0, "N").asInteger(), 1);

  // Filling a database made by create.
  const std::string b = dir.file("b.db");
  ASSERT_EQ(runTool("create " + b + " --user planta", kEnv, out), 0) << out;
  ASSERT_EQ(runTool("demo " + b + " --lots 250", "", out), 0) << out;
  EXPECT_EQ(select(b, "SELECT COUNT(*) N FROM VORNA_PCP.LOTE_ENTRADA").field(0, "N").asInteger(), 250);
  // A second fill is refused and changes nothing.
  EXPECT_EQ(runTool("demo " + b + " --lots 100", "", out), 1) << out;
  EXPECT_EQ(select(b, "SELECT COUNT(*) N FROM VORNA_PCP.LOTE_ENTRADA").field(0, "N").asInteger(), 250);
}

TEST(DbToolDemoTest, BadUsage) {
  rs::test::TempDir dir;
  std::string out;
  EXPECT_EQ(runTool("demo " + dir.file("new.db"), kEnv, out), 2) << "no database and no user";
  EXPECT_EQ(runTool("demo " + dir.file("new.db") + " --user u --lots 99", kEnv, out), 2);
  EXPECT_EQ(runTool("demo " + dir.file("new.db") + " --user u --lots 1000001", kEnv, out), 2);
  EXPECT_EQ(runTool("demo " + dir.file("new.db") + " --user u --lots many", kEnv, out), 2);
  EXPECT_EQ(runTool("demo " + dir.file("new.db") + " --user u --seed -1", kEnv, out), 2);
  // Hexadecimal is no number here (it once made 0x1000 lots).
  EXPECT_EQ(runTool("demo " + dir.file("new.db") + " --user u --lots 0x1000", kEnv, out), 2);
  EXPECT_NE(out.find("--lots: '0x1000' is not a whole number"), std::string::npos) << out;
}

constexpr const char* kScript = R"sql(-- a site's production lines and orders
INSERT INTO VORNA_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO, ATIVA)
VALUES (1, 1, 'DESOSSA; TURNO A', 'D', 1);  /* a ';' inside a text splits nothing */
INSERT INTO VORNA_PCP.TABELA_PCP (ID_TABELA_PCP, ID_LINHA_PRODUCAO, ORIGEM, DATA_PROGRAMACAO)
VALUES (10, 1, 'P', DATE '2026-03-10');
INSERT INTO VORNA_PCP.TABELA_PCP (ID_TABELA_PCP, ID_LINHA_PRODUCAO, ORIGEM, DATA_PROGRAMACAO)
VALUES (11, 1, 'P', TO_DATE('11/03/2026 14:30', 'DD/MM/YYYY HH24:MI'));
UPDATE VORNA_PCP.LINHA_PRODUCAO SET SIF = '4507'
 WHERE ID_LINHA_PRODUCAO = 1;
DELETE VORNA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = 99;

INSERT INTO VORNA_PCP.NAO_EXISTE VALUES (1);
INSERT INTO VORNA_PCP.TABELA_PCP (ID_TABELA_PCP, ID_LINHA_PRODUCAO, ORIGEM, DATA_PROGRAMACAO)
VALUES (12, 1, 'P', DATE '2026-03-12');
)sql";

TEST(DbToolRunTest, RunsUntilTheFirstFailingStatementAndNamesItsLine) {
  rs::test::TempDir dir;
  const std::string db = dir.file("erp.db");
  const std::string script = dir.file("site.sql");
  std::ofstream(script) << kScript;
  std::string out;
  ASSERT_EQ(runTool("create " + db + " --user planta", kEnv, out), 0) << out;

  EXPECT_EQ(runTool("run " + db + " " + script + " --user planta", kEnv, out), 1) << out;
  EXPECT_NE(out.find("site.sql:12: ORA-00942"), std::string::npos) << out;
  EXPECT_EQ(out.find("TOOLROLE1"), std::string::npos) << "the role password never shows";

  // The statements before the failing one stay; the one after never ran.
  const rs::db::RowSet line = select(db, "SELECT DESCRICAO, SIF FROM VORNA_PCP.LINHA_PRODUCAO");
  ASSERT_EQ(line.rowCount(), 1u);
  EXPECT_EQ(line.field(0, "DESCRICAO").asString(), "DESOSSA; TURNO A");
  EXPECT_EQ(line.field(0, "SIF").asString(), "4507");
  const rs::db::RowSet orders =
      select(db, "SELECT ID_TABELA_PCP, DATA_PROGRAMACAO FROM VORNA_PCP.TABELA_PCP ORDER BY ID_TABELA_PCP");
  ASSERT_EQ(orders.rowCount(), 2u);
  EXPECT_EQ(orders.field(0, "DATA_PROGRAMACAO").asDateTime(), rs::TDateTime::fromDate(2026, 3, 10));
  EXPECT_EQ(orders.field(1, "DATA_PROGRAMACAO").asDateTime(), rs::TDateTime::fromParts({2026, 3, 11, 14, 30, 0, 0}));
}

// The server's own tables are not there for a script; the administrative
// commands still reach them.
TEST(DbToolRunTest, ScriptsCannotReachTheServersOwnTables) {
  rs::test::TempDir dir;
  const std::string db = dir.file("erp.db");
  std::string out;
  ASSERT_EQ(runTool("create " + db + " --user planta", kEnv, out), 0) << out;
  const char* scripts[] = {"DELETE FROM RS_SYS_USERS;\n",
                           "INSERT INTO rs_sys_users SELECT 'OUTRO', SALT, VERIFIER FROM RS_SYS_USERS;\n",
                           "UPDATE VORNA_FIS.EMPRESA SET SIF = (SELECT MAX(VERIFIER) FROM \"RS_SYS_ROLES\");\n",
                           "DELETE VORNA.EMPRESAS_USUARIOS;\n"};
  for (const char* text : scripts) {
    const std::string script = dir.file("attack.sql");
    std::ofstream(script) << text;
    EXPECT_EQ(runTool("run " + db + " " + script + " --user planta", kEnv, out), 1) << text;
    EXPECT_NE(out.find("ORA-00942"), std::string::npos) << text << out;
  }
  EXPECT_EQ(select(db, "SELECT SIF FROM VORNA_FIS.EMPRESA").field(0, "SIF").asString(), "4507");
  EXPECT_EQ(select(db, "SELECT COUNT(*) N FROM VORNA.EMPRESAS_PERMITIDAS").field(0, "N").asInteger(), 1);
  EXPECT_EQ(runTool("set-clock " + db + " --offset-hours 2", "", out), 0) << out;
}

// A script saved with a UTF-8 byte-order mark runs: the mark before the
// first statement is no part of it.
TEST(DbToolRunTest, SkipsAByteOrderMarkAtTheStart) {
  rs::test::TempDir dir;
  const std::string db = dir.file("erp.db");
  const std::string script = dir.file("bom.sql");
  std::ofstream(script, std::ios::binary) << "\xEF\xBB\xBFUPDATE VORNA_FIS.EMPRESA SET SIF = 4508;\n";
  std::string out;
  ASSERT_EQ(runTool("create " + db + " --user planta", kEnv, out), 0) << out;
  EXPECT_EQ(runTool("run " + db + " " + script + " --user planta", kEnv, out), 0) << out;
  EXPECT_EQ(select(db, "SELECT SIF FROM VORNA_FIS.EMPRESA").field(0, "SIF").asString(), "4508");
}

// A statement is held whole while it is read: a device, a FIFO or a file
// past the stated size is refused before anything is read or asked.
TEST(DbToolRunTest, RunsOnlyARegularFileOfBoundedSize) {
  rs::test::TempDir dir;
  const std::string db = dir.file("erp.db");
  std::string out;
  ASSERT_EQ(runTool("create " + db + " --user planta", kEnv, out), 0) << out;
  const std::string fifo = dir.file("extract.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A writer that gives up unless the tool opens the FIFO to read it.
  ASSERT_EQ(std::system(("timeout 10 sh -c 'echo \"DELETE VORNA_PCP.TABELA_PCP;\" > " + fifo + "' &").c_str()), 0);
  const std::string large = dir.file("large.sql");
  std::ofstream(large) << "DELETE VORNA_PCP.TABELA_PCP;\n";
  std::filesystem::resize_file(large, (256u << 20) + 1);  // sparse: no disk taken
  const struct {
    std::string script;
    const char* message;
  } cases[] = {
      {"/dev/zero", "the script '/dev/zero' is not a regular file"},
      {fifo, "is not a regular file"},
      {dir.path().string(), "is not a regular file"},
      {large, "is larger than the 256 MB a script may hold"},
  };
  for (const auto& c : cases) {
    // No password in the environment: a refused script asks for none.
    EXPECT_EQ(runTool("run " + db + " " + c.script + " --user planta", "", out), 1) << c.script;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

TEST(DbToolRunTest, RefusesWithoutValidCredentials) {
  rs::test::TempDir dir;
  const std::string db = dir.file("erp.db");
  const std::string script = dir.file("site.sql");
  std::ofstream(script) << "DELETE VORNA_PCP.TABELA_PCP;\n";
  std::string out;
  ASSERT_EQ(runTool("create " + db + " --user planta", kEnv, out), 0) << out;
  EXPECT_EQ(runTool("run " + db + " " + script + " --user planta", kEnv, out), 0) << out;
  EXPECT_EQ(runTool("run " + db + " " + script + " --user planta --password wrong", kEnv, out), 1) << out;
  EXPECT_NE(out.find("ORA-01017"), std::string::npos) << out;
  EXPECT_EQ(out.find("wrong"), std::string::npos) << out;
  EXPECT_EQ(runTool("run " + db + " " + script + " --user planta --role-password WRONG1", kEnv, out), 1) << out;
  EXPECT_NE(out.find("ORA-01979"), std::string::npos) << out;
  EXPECT_EQ(runTool("run " + db + " " + script + " --user planta --role-password weak", kEnv, out), 2) << out;
  EXPECT_EQ(runTool("run " + db + " " + dir.file("none.sql") + " --user planta", kEnv, out), 1) << out;
  EXPECT_EQ(runTool("run " + db + " --user planta", kEnv, out), 2) << out;
}

}  // namespace demo_and_run
