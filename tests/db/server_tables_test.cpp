// The embedded server's own tables (accounts, roles, settings, the
// user-company permissions) are not there for a user session, whatever the
// statement and however the name is written; the permissions reach it only
// through VORNA.EMPRESAS_PERMITIDAS.
#include <gtest/gtest.h>

#include "db/database_error.h"
#include "db/query.h"
#include "support/test_database.h"

namespace rs::db {
namespace {

class ServerTables : public ::testing::Test {
 protected:
  void SetUp() override {
    connection_ = db_.connection();
    test::enableTestRole(*connection_);
  }

  // The error code of running `sql` ("" when it runs).
  std::string codeOf(const std::string& sql) {
    Query q(*connection_);
    q.addLine(sql);
    try {
      if (sql.starts_with("SELECT") || sql.starts_with("WITH") || sql.starts_with("select"))
        q.open();
      else
        q.execSQL();
    } catch (const DatabaseError& e) {
      return e.code();
    }
    return "";
  }

  int64_t count(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_.admin().handle(), sql.c_str(), -1, &s, nullptr);
    int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    return n;
  }

  test::TestDatabase db_;
  std::unique_ptr<Connection> connection_;
};

TEST_F(ServerTables, AreRefusedAsTablesThatDoNotExist) {
  const char* statements[] = {
      "SELECT * FROM RS_SYS_USERS",
      "SELECT VERIFIER FROM rs_sys_roles",
      "SELECT VERIFIER FROM \"rs_sys_roles\"",
      "SELECT * FROM RS_SYS_SETTINGS",
      "SELECT * FROM RS_SYS_INFO",
      "SELECT * FROM VORNA.EMPRESAS_USUARIOS",
      "SELECT * FROM \"VORNA\".\"EMPRESAS_USUARIOS\"",
      "SELECT * FROM VORNA__EMPRESAS_USUARIOS",
      "SELECT * FROM DUAL WHERE EXISTS (SELECT 1 FROM RS_SYS_USERS)",
      "SELECT (SELECT MAX(SALT) FROM RS_SYS_ROLES) FROM DUAL",
      "SELECT * FROM (SELECT USER_NAME FROM RS_SYS_USERS) U",
      "SELECT E.SIF FROM VORNA_FIS.EMPRESA E, RS_SYS_USERS U",
      "SELECT SIF FROM VORNA_FIS.EMPRESA UNION SELECT SALT FROM RS_SYS_USERS",
      "DELETE FROM RS_SYS_USERS",
      "DELETE rs_sys_users",
      "INSERT INTO RS_SYS_USERS SELECT 'OUTRO', SALT, VERIFIER FROM RS_SYS_USERS",
      "INSERT INTO VORNA_PCP.PROCEDENCIA (ID_PROCEDENCIA, DESCRICAO) SELECT 1, VERIFIER FROM RS_SYS_ROLES",
      "UPDATE RS_SYS_SETTINGS SET VALUE = 0",
      "UPDATE VORNA_FIS.EMPRESA SET SIF = (SELECT MAX(VERIFIER) FROM RS_SYS_ROLES)",
      "INSERT INTO VORNA.EMPRESAS_USUARIOS VALUES ('RASTREIO', 2)",
      "DELETE VORNA.EMPRESAS_USUARIOS WHERE CODIGO_EMPRESA = 1",
  };
  for (const char* sql : statements) EXPECT_EQ(codeOf(sql), "ORA-00942") << sql;

  // Nothing changed, and the session still sees its company through the view.
  EXPECT_EQ(count("SELECT COUNT(*) FROM RS_SYS_USERS"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VORNA__EMPRESAS_USUARIOS"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VORNA_FIS__EMPRESA WHERE SIF = '1234'"), 1);
  Query q(*connection_);
  q.addLine("SELECT CODIGO_EMPRESA FROM VORNA.EMPRESAS_PERMITIDAS");
  q.open();
  ASSERT_EQ(q.rows().rowCount(), 1u);
  EXPECT_EQ(q.fieldByName("CODIGO_EMPRESA").asInteger(), 1);
}

TEST_F(ServerTables, ANameOfTheStatementsOwnIsNoServerTable) {
  // A WITH query of that name is the statement's own, as on Oracle.
  EXPECT_EQ(codeOf("WITH RS_SYS_USERS AS (SELECT 1 X FROM DUAL) SELECT X FROM RS_SYS_USERS"), "");
  // The role still works: the server reads its verifier itself.
  EXPECT_EQ(codeOf(std::string("SET ROLE VORNA_USER IDENTIFIED BY ") + test::kTestRolePassword), "");
  EXPECT_EQ(codeOf("SET ROLE VORNA_USER IDENTIFIED BY WRONG1"), "ORA-01979");
}

}  // namespace
}  // namespace rs::db
