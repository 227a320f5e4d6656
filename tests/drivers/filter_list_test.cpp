// Filling a filter list in one round trip: InsereClausulaInLista against
// InsereClausulaIn value by value, and the statements a report run's
// automatic order list sends whatever the number of orders.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "db/embedded/sqlite_handles.h"
#include "db/query.h"
#include "session/database_routines.h"
#include "tests/session/session_fixture.h"

namespace rs::session {
namespace {

using test::makeLibrary;
using test::TestDatabase;

class FilterListTest : public ::testing::Test {
 protected:
  void SetUp() override { lib = makeLibrary(db); }
  db::Connection& conn() { return lib->DBXConnection; }

  std::vector<std::string> list(int key) { return test::filterList(conn(), key); }

  TestDatabase db;
  std::unique_ptr<TGlobal_Library> lib;
};

TEST_F(FilterListTest, WritesTheRowsInsereClausulaInWritesValueByValue) {
  // Every accepted type code, the three columns interleaved.
  const std::vector<db::Value> values = {
      db::Value::smallInt(-7),        db::Value::ansiString("MI"),
      db::Value::integer(123456),     db::Value::date(TDateTime::fromDate(2026, 12, 15)),
      db::Value::single(2.5f),        db::Value::unicodeString("EXPORTAÇÃO"),
      db::Value::dbl(3.25),           db::Value::currency(1.23456),
      db::Value::byte(2),             db::Value::date(TDateTime::fromParts({2026, 12, 16, 10, 0, 0, 0})),
      db::Value::unicodeString(""),  // empty text: a null CARACTER, as one by one
  };
  for (const db::Value& v : values) InsereClausulaIn(conn(), 1, v);
  const uint64_t before = conn().statementsSent();
  InsereClausulaInLista(conn(), 2, values);
  // One array statement per column used.
  EXPECT_EQ(conn().statementsSent() - before, 3u);
  EXPECT_EQ(list(2), list(1));
  EXPECT_EQ(list(2).size(), values.size());
}

TEST_F(FilterListTest, RefusesTheWholeListBeforeSendingAnything) {
  InsereClausulaInLista(conn(), 1, {db::Value::integer(5)});
  const uint64_t sent = conn().statementsSent();
  for (const db::Value& bad : {db::Value::int64(5), db::Value::boolean(true), db::Value::null(), db::Value(),
                               db::Value::shortInt(1), db::Value::word(1), db::Value::longWord(1),
                               db::Value::uint64(1), db::Value::blob({1})}) {
    // The bad value last: the good ones before it must not go in either.
    try {
      InsereClausulaInLista(conn(), 1, {db::Value::integer(6), db::Value::ansiString("X"), bad});
      FAIL() << "accepted type code " << static_cast<int>(bad.type());
    } catch (const rs::Error& e) {
      EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
    }
  }
  EXPECT_EQ(conn().statementsSent(), sent);
  EXPECT_EQ(list(1), (std::vector<std::string>{"5||"}));
}

TEST_F(FilterListTest, AnEmptyListSendsNothingAndOpensNoSession) {
  InsereClausulaInLista(conn(), 1, {});
  EXPECT_FALSE(conn().connected());
  EXPECT_EQ(conn().statementsSent(), 0u);
}

// The automatic order list of a report run with no typed orders, no line
// and no date range: every production order found in the entry lots.
class AutomaticOrderList : public FilterListTest {
 protected:
  // `orders` production orders with two entry lots each.
  void addOrders(int orders) {
    sqlite3* h = db.admin().handle();
    // The ERP schema holds this table; a database made before it did gets
    // the columns this list reads.
    db::embedded::execScript(h, R"sql(
      CREATE TABLE IF NOT EXISTS VORNA_PCP__LOTE_ENTRADA (
        ID_LOTE_ENTRADA NUMBER(9) NOT NULL PRIMARY KEY, ID_TABELA_PCP NUMBER(9), ID_LINHA_PRODUCAO NUMBER(9),
        SEQUENCIAL_PRODUTO NUMBER(9) NOT NULL, DATA_PRODUCAO DATE, DATA_ABATE DATE);
      DELETE FROM VORNA_PCP__LOTE_ENTRADA;
      BEGIN;)sql");
    db::embedded::SqliteStatement s = db::embedded::prepare(
        h, "INSERT INTO VORNA_PCP__LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_TABELA_PCP, ID_LINHA_PRODUCAO, "
           "SEQUENCIAL_PRODUTO, DATA_PRODUCAO) VALUES (?1, ?2, 1, 1, 46006)");
    for (int lot = 0; lot < orders * 2; ++lot) {
      sqlite3_bind_int(s.get(), 1, lot + 1);
      sqlite3_bind_int(s.get(), 2, 1000 + lot / 2);
      ASSERT_EQ(sqlite3_step(s.get()), SQLITE_DONE);
      sqlite3_reset(s.get());
    }
    db::embedded::execScript(h, "COMMIT");
  }

  // What the run does: empty key 1, read the orders, fill key 1. Returns the
  // statements sent.
  uint64_t fillKey1() {
    const uint64_t before = conn().statementsSent();
    LimpaClausulaIn(conn(), 1);
    db::Query q(conn());
    q.setSql({" select distinct l.id_tabela_pcp  ", "   from vorna_pcp.lote_entrada l  ", " where 1 =1 ",
              "    and l.id_tabela_pcp is not null  "});
    q.open();
    std::vector<db::Value> orders;
    for (; !q.eof(); q.next()) orders.push_back(db::Value::dbl(q.fieldByName("id_tabela_pcp").asFloat()));
    q.close();
    InsereClausulaInLista(conn(), 1, orders);
    return conn().statementsSent() - before;
  }

  int64_t key1Count() {
    db::Query q(conn());
    q.addLine("SELECT COUNT(DISTINCT NUMERO) N FROM VORNA.CLAUSULA_IN WHERE CHAVE = 1");
    q.open();
    return q.fieldByName("N").asInteger();
  }
};

TEST_F(AutomaticOrderList, SendsAsManyStatementsForTenThousandOrdersAsForTen) {
  conn().open();  // the set-up's own statements are not the list's
  addOrders(10);
  const uint64_t forTen = fillKey1();
  EXPECT_EQ(key1Count(), 10);
  addOrders(10000);
  const uint64_t forTenThousand = fillKey1();
  EXPECT_EQ(key1Count(), 10000);
  // Delete, select, one array insert.
  EXPECT_EQ(forTen, 3u);
  EXPECT_EQ(forTenThousand, forTen);
}

}  // namespace
}  // namespace rs::session
