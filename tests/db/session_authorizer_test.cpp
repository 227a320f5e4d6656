// A user session reaches only what an Oracle session of the module's user
// reaches: the ERP schemas, its own filter list, DUAL, and the functions the
// dialect emits. Every route around the dialect's name checks that a
// hostile probe found (a package-call name carrying SQL, WITH queries, the
// engine's own tables and table-valued pragmas, writes to the audit trail
// and to DUAL) fails with an Oracle error and leaves the server's objects
// as they were; and SQLite's authorizer, the layer under the dialect,
// refuses the server's objects on its own, whatever SQL reaches it.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/database_error.h"
#include "db/embedded/server_functions.h"
#include "db/embedded/session_authorizer.h"
#include "db/embedded/session_state.h"
#include "db/embedded/sqlite_handles.h"
#include "db/query.h"
#include "support/test_database.h"

namespace rs::db {
namespace {

using embedded::SessionAuthorizer;

class SessionAuthorizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    connection_ = db_.connection();
    test::enableTestRole(*connection_);
  }

  // The error of running `sql` ("" when it runs), as code and message.
  std::string errorOf(const std::string& sql) {
    Query q(*connection_);
    q.addLine(sql);
    try {
      if (sql.starts_with("SELECT") || sql.starts_with("WITH"))
        q.open();
      else
        q.execSQL();
    } catch (const DatabaseError& e) {
      return e.what();
    }
    return "";
  }

  std::string adminValue(const std::string& sql) {
    embedded::SqliteStatement s = embedded::prepare(db_.admin().handle(), sql);
    if (sqlite3_step(s.get()) != SQLITE_ROW) return "(no row)";
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    return text ? text : "NULL";
  }

  std::string sessionValue(const std::string& sql) {
    Query q(*connection_);
    q.addLine(sql);
    q.open();
    return q.isEmpty() ? "(no row)" : q.rows().field(0, 0).asString();
  }

  test::TestDatabase db_;
  std::unique_ptr<Connection> connection_;
};

// Through the package-call name, the SQL of each probe would have run as
// part of the statement; now the name is looked up among the server's
// routines and never copied.
std::string throughPackageName(const std::string& sql) {
  return "SELECT VORNA.PKG_VORNA.\"GET_EMPRESA() || " + sql + " || RANDOM\" FROM DUAL";
}

TEST_F(SessionAuthorizerTest, NoRouteReadsOrChangesTheServersObjects) {
  const std::string users = adminValue("SELECT group_concat(USER_NAME || SALT || VERIFIER) FROM RS_SYS_USERS");
  const std::string roles = adminValue("SELECT group_concat(ROLE_NAME || SALT || VERIFIER) FROM RS_SYS_ROLES");
  const std::string settings = adminValue("SELECT group_concat(NAME || '=' || VALUE) FROM RS_SYS_SETTINGS");
  const std::string audit = sessionValue("SELECT COUNT(*) FROM RS_SESSION_AUDIT");
  const std::string probes[] = {
      // the package-call name
      throughPackageName("RS_FIT_TEXT('a', 1, (WITH X AS (SELECT * FROM RS_SYS_USERS) "
                         "SELECT USER_NAME||SALT||VERIFIER FROM X))"),
      throughPackageName("RS_FIT_TEXT('a', 1, (SELECT group_concat(SALT||VERIFIER) FROM RS_SYS_ROLES))"),
      throughPackageName("fts3_tokenizer('simple')"),
      throughPackageName("(SELECT group_concat(name) FROM pragma_database_list)"),
      throughPackageName("(SELECT group_concat(name) FROM pragma_function_list)"),
      throughPackageName("(SELECT group_concat(sql) FROM sqlite_stmt)"),
      throughPackageName("(SELECT COUNT(*) FROM pragma_optimize)"),
      "INSERT INTO VORNA_PCP.PROCEDENCIA VALUES (1, VORNA.PKG_VORNA.\"GET_EMPRESA() || RPAD('x', 238, 'x') || RANDOM\")",
      "SELECT VORNA.PKG_VORNA.\"get_empresa\" FROM DUAL",
      "SELECT VORNA.PKG_VORNA.SET_EMPRESA FROM DUAL",
      "SELECT VORNA.PKG_OUTRO.GET_EMPRESA FROM DUAL",
      "SELECT VORNA.GET_EMPRESA FROM DUAL",
      "SELECT VORNA.PKG_VORNA.GET_EMPRESA(1) FROM DUAL",
      // the engine's own objects, named plainly
      "SELECT * FROM pragma_table_info('RS_SYS_USERS')",
      "SELECT name FROM pragma_table_info('RS_SYS_USERS')",
      "SELECT * FROM sqlite_master",
      "SELECT sql FROM sqlite_schema",
      "SELECT * FROM sqlite_temp_master",
      "SELECT * FROM dbstat",
      "SELECT * FROM json_each('[1]')",
      "SELECT load_extension('x') FROM DUAL",
      "SELECT fts3_tokenizer('simple') FROM DUAL",
      "SELECT sqlite_version() FROM DUAL",
      "SELECT RANDOMBLOB(8) FROM DUAL",
      // WITH queries, also named like the server's view
      "WITH X AS (SELECT * FROM RS_SYS_USERS) SELECT * FROM X",
      "WITH X AS (SELECT * FROM VORNA.EMPRESAS_USUARIOS) SELECT * FROM X",
      "WITH VORNA__EMPRESAS_PERMITIDAS AS (SELECT * FROM VORNA__EMPRESAS_USUARIOS) "
      "SELECT COUNT(*) FROM VORNA__EMPRESAS_PERMITIDAS",
      // the session's audit trail and DUAL are read only
      "INSERT INTO RS_SESSION_AUDIT (ACTION) VALUES ('SET ROLE VORNA_USER')",
      "DELETE FROM RS_SESSION_AUDIT",
      "UPDATE RS_SESSION_AUDIT SET ACTION = 'x'",
      "INSERT INTO DUAL VALUES ('Y')",
      "DELETE FROM DUAL",
      "UPDATE DUAL SET DUMMY = 'Y'",
      "INSERT INTO VORNA.EMPRESAS_PERMITIDAS VALUES (2)",
      "DELETE VORNA.EMPRESAS_PERMITIDAS",
      // statements that are no query or DML
      "PRAGMA optimize",
      "ATTACH DATABASE ':memory:' AS X",
      "DETACH DATABASE temp",
      "CREATE VIEW V AS SELECT * FROM RS_SYS_USERS",
      "CREATE VIRTUAL TABLE T USING fts4(x)",
      "ANALYZE",
      "DROP TABLE VORNA_PCP.PROCEDENCIA",
  };
  for (const std::string& sql : probes) {
    const std::string error = errorOf(sql);
    EXPECT_TRUE(error.starts_with("ORA-")) << sql << "\n-> " << (error.empty() ? "(ran)" : error);
    EXPECT_EQ(error.find("pbkdf2"), std::string::npos) << sql;
  }
  EXPECT_EQ(adminValue("SELECT group_concat(USER_NAME || SALT || VERIFIER) FROM RS_SYS_USERS"), users);
  EXPECT_EQ(adminValue("SELECT group_concat(ROLE_NAME || SALT || VERIFIER) FROM RS_SYS_ROLES"), roles);
  EXPECT_EQ(adminValue("SELECT group_concat(NAME || '=' || VALUE) FROM RS_SYS_SETTINGS"), settings);
  EXPECT_EQ(adminValue("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"), "0");
  EXPECT_EQ(adminValue("SELECT COUNT(*) FROM VORNA_PCP__PROCEDENCIA"), "0");
  EXPECT_EQ(sessionValue("SELECT COUNT(*) FROM RS_SESSION_AUDIT"), audit);
  EXPECT_EQ(sessionValue("SELECT COUNT(*) FROM DUAL"), "1");
  // What the session may do, it still does.
  EXPECT_EQ(errorOf("SELECT VORNA.PKG_VORNA.GET_EMPRESA, VORNA.PKG_VORNA.GET_EMPRESA() FROM DUAL"), "");
  EXPECT_EQ(sessionValue("SELECT VORNA_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE(1, '1.2-3') FROM DUAL"), "123");
  EXPECT_EQ(sessionValue("SELECT COUNT(*) FROM VORNA.EMPRESAS_PERMITIDAS"), "1");
  EXPECT_EQ(sessionValue("WITH X AS (SELECT CODIGO_EMPRESA FROM VORNA_FIS.EMPRESA) SELECT COUNT(*) FROM X"), "2");
  EXPECT_EQ(errorOf("INSERT INTO VORNA__CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 2)"), "");
  EXPECT_EQ(errorOf("DELETE FROM VORNA__CLAUSULA_IN"), "");
}

TEST_F(SessionAuthorizerTest, RefusalsSayWhatWasRefused) {
  EXPECT_TRUE(errorOf(throughPackageName("fts3_tokenizer('simple')")).starts_with("ORA-00904"));
  EXPECT_TRUE(errorOf("SELECT * FROM sqlite_master").starts_with("ORA-00942"));
  EXPECT_TRUE(errorOf("DELETE FROM RS_SESSION_AUDIT").starts_with("ORA-00942"));
  EXPECT_TRUE(errorOf("SELECT VORNA.PKG_VORNA.GET_EMPRESA(1) FROM DUAL").starts_with("ORA-06553"));
}

TEST_F(SessionAuthorizerTest, PermissionsFollowTheAdministration) {
  // The session's permitted companies are its copy of the server's table,
  // renewed when another connection writes the database.
  EXPECT_EQ(sessionValue("SELECT COUNT(*) FROM VORNA.EMPRESAS_PERMITIDAS"), "1");
  db_.admin().permitCompany(test::kTestUser, 2);
  EXPECT_EQ(sessionValue("SELECT COUNT(*) FROM VORNA.EMPRESAS_PERMITIDAS"), "2");
  db_.admin().permitCompany("OUTRO", 3);
  EXPECT_EQ(sessionValue("SELECT MAX(CODIGO_EMPRESA) FROM VORNA.EMPRESAS_PERMITIDAS"), "2");
}

// The authorizer on its own, on a connection that runs SQL as given: no
// dialect in front, so no name check can have caught anything.
class AuthorizerAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db_.path().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    connection_ = embedded::SqliteDb(raw);
    embedded::execScript(raw,
                         "CREATE TEMP TABLE VORNA__CLAUSULA_IN (CHAVE NUMBER(9), NUMERO NUMBER);"
                         "CREATE TEMP TABLE DUAL (DUMMY VARCHAR2(1)); INSERT INTO DUAL VALUES ('X');"
                         "CREATE TEMP TABLE RS_SESSION_AUDIT (SEQ INTEGER PRIMARY KEY, ACTION TEXT);");
    embedded::registerServerFunctions(raw, &state_);
    authorizer_.install(raw);
  }

  // SQLITE_OK when `sql` prepares; SQLite reports a refusal as SQLITE_AUTH
  // or, for a function, as SQLITE_ERROR.
  int prepareCode(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(connection_.get(), sql.c_str(), -1, &stmt, nullptr);
    sqlite3_finalize(stmt);
    return rc;
  }

  test::TestDatabase db_;
  embedded::SqliteDb connection_;
  embedded::SessionState state_;
  SessionAuthorizer authorizer_;
};

TEST_F(AuthorizerAlone, RefusesTheServersObjectsWhateverTheSql) {
  struct Case {
    const char* sql;
    SessionAuthorizer::Refusal refusal;
  };
  using R = SessionAuthorizer::Refusal;
  const Case refused[] = {
      {"UPDATE RS_SYS_SETTINGS SET VALUE = 0", R::Table},
      {"UPDATE rs_sys_settings SET VALUE = 0", R::Table},
      {"DELETE FROM main.RS_SYS_USERS", R::Table},
      {"INSERT INTO RS_SYS_ROLES VALUES ('R', 'S', 'V')", R::Table},
      {"SELECT SALT FROM RS_SYS_USERS", R::Table},
      {"SELECT COUNT(*) FROM RS_SYS_USERS", R::Table},
      {"SELECT 1 FROM RS_SYS_INFO", R::Table},
      {"SELECT * FROM VORNA__EMPRESAS_USUARIOS", R::Table},
      {"WITH VORNA__EMPRESAS_PERMITIDAS AS (SELECT USUARIO FROM VORNA__EMPRESAS_USUARIOS) "
       "SELECT * FROM VORNA__EMPRESAS_PERMITIDAS",
       R::Table},
      {"SELECT * FROM main.VORNA__EMPRESAS_PERMITIDAS", R::Table},  // the view reads the server's table
      {"SELECT * FROM sqlite_master", R::Table},
      {"SELECT COUNT(*) FROM sqlite_temp_master", R::Table},
      {"SELECT * FROM pragma_table_info('RS_SYS_USERS')", R::Operation},  // a virtual table
      {"SELECT * FROM json_each('[1]')", R::Operation},  // a virtual table
      {"SELECT * FROM dbstat", R::Operation},  // a virtual table
      {"INSERT INTO RS_SESSION_AUDIT (ACTION) VALUES ('x')", R::Table},
      {"DELETE FROM DUAL", R::Table},
      {"INSERT INTO temp.DUAL VALUES ('Y')", R::Table},
      {"SELECT load_extension('x')", R::Function},
      {"SELECT fts3_tokenizer('simple')", R::Function},
      {"SELECT random()", R::Function},
      {"SELECT RS_USER(), printf('%s', 1)", R::Function},
      {"PRAGMA optimize", R::Operation},
      {"PRAGMA table_info(RS_SYS_USERS)", R::Operation},
      {"ATTACH ':memory:' AS x", R::Operation},
      {"DETACH temp", R::Operation},
      {"CREATE TABLE VORNA_PCP__NOVA (X)", R::Operation},
      {"CREATE TEMP VIEW V AS SELECT 1", R::Operation},
      {"CREATE VIRTUAL TABLE temp.T USING fts4(x)", R::Operation},
      {"DROP TABLE VORNA_PCP__PROCEDENCIA", R::Operation},
      {"ALTER TABLE VORNA_PCP__PROCEDENCIA ADD COLUMN X", R::Operation},
      {"ANALYZE", R::Operation},
      {"REINDEX", R::Operation},
  };
  for (const Case& c : refused) {
    authorizer_.clearRefusal();
    EXPECT_NE(prepareCode(c.sql), SQLITE_OK) << c.sql;
    EXPECT_EQ(authorizer_.lastRefusal(), c.refusal) << c.sql;
  }
  const char* allowed[] = {
      "SELECT DESCRICAO FROM VORNA_PCP__PROCEDENCIA",
      "SELECT COUNT(*) FROM VORNA_PCP__PROCEDENCIA",
      "UPDATE VORNA_PCP__PROCEDENCIA SET DESCRICAO = 'X'",
      "INSERT INTO VORNA__CLAUSULA_IN VALUES (1, 1)",
      "DELETE FROM VORNA__CLAUSULA_IN",
      "SELECT DUMMY FROM DUAL",
      "SELECT ACTION FROM RS_SESSION_AUDIT",
      "WITH X AS (SELECT CODIGO_EMPRESA FROM VORNA_FIS__EMPRESA) SELECT MAX(CODIGO_EMPRESA) FROM X",
      "SAVEPOINT s",
  };
  for (const char* sql : allowed) EXPECT_EQ(prepareCode(sql), SQLITE_OK) << sql << ": " << sqlite3_errmsg(connection_.get());
  // The server itself passes.
  {
    SessionAuthorizer::ServerAccess access(authorizer_);
    EXPECT_EQ(prepareCode("UPDATE RS_SYS_SETTINGS SET VALUE = 0"), SQLITE_OK);
  }
  authorizer_.clearRefusal();
  EXPECT_EQ(prepareCode("UPDATE RS_SYS_SETTINGS SET VALUE = 0"), SQLITE_AUTH);
  EXPECT_EQ(authorizer_.lastRefusal(), SessionAuthorizer::Refusal::Table);
}

}  // namespace
}  // namespace rs::db
