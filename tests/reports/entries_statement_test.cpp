// The entries statement (Q_RelEntradas) on a small plant of deboning
// weighings: what each row counts and weighs, its fallbacks, which
// production orders the report conditions keep, and the row order.
#include <gtest/gtest.h>

#include <optional>
#include <functional>
#include <ostream>
#include <set>

#include "reports/report_statements.h"
#include "reports/small_plant.h"

namespace rs::reports {
namespace {

using test::plantDay;

struct EntryRow {
  std::string descricao;
  std::optional<std::string> tipo;
  std::string sif;
  int diaAbate;  // offset from day 0
  std::string procedencia;
  std::optional<std::string> classificadoAbate;
  std::optional<std::string> classificacao;
  int64_t op;
  int64_t total;
  double peso;

  friend bool operator==(const EntryRow&, const EntryRow&) = default;
  friend std::ostream& operator<<(std::ostream& o, const EntryRow& r) {
    return o << "{" << r.descricao << ", " << r.tipo.value_or("(null)") << ", " << r.sif << ", day " << r.diaAbate
             << ", " << r.procedencia << ", " << r.classificadoAbate.value_or("(null)") << ", "
             << r.classificacao.value_or("(null)") << ", op " << r.op << ", " << r.total << " x, " << r.peso << " kg}";
  }
};

std::optional<std::string> text(const db::Field& f) {
  if (f.isNull()) return std::nullopt;
  return f.asString();
}

std::vector<EntryRow> entries(const db::RowSet& r) {
  std::vector<EntryRow> out;
  for (size_t i = 0; i < r.rowCount(); ++i) {
    EXPECT_EQ(r.field(i, "ORDEM").asInteger(), 1);
    out.push_back({r.field(i, "DESCRICAO").asString(), text(r.field(i, "TIPO")), r.field(i, "SIF").asString(),
                   static_cast<int>(r.field(i, "DATA_ABATE").asDateTime().days() - plantDay(0).days()),
                   r.field(i, "PROCEDENCIA").asString(), text(r.field(i, "CLASSIFICADO_ABATE")),
                   text(r.field(i, "CLASSIFICACAO_RASTREABILIDADE")), r.field(i, "OP").asInteger(),
                   r.field(i, "TOTAL").asInteger(), r.field(i, "PESO").asFloat()});
  }
  return out;
}

class EntriesStatementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::addReferenceData(db_);
    test::addDeboningWeighings(db_);
    session_ = std::make_unique<test::PlantSession>(db_);
    // 540 stays out of the list: its weighing never shows.
    session_->setOrders({501, 510, 520, 530, 550});
    session_->setPieceTypes({});
    session_->setDestinations({});
  }
  db::RowSet run(const ReportParameters& p = test::allLines()) { return session_->runReport(Q_RelEntradasSql, p); }

  test::TestDatabase db_;
  std::unique_ptr<test::PlantSession> session_;
};

TEST_F(EntriesStatementTest, CountsAndWeighsEachWeighingOnceInReportOrder) {
  const db::RowSet r = run();
  const std::vector<std::string> columns = {"DESCRICAO", "ORDEM", "TIPO", "SIF", "DATA_ABATE", "PROCEDENCIA",
                                            "CLASSIFICADO_ABATE", "CLASSIFICACAO_RASTREABILIDADE", "OP", "TOTAL",
                                            "PESO"};
  ASSERT_EQ(r.columnCount(), columns.size());
  for (size_t i = 0; i < columns.size(); ++i) EXPECT_EQ(r.column(i).name, columns[i]);

  const std::vector<EntryRow> expected = {
      // Weighing 3: lot 22 was not quartered, so the product names the row
      // although the order's family has reference 1; its weight is null and
      // counts 0; no SIF on the lot, so the company's.
      {"1001 - PICANHA", "CHINA", "1234", -2, "PRÓPRIA", "N", "CHINA", 501, 1, 0.0},
      // Weighing 6: lot 26 came from a traced reception: its SIF (9999) and
      // the reception destination's classifications (CHN) win over the
      // slaughter destination's (UE), which still names the TIPO.
      {"2001 - COSTELA", "UNIÃO EUROPEIA", "9999", -2, "TERCEIROS", "N", "CHINA", 510, 1, 40.0},
      // Weighing 5: quartered, but order 510 has no family: the product.
      {"2001 - COSTELA", "UNIÃO EUROPEIA", "1234", -2, "TERCEIROS", "S", "LISTA TRACES", 510, 1, 30.0},
      {"PONTA DE AGULHA", "CHINA", "1111", -2, "PRÓPRIA", "N", "CHINA", 530, 1, 20.0},
      // Slaughter date newest first within the same description,
      // classification, destination and order.
      {"TRASEIRO", "UNIÃO EUROPEIA", "1111", -1, "PRÓPRIA", "S", "LISTA TRACES", 501, 1, 10.0},
      // Weighings 1 and 2 on lot 21, quartered twice: two weighings, not four.
      {"TRASEIRO", "UNIÃO EUROPEIA", "1111", -2, "PRÓPRIA", "S", "LISTA TRACES", 501, 2, 200.0},
      // Weighing 4 has no slaughter record: the lot's slaughter date, no
      // destination and no classification (nulls sort last, as on Oracle).
      {"TRASEIRO", std::nullopt, "2222", -4, "PRÓPRIA", std::nullopt, std::nullopt, 501, 1, 50.0},
  };
  EXPECT_EQ(entries(r), expected);
}

struct OrdersCase {
  const char* what;
  std::function<void(ReportParameters&)> params;
  std::vector<double> pieceTypes;
  std::vector<std::string> destinations;
  std::set<int64_t> orders;
};

void PrintTo(const OrdersCase& c, std::ostream* o) { *o << c.what; }

class EntriesOrdersTest : public EntriesStatementTest, public ::testing::WithParamInterface<OrdersCase> {};

// An order's weighings show when at least one of its entry lots passes every
// report condition; 520 (only a 'DEV' movement) and 550 (only a return and a
// reception) never do.
TEST_P(EntriesOrdersTest, KeepsOrdersWithALotPassingTheConditions) {
  const OrdersCase& c = GetParam();
  session_->setPieceTypes(c.pieceTypes);
  session_->setDestinations(c.destinations);
  ReportParameters p = test::allLines();
  c.params(p);
  std::set<int64_t> orders;
  for (const EntryRow& e : entries(run(p))) orders.insert(e.op);
  EXPECT_EQ(orders, c.orders);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntriesOrdersTest,
    ::testing::Values(OrdersCase{"no condition", [](auto&) {}, {}, {}, {501, 510, 530}},
                      OrdersCase{"production date day 0", [](auto& p) { p.filtrarDataProducao = 1; }, {}, {}, {501, 510}},
                      OrdersCase{"slaughter date day -6",
                                 [](auto& p) {
                                   p.filtrarDataAbate = 1;
                                   p.dataAbateInicial = p.dataAbateFinal = plantDay(-6);
                                 },
                                 {},
                                 {},
                                 {530}},
                      OrdersCase{"line 40", [](auto& p) { p.idLinhaProducao = 40; }, {}, {}, {510}},
                      OrdersCase{"piece type 1 (the lot's product family)",
                                 [](auto& p) { p.filtrarTipoPeca = 1; },
                                 {1},
                                 {},
                                 {501}},
                      OrdersCase{"destination MI", [](auto& p) { p.filtrarDestino = 1; }, {}, {"MI"}, {510}},
                      OrdersCase{"destination CHN", [](auto& p) { p.filtrarDestino = 1; }, {}, {"CHN"}, {530}}));

TEST_F(EntriesStatementTest, NoOrderInTheListNoRows) {
  session_->setOrders({});
  EXPECT_EQ(run().rowCount(), 0u);
}

}  // namespace
}  // namespace rs::reports
