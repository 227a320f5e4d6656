#include "db/embedded/dialect.h"

#include <gtest/gtest.h>

#include "db/embedded/session_state.h"

namespace rs::db::embedded {
namespace {

struct DialectCase {
  const char* oracle;
  const char* sqlite;
};

class DialectTest : public ::testing::TestWithParam<DialectCase> {};

TEST_P(DialectTest, TranslatesToTheEmbeddedDialect) {
  SessionState state;
  state.roleEnabled = true;
  EXPECT_EQ(translate(GetParam().oracle, state).sql, GetParam().sqlite);
}

// The emitted text: every name in double quotes (an unknown one then fails
// instead of becoming text), every result column named as Oracle names it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialectTest,
    ::testing::Values(
        // The logo query, as its two lines arrive.
        DialectCase{"SELECT LOGOTIPO FROM VORNA_FIS.EMPRESA\r\n WHERE CODIGO_EMPRESA = VORNA.PKG_VORNA.GET_EMPRESA",
                    "SELECT \"LOGOTIPO\" AS \"LOGOTIPO\" FROM \"VORNA_FIS__EMPRESA\" "
                    "WHERE (\"CODIGO_EMPRESA\" = VORNA__PKG_VORNA__GET_EMPRESA())"},
        DialectCase{"SELECT SYSDATE \"Data\" FROM DUAL", "SELECT RS_SYSDATE() AS \"Data\" FROM \"DUAL\""},
        // Oracle's DELETE without FROM.
        DialectCase{"DELETE VORNA.CLAUSULA_IN WHERE CHAVE = :Chave",
                    "DELETE FROM \"VORNA__CLAUSULA_IN\" WHERE (\"CHAVE\" = :CHAVE)"},
        DialectCase{"delete from vorna.clausula_in where chave = :chave",
                    "DELETE FROM \"VORNA__CLAUSULA_IN\" WHERE (\"CHAVE\" = :CHAVE)"},
        // Names fold to upper case; a table alias is not a schema.
        DialectCase{"select e.sif from vorna_fis.empresa e",
                    "SELECT \"E\".\"SIF\" AS \"SIF\" FROM \"VORNA_FIS__EMPRESA\" AS \"E\""},
        // Three parts through a table: schema.table.column.
        DialectCase{"select vorna_fis.empresa.sif from vorna_fis.empresa",
                    "SELECT \"VORNA_FIS__EMPRESA\".\"SIF\" AS \"SIF\" FROM \"VORNA_FIS__EMPRESA\""},
        // A package function; an expression without alias is named by its text.
        DialectCase{"select VORNA_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE(1, x) from dual",
                    "SELECT VORNA_PCP__PKG_PARAMETROS__REFORMATA_COD_RASTREABILIDADE(1, \"X\") "
                    "AS \"VORNA_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE(1,X)\" FROM \"DUAL\""},
        // '' is NULL; USER is the session user; comments are dropped.
        DialectCase{"select /*PRG#1*/ '' a, USER from dual", "SELECT NULL AS \"A\", RS_USER() AS \"USER\" FROM \"DUAL\""},
        // A column named like a pseudo-column but qualified stays a column.
        DialectCase{"select t.user, t.sysdate from t",
                    "SELECT \"T\".\"USER\" AS \"USER\", \"T\".\"SYSDATE\" AS \"SYSDATE\" FROM \"T\""},
        DialectCase{"insert into vorna.clausula_in ( chave , numero ) values ( :CHAVE , :DADOS )",
                    "INSERT INTO \"VORNA__CLAUSULA_IN\" (\"CHAVE\", \"NUMERO\") VALUES (:CHAVE, :DADOS)"},
        // Oracle puts NULLs last in ascending order, first in descending.
        DialectCase{"select a from t order by a, b desc, c nulls first",
                    "SELECT \"A\" AS \"A\" FROM \"T\" ORDER BY \"A\" ASC NULLS LAST, \"B\" DESC NULLS FIRST, "
                    "\"C\" ASC NULLS FIRST"},
        // The outer join of a chain: the optional tables after the others,
        // each joined after the table its condition names.
        DialectCase{"select i.id from d, o, i where d.id(+) = o.d and o.id(+) = i.o and i.x = 1",
                    "SELECT \"I\".\"ID\" AS \"ID\" FROM \"I\" LEFT JOIN \"O\" ON (\"O\".\"ID\" = \"I\".\"O\") "
                    "LEFT JOIN \"D\" ON (\"D\".\"ID\" = \"O\".\"D\") WHERE (\"I\".\"X\" = 1)"}));

TEST(DialectTest, ListsEachBindOnceInOrderOfFirstUse) {
  SessionState state;
  state.roleEnabled = true;
  auto t = translate("select :b, :a, :B from dual", state);
  EXPECT_EQ(t.bindNames, (std::vector<std::string>{"B", "A"}));
}

TEST(DialectTest, ErpObjectsNeedTheRole) {
  SessionState state;  // role not enabled
  try {
    translate("SELECT LOGOTIPO FROM VORNA_FIS.EMPRESA", state);
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.code(), "ORA-00942");
  }
  EXPECT_NO_THROW(translate("SELECT SYSDATE FROM DUAL", state));
}

TEST(DialectTest, UnsupportedConstructsFailWithTheirPosition) {
  SessionState state;
  state.roleEnabled = true;
  try {
    translate("select a\nfrom t connect by prior a = b", state);
    FAIL();
  } catch (const SqlSyntaxError& e) {
    EXPECT_STREQ(e.what(),
                 "ORA-00900: Hierarchical query (CONNECT BY / START WITH) is not supported at line 2, column 8");
  }
}

TEST(DialectTest, ClassifiesStatements) {
  auto kind = [](const char* sql) { return classify(significantTokens(tokenize(sql))); };
  EXPECT_EQ(kind("SELECT 1 FROM DUAL"), StatementKind::Query);
  EXPECT_EQ(kind("/*PRG*/ select 1 from dual"), StatementKind::Query);
  EXPECT_EQ(kind("DELETE VORNA.CLAUSULA_IN"), StatementKind::Dml);
  EXPECT_EQ(kind("SET ROLE VORNA_USER IDENTIFIED BY X"), StatementKind::SetRole);
  EXPECT_EQ(kind("BEGIN VORNA.SET_NLS_PARAMETERS; END;"), StatementKind::PlsqlBlock);
  EXPECT_EQ(kind("DROP TABLE X"), StatementKind::Other);
}

}  // namespace
}  // namespace rs::db::embedded
