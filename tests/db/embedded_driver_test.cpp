// The embedded server through the data-access layer: logon, the role, the
// server objects, the type mapping and the filter lists' privacy.
#include <gtest/gtest.h>

#include <fstream>

#include "db/database_error.h"
#include "db/oracle_names.h"
#include "db/query.h"
#include "support/test_database.h"

namespace rs::db {
namespace {

using test::TestDatabase;

std::string errorCode(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const DatabaseError& e) {
    return e.code().empty() ? std::string("(no code) ") + e.what() : e.code();
  }
  return "(no error)";
}

void enableRole(Connection& c, const std::string& password = test::kTestRolePassword) {
  Query q(c);
  q.addLine("SET ROLE VORNA_USER IDENTIFIED BY " + password);
  q.execSQL();
}

RowSet select(Connection& c, std::vector<std::string> lines, Binds binds = {}) {
  Query q(c);
  q.setSql(std::move(lines));
  for (auto& [n, v] : binds) q.setValue(n, v);
  q.open();
  return q.takeRows();
}

struct LogonCase {
  const char* what;
  std::string database;  // "" = the fixture's; otherwise a relative file in its folder
  std::string user, password;
  const char* code;
};

class LogonTest : public ::testing::TestWithParam<LogonCase> {};

TEST_P(LogonTest, RefusesWithTheServersError) {
  TestDatabase db;
  std::ofstream(db.dir().file("garbage.db")) << "this is not a database file, just text";
  std::ofstream(db.dir().file("empty.db"));
  const LogonCase& c = GetParam();
  Connection conn;
  conn.setDatabase(c.database.empty() ? db.connectIdentifier() : "embedded:" + db.dir().file(c.database));
  conn.setUserName(c.user);
  conn.setPassword(c.password);
  EXPECT_EQ(errorCode([&] { conn.open(); }), c.code) << c.what;
  EXPECT_FALSE(conn.connected());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogonTest,
    ::testing::Values(LogonCase{"wrong password", "", test::kTestUser, "senha-errada", "ORA-01017"},
                      LogonCase{"unknown user", "", "outro", test::kTestPassword, "ORA-01017"},
                      LogonCase{"empty password", "", test::kTestUser, "", "ORA-01017"},
                      LogonCase{"missing file", "nao-existe.db", test::kTestUser, test::kTestPassword, "ORA-12154"},
                      LogonCase{"not a database", "garbage.db", test::kTestUser, test::kTestPassword, "ORA-12154"},
                      LogonCase{"empty file", "empty.db", test::kTestUser, test::kTestPassword, "ORA-12154"}));

TEST(EmbeddedServerTest, UserNameIsCaseInsensitivePasswordIsNot) {
  TestDatabase db;
  auto c = db.connection();
  c->setUserName("RASTREIO");
  EXPECT_NO_THROW(c->open());
  c->setPassword("SENHA-DE-TESTE");
  EXPECT_EQ(errorCode([&] { c->open(); }), "ORA-01017");
}

TEST(EmbeddedServerTest, ErrorsNeverCarryThePassword) {
  TestDatabase db;
  auto c = db.connection();
  c->setPassword("Segredo-123");
  try {
    c->open();
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).find("Segredo-123"), std::string::npos);
  }
  auto d = db.connection();
  try {
    enableRole(*d, "WRONGROLE99");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).find("WRONGROLE99"), std::string::npos);
  }
}

TEST(EmbeddedServerTest, TheRoleGuardsTheErpObjects) {
  TestDatabase db;
  auto c = db.connection();
  EXPECT_EQ(errorCode([&] { select(*c, {"SELECT SIF FROM VORNA_FIS.EMPRESA"}); }), "ORA-00942");
  EXPECT_EQ(errorCode([&] { enableRole(*c, "WRONG1"); }), "ORA-01979");
  EXPECT_EQ(errorCode([&] {
              Query q(*c);
              q.addLine("SET ROLE OUTRO_PAPEL IDENTIFIED BY X1");
              q.execSQL();
            }),
            "ORA-01919");
  enableRole(*c);
  EXPECT_EQ(select(*c, {"SELECT SIF FROM VORNA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1"}).field(0, "SIF").asString(), "1234");
  // A failed SET ROLE replaces the enabled roles with none, as on Oracle.
  EXPECT_EQ(errorCode([&] { enableRole(*c, "WRONG2"); }), "ORA-01979");
  EXPECT_EQ(errorCode([&] { select(*c, {"SELECT SIF FROM VORNA_FIS.EMPRESA"}); }), "ORA-00942");
}

TEST(EmbeddedServerTest, PackageKeepsTheCompanyPerSession) {
  TestDatabase db;
  auto a = db.connection("a");
  auto b = db.connection("b");
  enableRole(*a);
  enableRole(*b);
  auto company = [](Connection& c) { return select(c, {"SELECT VORNA.PKG_VORNA.GET_EMPRESA X FROM DUAL"}).field(0, "X").asValue(); };
  EXPECT_TRUE(company(*a).isNull());  // nothing set yet
  Query set(*a);
  set.addLine("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;");
  set.setFloat("EMPRESA", 12);
  set.execSQL();
  EXPECT_EQ(company(*a).asInt64(), 12);
  EXPECT_TRUE(company(*b).isNull());
}

TEST(EmbeddedServerTest, UnknownProceduresAndMissingBindsFail) {
  TestDatabase db;
  auto c = db.connection();
  auto run = [&](const std::string& sql, Binds binds = {}) {
    return errorCode([&] {
      Query q(*c);
      q.addLine(sql);
      for (auto& [n, v] : binds) q.setValue(n, v);
      q.execSQL();
    });
  };
  // Without the role the packages are not visible at all.
  EXPECT_EQ(run("BEGIN VORNA.SET_NLS_PARAMETERS; END;"), "ORA-06550");
  enableRole(*c);
  EXPECT_EQ(run("BEGIN VORNA.SET_NLS_PARAMETERS; END;"), "(no error)");
  EXPECT_EQ(run("BEGIN VORNA.NAO_EXISTE; END;"), "ORA-06550");
  EXPECT_EQ(run("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;"), "ORA-01008");
  EXPECT_EQ(run("DELETE VORNA.CLAUSULA_IN WHERE CHAVE = :Chave"), "ORA-01008");
  // Two statements in one text are refused, not half run.
  EXPECT_EQ(run("DELETE VORNA.CLAUSULA_IN WHERE CHAVE = 1; DELETE VORNA.CLAUSULA_IN"), "ORA-00911");
  EXPECT_EQ(run("DROP TABLE VORNA_FIS.EMPRESA"), "ORA-00900");
}

// A PL/SQL block holds at least one statement and ends with ';', and one
// that does not is refused as PL/SQL refuses it, before any of it runs.
TEST(EmbeddedServerTest, ABlockIsRefusedWholeWhenItIsIncomplete) {
  TestDatabase db;
  auto c = db.connection();
  enableRole(*c);
  const std::pair<const char*, const char*> blocks[] = {
      {"BEGIN END;", "ORA-06550: line 1, column 7:\nPLS-00103: Encountered the symbol \"END\" when expecting"},
      {"BEGIN\nEND", "ORA-06550: line 2, column 1:\nPLS-00103: Encountered the symbol \"END\""},
      {"BEGIN VORNA.PKG_VORNA.SET_EMPRESA(7); END",
       "ORA-06550: line 1, column 42:\nPLS-00103: Encountered the symbol \"end-of-file\" when expecting one of the "
       "following:\n   ;"},
      {"BEGIN VORNA.PKG_VORNA.SET_EMPRESA(7); END /", "ORA-06550: line 1, column 43:\nPLS-00103: Encountered the symbol \"/\""},
  };
  for (const auto& [block, message] : blocks) {
    Query q(*c);
    q.addLine(block);
    try {
      q.execSQL();
      ADD_FAILURE() << block << " was run";
    } catch (const DatabaseError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << block << "\n" << e.what();
    }
  }
  EXPECT_TRUE(select(*c, {"SELECT VORNA.PKG_VORNA.GET_EMPRESA X FROM DUAL"}).field(0, "X").isNull());
}

TEST(EmbeddedServerTest, ServerClockCanBeFixedOrShifted) {
  TestDatabase db;
  db.admin().setServerClock(TDateTime::fromParts({2026, 12, 15, 9, 30, 15, 600}), 0);
  auto c = db.connection();
  RowSet r = select(*c, {"SELECT SYSDATE \"Data\" FROM DUAL"});
  ASSERT_EQ(r.columns()[0].name, "Data");
  // To the second: the 600 ms are dropped.
  EXPECT_EQ(r.field(0, "Data").asDateTime(), TDateTime::fromParts({2026, 12, 15, 9, 30, 15, 0}));

  db.admin().setServerClock(std::nullopt, 0.5);
  auto d = db.connection();
  const double before = TDateTime::now().days();
  const double server = select(*d, {"SELECT SYSDATE D FROM DUAL"}).field(0, "D").asFloat();
  EXPECT_NEAR(server - before, 0.5, 5.0 / 86400);
}

// The administration refuses what no session could use: a clock the
// report's dates cannot hold, a user name Oracle would not take unquoted,
// a role password SET ROLE cannot take unquoted (every SET ROLE would fail
// with ORA-00900).
TEST(EmbeddedServerTest, AdministrationRefusesWhatNoSessionCouldUse) {
  TestDatabase db;
  EXPECT_THROW(db.admin().setServerClock(TDateTime::fromParts({9999, 12, 31, 23, 59, 59, 0}), 0), Error);
  EXPECT_THROW(db.admin().setServerClock(TDateTime::fromParts({1, 1, 1, 0, 0, 0, 0}), 0), Error);
  EXPECT_THROW(db.admin().setServerClock(TDateTime::fromParts({1899, 12, 31, 23, 59, 59, 0}), 0), Error);
  db.admin().setServerClock(TDateTime::fromParts(embedded::kLatestServerClock), 0);
  db.admin().setServerClock(TDateTime::fromParts(embedded::kEarliestServerClock), 0);

  struct Name {
    std::string name;
    bool valid;
  };
  const Name users[] = {{"PLANTA", true},          {"planta_2$#", true},       {std::string(128, 'A'), true},
                        {std::string(129, 'A'), false}, {"", false},          {"2PLANTA", false},
                        {"_PLANTA", false},        {"PLAN TA", false},         {"PLAN\"TA", false},
                        {"PLAN'TA", false},        {"PLANTA\xFF", false},      {"PLANTAÇÃO", false}};
  for (const Name& u : users) {
    EXPECT_EQ(embedded::isValidUserName(u.name), u.valid) << u.name.substr(0, 40);
    if (u.valid)
      EXPECT_NO_THROW(db.admin().addUser(u.name, "senha")) << u.name.substr(0, 40);
    else
      EXPECT_THROW(db.admin().addUser(u.name, "senha"), Error) << u.name.substr(0, 40);
  }
  const Name roles[] = {{"ROLE4TESTS2026", true}, {"A", true},       {std::string(30, 'A'), true},
                        {std::string(31, 'A'), false}, {"123ABC", false}, {"1E5", false},
                        {"role1", false},         {"ROLE-1", false}, {"", false},
                        // Reserved words are no identifiers: SET ROLE ... IDENTIFIED BY SELECT is a syntax error.
                        {"SELECT", false},        {"WITH", false},   {"ROWID", false}, {"SELECTED", true}};
  for (const Name& r : roles) {
    EXPECT_EQ(isValidRolePassword(r.name), r.valid) << r.name;
    if (r.valid)
      EXPECT_NO_THROW(db.admin().setRolePassword(r.name)) << r.name;
    else
      EXPECT_THROW(db.admin().setRolePassword(r.name), Error) << r.name;
  }
  test::TempDir dir;
  EXPECT_THROW(embedded::EmbeddedAdmin::create({dir.file("a.db"), "U", "senha", "1E5", test::kTestPasswordIterations}),
               Error);
  EXPECT_THROW(embedded::EmbeddedAdmin::create({dir.file("b.db"), "U'X", "senha", "ROLE1", test::kTestPasswordIterations}),
               Error);
}

TEST(EmbeddedServerTest, ColumnsArriveWithTheirDeclaredTypes) {
  TestDatabase db;
  sqlite3_exec(db.admin().handle(),
               "CREATE TABLE VORNA_PCP__TIPOS (B NUMBER(2), S NUMBER(4), I NUMBER(8), L NUMBER(12), "
               "D NUMBER(12,3), N NUMBER, DT DATE, T VARCHAR2(10), C CHAR(2), BL BLOB);"
               "INSERT INTO VORNA_PCP__TIPOS VALUES (12, 1234, 12345678, 123456789012, 5, 2.5, 46006.5, 'x', 'MS', x'0102');",
               nullptr, nullptr, nullptr);
  auto c = db.connection();
  enableRole(*c);
  RowSet r = select(*c, {"SELECT B, S, I, L, D, N, DT, T, C, BL, 1 + 1 E FROM VORNA_PCP.TIPOS"});
  const std::vector<FieldType> expected = {FieldType::SByte, FieldType::Int16, FieldType::Int32, FieldType::Int64,
                                           FieldType::Double, FieldType::Double, FieldType::DateTime, FieldType::Text,
                                           FieldType::Text, FieldType::Blob, FieldType::Int64};
  ASSERT_EQ(r.columnCount(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(r.column(i).type, expected[i]) << r.column(i).name;
  // NUMBER(12,3) holding 5 comes back as the decimal 5.0, not the integer 5.
  EXPECT_TRUE(std::holds_alternative<double>(r.cell(0, 4)));
  EXPECT_EQ(r.field(0, "DT").asDateTime(), TDateTime(46006.5));
  EXPECT_EQ(r.field(0, "BL").asBlob(), (Blob{1, 2}));
}

TEST(EmbeddedServerTest, EmptyTextIsNull) {
  TestDatabase db;
  auto c = db.connection();
  enableRole(*c);
  RowSet r = select(*c, {"SELECT '' A, :B B, 'x' C FROM DUAL"}, {{"B", Value::unicodeString("")}});
  EXPECT_TRUE(r.field(0, "A").isNull());
  EXPECT_TRUE(r.field(0, "B").isNull());
  EXPECT_EQ(r.field(0, "C").asString(), "x");
}

TEST(EmbeddedServerTest, FilterListsArePrivateToEachSession) {
  TestDatabase db;
  auto a = db.connection("a");
  auto b = db.connection("b");
  enableRole(*a);
  enableRole(*b);
  auto insert = [](Connection& c, int key, double v) {
    Query q(c);
    q.setSql({"INSERT INTO VORNA.CLAUSULA_IN ( CHAVE , ", "NUMERO ) ", "VALUES ( :CHAVE , :DADOS )"});
    q.setInteger("CHAVE", key);
    q.setValue("DADOS", Value::dbl(v));
    q.execSQL();
  };
  auto count = [](Connection& c, int key) {
    return select(c, {"SELECT COUNT(*) N FROM VORNA.CLAUSULA_IN WHERE CHAVE = :K"}, {{"K", Value::integer(key)}})
        .field(0, "N")
        .asInteger();
  };
  insert(*a, 1, 10);
  insert(*a, 1, 11);
  insert(*b, 1, 20);
  EXPECT_EQ(count(*a, 1), 2);
  EXPECT_EQ(count(*b, 1), 1);
  // Rows survive each statement's commit and go with the session.
  b->close();
  enableRole(*b);  // opens a new session
  EXPECT_EQ(count(*b, 1), 0);
  EXPECT_EQ(count(*a, 1), 2);
}

TEST(EmbeddedServerTest, ArrayInsertIsOneStatement) {
  TestDatabase db;
  auto c = db.connection();
  enableRole(*c);
  const uint64_t before = c->statementsSent();
  std::vector<Value> keys, values;
  for (int i = 0; i < 1000; ++i) {
    keys.push_back(Value::integer(1));
    values.push_back(Value::dbl(i));
  }
  c->session().executeArray("INSERT INTO VORNA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )",
                            {"chave", "dados"}, {keys, values});
  EXPECT_EQ(c->statementsSent() - before, 1u);
  EXPECT_EQ(select(*c, {"SELECT COUNT(*) N, SUM(NUMERO) S FROM VORNA.CLAUSULA_IN"}).field(0, "S").asInteger(), 499500);
}

}  // namespace
}  // namespace rs::db
