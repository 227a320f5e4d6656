// The report window's statements on a small plant: the production-line
// list, the automatic production-order list of a run, and the two pickers.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>

#include "reports/report_statements.h"
#include "reports/small_plant.h"

namespace rs::reports {
namespace {

using test::plantDay;
using test::plantDayText;

class WindowStatementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::addReferenceData(db_);
    test::addProductionLots(db_);
    session_ = std::make_unique<test::PlantSession>(db_);
    session_->setOrders({});
    session_->setDestinations({});
  }
  std::set<int64_t> column(const db::RowSet& r, const char* name) {
    std::set<int64_t> out;
    for (size_t i = 0; i < r.rowCount(); ++i) out.insert(r.field(i, name).asInteger());
    return out;
  }

  test::TestDatabase db_;
  std::unique_ptr<test::PlantSession> session_;
};

TEST_F(WindowStatementsTest, LineListHasAllLinesFirstThenActiveLinesOfPermittedCompanies) {
  const db::RowSet r = session_->run(toLines(Q_LinhaProducaoSql));
  ASSERT_EQ(r.columnCount(), 2u);
  EXPECT_EQ(r.column(0).name, "ID_LINHA_PRODUCAO");
  EXPECT_EQ(r.column(1).name, "DESCRICAO");
  // Line 50 is inactive, line 60 belongs to company 2, which the user may not see.
  const std::vector<std::pair<int64_t, std::string>> expected = {
      {0, "<Todas>"}, {10, "10 - DESOSSA 1"}, {20, "20 - MIÚDOS"}, {30, "30 - CORTES"}, {40, "40 - DESOSSA ANEXO"}};
  std::vector<std::pair<int64_t, std::string>> got;
  for (size_t i = 0; i < r.rowCount(); ++i)
    got.emplace_back(r.field(i, "ID_LINHA_PRODUCAO").asInteger(), r.field(i, "DESCRICAO").asString());
  EXPECT_EQ(got, expected);
}

struct AutomaticListCase {
  const char* what;
  double line;
  std::optional<std::pair<int, int>> producao, abate;  // day offsets, when the range applies
  std::set<int64_t> orders;
};

void PrintTo(const AutomaticListCase& c, std::ostream* o) { *o << c.what; }

class AutomaticOrderListTest : public WindowStatementsTest, public ::testing::WithParamInterface<AutomaticListCase> {};

// Piece types and destinations do not limit the list; returns and
// receptions count as the order's lots; a lot without an order never shows.
TEST_P(AutomaticOrderListTest, ListsTheOrdersOfTheChosenLotsOnce) {
  const AutomaticListCase& c = GetParam();
  db::Binds binds;
  if (c.producao) {
    binds.emplace_back("DATA_PRODUCAO_INICIAL", db::Value::date(plantDay(c.producao->first)));
    binds.emplace_back("DATA_PRODUCAO_FINAL", db::Value::date(plantDay(c.producao->second)));
  }
  if (c.abate) {
    binds.emplace_back("DATA_ABATE_INICIAL", db::Value::date(plantDay(c.abate->first)));
    binds.emplace_back("DATA_ABATE_FINAL", db::Value::date(plantDay(c.abate->second)));
  }
  const db::RowSet r = session_->run(ordensProducaoLotesSql(c.line, c.producao.has_value(), c.abate.has_value()), binds);
  ASSERT_EQ(r.columnCount(), 1u);
  EXPECT_EQ(r.column(0).name, "ID_TABELA_PCP");
  EXPECT_EQ(r.rowCount(), c.orders.size()) << "each order once";
  EXPECT_EQ(column(r, "ID_TABELA_PCP"), c.orders);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutomaticOrderListTest,
    ::testing::Values(AutomaticListCase{"every lot", 0, {}, {}, {500, 600, 700, 800}},
                      AutomaticListCase{"line 20", 20, {}, {}, {600}},
                      AutomaticListCase{"production day -1", 0, {{-1, -1}}, {}, {700}},
                      AutomaticListCase{"production day 1", 0, {{1, 1}}, {}, {500}},
                      AutomaticListCase{"slaughter days -3 to -2", 0, {}, {{-3, -2}}, {500, 700}},
                      AutomaticListCase{"line 10, production day 0, slaughter day -2", 10, {{0, 0}}, {{-2, -2}}, {500}},
                      AutomaticListCase{"line 40, production day 1", 40, {{1, 1}}, {}, {}}));

TEST(AutomaticOrderListTextTest, OptionalLinesAndTheLineKeyInShortestForm) {
  const auto none = ordensProducaoLotesSql(0, false, false);
  ASSERT_EQ(none.size(), 4u);
  EXPECT_EQ(none.back(), "    and l.id_tabela_pcp is not null  ");
  const auto all = ordensProducaoLotesSql(20, true, true);
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(all[3], "  and l.id_linha_producao = '20'");
  EXPECT_NE(all[4].find(":data_producao_inicial"), std::string::npos);
  EXPECT_NE(all[5].find(":data_abate_inicial"), std::string::npos);
  EXPECT_EQ(all.back(), none.back());
}

struct OrderPickerCase {
  const char* what;
  std::string inicio, fim;  // as the date edits display them
  double line;
  std::vector<double> inKey1;
  std::set<int64_t> offered;
};

void PrintTo(const OrderPickerCase& c, std::ostream* o) { *o << c.what; }

class OrderPickerTest : public WindowStatementsTest, public ::testing::WithParamInterface<OrderPickerCase> {
 protected:
  void SetUp() override {
    WindowStatementsTest::SetUp();
    // Beside the plant's orders (500 and 600 on day 0, 800 on day -1, all
    // planned with a family; 700 manual without one): a manual order and a
    // planned order without a family on day 0.
    test::execSql(db_, R"sql(
INSERT INTO VORNA_PCP__TABELA_PCP
  (ID_TABELA_PCP, DESCRICAO, ID_LINHA_PRODUCAO, ID_FAMILIA, ORIGEM, DATA_PROGRAMACAO) VALUES
  (810, 'MANUAL', 40, 1, 'M', {0}),
  (820, 'SEM FAMILIA', 10, NULL, 'P', {0});
)sql");
  }
};

TEST_P(OrderPickerTest, OffersPlannedOrdersOfTheRangeNotYetChosen) {
  const OrderPickerCase& c = GetParam();
  session_->setOrders(c.inKey1);
  const db::RowSet r = session_->run({ordemProducaoPickerSql(c.inicio, c.fim, c.line)});
  ASSERT_EQ(r.columnCount(), 3u);
  EXPECT_EQ(r.column(0).name, "SEL");
  EXPECT_EQ(r.column(1).name, "Ordem de Produção");
  EXPECT_EQ(r.column(2).name, "Descrição");
  EXPECT_EQ(column(r, "Ordem de Produção"), c.offered);
  for (size_t i = 0; i < r.rowCount(); ++i) EXPECT_EQ(r.field(i, "SEL").asInteger(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrderPickerTest,
    ::testing::Values(OrderPickerCase{"day 0", plantDayText(0), plantDayText(0), 0, {}, {500, 600}},
                      OrderPickerCase{"days -1 to 0", plantDayText(-1), plantDayText(0), 0, {}, {500, 600, 800}},
                      OrderPickerCase{"line 10", plantDayText(-1), plantDayText(0), 10, {}, {500}},
                      OrderPickerCase{"line 40", plantDayText(-1), plantDayText(0), 40, {}, {800}},
                      OrderPickerCase{"orders typed already", plantDayText(-1), plantDayText(0), 0, {500, 800}, {600}},
                      OrderPickerCase{"empty start date", "", plantDayText(0), 0, {}, {}},
                      OrderPickerCase{"empty end date", plantDayText(-1), "", 0, {}, {}}));

TEST_F(WindowStatementsTest, DestinationPickerOffersTypeDNotYetInTheList) {
  auto offered = [&] {
    const db::RowSet r = session_->run({destinoPickerSql()});
    EXPECT_EQ(r.columnCount(), 4u);
    std::vector<std::string> codes;
    for (size_t i = 0; i < r.rowCount(); ++i) codes.push_back(r.field(i, "Destino").asString());
    return codes;
  };
  // By code; ABT is not of type 'D'; the inactive HL is offered (the
  // dialog's active filter decides).
  EXPECT_EQ(offered(), (std::vector<std::string>{"CHN", "HL", "UE"}));
  session_->setDestinations({"CHN"});
  EXPECT_EQ(offered(), (std::vector<std::string>{"HL", "UE"}));
  const db::RowSet r = session_->run({destinoPickerSql()});
  EXPECT_EQ(r.column(2).name, "Descrição");
  EXPECT_EQ(r.column(3).name, "ATIVO");
  EXPECT_EQ(r.field(0, "Descrição").asString(), "HILTON");
  EXPECT_EQ(r.field(0, "ATIVO").asInteger(), 0);
}

TEST(StatementHelpersTest, QuotedTextAndShortestNumbers) {
  EXPECT_EQ(quotedStr(""), "''");
  EXPECT_EQ(quotedStr("D'ORO"), "'D''ORO'");
  EXPECT_EQ(shortestNumber(20), "20");
  EXPECT_EQ(shortestNumber(20.5), "20.5");
  EXPECT_EQ(shortestNumber(-3), "-3");
}

}  // namespace
}  // namespace rs::reports
