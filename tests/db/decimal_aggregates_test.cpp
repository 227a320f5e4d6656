// SUM and AVG over NUMBER columns come back as Oracle returns them: the
// decimal sum, read as the double nearest to it. SQLite's own SUM adds
// doubles, so 56.552 + 113.439 of two NUMBER(12,3) weights would be
// 169.99099999999999, which a CSV or a workbook would hand on as such.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "db/database_error.h"
#include "db/query.h"
#include "reporting/csv_writer.h"
#include "support/test_database.h"

namespace rs::db {
namespace {

class DecimalAggregates : public ::testing::Test {
 protected:
  void SetUp() override {
    connection_ = db_.connection();
    test::enableTestRole(*connection_);
  }

  void run(const std::string& sql) {
    Query q(*connection_);
    q.addLine(sql);
    q.execSQL();
  }

  // Weights of one entry lot's quartering, NUMBER(12,3); NULL for none.
  void weights(int lot, const std::vector<const char*>& values) {
    for (const char* v : values)
      run("INSERT INTO VORNA_PCP.QUARTEIO (ID_QUARTEIO, ID_LOTE_ENTRADA, PESO) VALUES (" + std::to_string(++id_) +
          ", " + std::to_string(lot) + ", " + v + ")");
  }

  Field single(const std::string& sql) {
    Query q(*connection_);
    q.addLine(sql);
    q.open();
    rows_ = q.rows();
    return rows_.field(0, 0);
  }

  test::TestDatabase db_;
  std::unique_ptr<Connection> connection_;
  RowSet rows_;
  int id_ = 0;
};

TEST_F(DecimalAggregates, SumsAndAveragesAreTheDecimalResults) {
  struct Case {
    std::vector<const char*> values;
    double sum, avg;  // the doubles nearest to Oracle's decimal results
  };
  const Case cases[] = {
      {{"56.552", "113.439"}, 169.991, 84.9955},  // binary: 169.99099999999999
      {{"0.1", "0.2"}, 0.3, 0.15},                // binary: 0.30000000000000004
      {{"1.1", "1.1", "1.1"}, 3.3, 1.1},          // binary: 3.3000000000000003
      {{"0.7", "0.1", "0.1"}, 0.9, 0.3},          // binary: 0.8999999999999999
      {{"0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1"}, 1, 0.1},
      {{"999999999.999", "-999999999.999", "0.003"}, 0.003, 0.001},
      {{"-1.005", "NULL", "2.01"}, 1.005, 0.5025},  // NULL is left out
  };
  int lot = 0;
  for (const Case& c : cases) {
    weights(++lot, c.values);
    const std::string where = " FROM VORNA_PCP.QUARTEIO WHERE ID_LOTE_ENTRADA = " + std::to_string(lot);
    EXPECT_EQ(single("SELECT SUM(PESO)" + where).asFloat(), c.sum) << "lot " << lot;
    EXPECT_EQ(single("SELECT AVG(PESO)" + where).asFloat(), c.avg) << "lot " << lot;
  }
  EXPECT_EQ(single("SELECT SUM(DISTINCT PESO) FROM VORNA_PCP.QUARTEIO WHERE ID_LOTE_ENTRADA = 3").asFloat(), 1.1);
  // Per group, as the report sums a lot's weights.
  Query q(*connection_);
  q.addLine("SELECT ID_LOTE_ENTRADA, SUM(PESO) S FROM VORNA_PCP.QUARTEIO GROUP BY ID_LOTE_ENTRADA ORDER BY 1");
  q.open();
  ASSERT_EQ(q.rows().rowCount(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(q.rows().field(i, 1).asFloat(), cases[i].sum) << i;
}

TEST_F(DecimalAggregates, WholeNumbersStayWholeAndNothingIsNull) {
  weights(1, {"1", "2"});
  // NUMBER(9) ids: a whole sum, typed as one.
  const Field ids = single("SELECT SUM(ID_QUARTEIO) FROM VORNA_PCP.QUARTEIO");
  EXPECT_EQ(ids.asInteger(), 3);
  EXPECT_NE(rows_.column(0).type, FieldType::Double);
  EXPECT_TRUE(single("SELECT SUM(PESO) FROM VORNA_PCP.QUARTEIO WHERE ID_LOTE_ENTRADA = 99").isNull());
  EXPECT_TRUE(single("SELECT AVG(PESO) FROM VORNA_PCP.QUARTEIO WHERE ID_LOTE_ENTRADA = 99").isNull());
  weights(2, {"NULL", "NULL"});
  EXPECT_TRUE(single("SELECT SUM(PESO) FROM VORNA_PCP.QUARTEIO WHERE ID_LOTE_ENTRADA = 2").isNull());
  // Text is read as TO_NUMBER reads it, and refused as it refuses.
  EXPECT_EQ(single("SELECT SUM('0.1') + 0 FROM DUAL").asFloat(), 0.1);
  EXPECT_THROW(single("SELECT SUM('x') FROM DUAL"), DatabaseError);
}

// What the user's spreadsheet and scripts read: the CSV of the sums holds
// Oracle's decimals, and a value that needs 16 or 17 digits keeps them.
TEST_F(DecimalAggregates, TheCsvCarriesTheSumsAsOracleReturnsThem) {
  weights(1, {"56.552", "113.439"});
  weights(2, {"0.1", "0.2"});
  weights(3, {"1234.567", "2155.289"});
  Query q(*connection_);
  q.addLine("SELECT ID_LOTE_ENTRADA LOTE, SUM(PESO) PESO FROM VORNA_PCP.QUARTEIO GROUP BY ID_LOTE_ENTRADA ORDER BY 1");
  q.open();
  std::ostringstream csv;
  reporting::writeCsv(q.rows(), csv);
  EXPECT_EQ(csv.str(), "LOTE,PESO\r\n1,169.991\r\n2,0.3\r\n3,3389.856\r\n");

  Query bound(*connection_);
  bound.addLine("SELECT :V V FROM DUAL");
  bound.setValue("V", Value::dbl(1234567.891234567));
  bound.open();
  std::ostringstream exact;
  reporting::writeCsv(bound.rows(), exact);
  EXPECT_EQ(exact.str(), "V\r\n1234567.891234567\r\n");  // fifteen digits would print 1234567.89123457
}

}  // namespace
}  // namespace rs::db
