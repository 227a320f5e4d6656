// The main report statement (Q_Relatorio) on a small plant: which lots it
// reports under each filter, how it groups them and what each column holds.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "reports/report_statements.h"
#include "reports/small_plant.h"

namespace rs::reports {
namespace {

using test::plantDay;

// A report row by what identifies its group.
struct GroupKey {
  std::string tipoProcesso;
  int dia;  // production date, as an offset from day 0
  int64_t codigoProduto;
  int64_t op;
  int64_t volume;

  friend bool operator==(const GroupKey&, const GroupKey&) = default;
  friend std::ostream& operator<<(std::ostream& o, const GroupKey& k) {
    return o << "{" << k.tipoProcesso << ", day " << k.dia << ", product " << k.codigoProduto << ", op " << k.op
              << ", volume " << k.volume << "}";
  }
};

std::vector<GroupKey> groups(const db::RowSet& r) {
  std::vector<GroupKey> out;
  for (size_t i = 0; i < r.rowCount(); ++i)
    out.push_back({r.field(i, "TIPO_PROCESSO").asString(),
                   static_cast<int>(r.field(i, "DATA_PRODUCAO").asDateTime().days() - plantDay(0).days()),
                   r.field(i, "CODIGO_PRODUTO").asInteger(), r.field(i, "OP").asInteger(),
                   r.field(i, "VOLUME").asInteger()});
  return out;
}

// Every group of the plant's orders 500, 600, 700 and 800, in report order:
// process type, production date, product code as a number (900 before 1001).
const GroupKey kCortes{"C", -1, 3001, 700, 1};      // ACEM, line 30
const GroupKey kFigado{"D", 0, 900, 500, 1};        // no sales order
const GroupKey kPicanha{"D", 0, 1001, 500, 2};      // lots 1 and 2; the return and the reception left out
const GroupKey kAlcatra{"D", 0, 1002, 800, 1};      // line 40
const GroupKey kCostela{"D", 0, 2001, 500, 1};      // sales order without destination
const GroupKey kPicanhaDia1{"D", 1, 1001, 500, 1};  // same item, next production day
const GroupKey kMiudos{"M", 0, 900, 600, 1};        // line 20, sold to CHN

class MainStatementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::addReferenceData(db_);
    test::addProductionLots(db_);
    session_ = std::make_unique<test::PlantSession>(db_);
    session_->setOrders({500, 600, 700, 800});
    session_->setPieceTypes({});
    session_->setDestinations({});
  }
  db::RowSet run(const ReportParameters& p = test::allLines()) { return session_->runReport(Q_RelatorioSql, p); }

  test::TestDatabase db_;
  std::unique_ptr<test::PlantSession> session_;
};

TEST_F(MainStatementTest, NoOrderInTheListNoRows) {
  session_->setOrders({});
  EXPECT_EQ(run().rowCount(), 0u);
}

TEST_F(MainStatementTest, OneRowPerGroupInReportOrder) {
  EXPECT_EQ(groups(run()),
            (std::vector<GroupKey>{kCortes, kFigado, kPicanha, kAlcatra, kCostela, kPicanhaDia1, kMiudos}));
  // Only the orders of the list: lot 14 without an order and product 107
  // without a conservation type never show.
  session_->setOrders({500});
  EXPECT_EQ(groups(run()), (std::vector<GroupKey>{kFigado, kPicanha, kCostela, kPicanhaDia1}));
}

struct FilterCase {
  const char* what;
  std::function<void(ReportParameters&)> params;
  std::vector<double> pieceTypes;
  std::vector<std::string> destinations;
  std::vector<GroupKey> expected;
};

void PrintTo(const FilterCase& c, std::ostream* o) { *o << c.what; }

class MainStatementFilterTest : public MainStatementTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(MainStatementFilterTest, KeepsTheLotsThatPass) {
  const FilterCase& c = GetParam();
  session_->setPieceTypes(c.pieceTypes);
  session_->setDestinations(c.destinations);
  ReportParameters p = test::allLines();
  c.params(p);
  EXPECT_EQ(groups(run(p)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainStatementFilterTest,
    ::testing::Values(
        FilterCase{"line 20 only", [](auto& p) { p.idLinhaProducao = 20; }, {}, {}, {kMiudos}},
        FilterCase{"production date: day 0",
                   [](auto& p) { p.filtrarDataProducao = 1; },
                   {},
                   {},
                   {kFigado, kPicanha, kAlcatra, kCostela, kMiudos}},
        FilterCase{"production date: day -1 to -1",
                   [](auto& p) {
                     p.filtrarDataProducao = 1;
                     p.dataInicial = p.dataFinal = plantDay(-1);
                   },
                   {},
                   {},
                   {kCortes}},
        FilterCase{"slaughter date of the lot: day -1",
                   [](auto& p) {
                     p.filtrarDataAbate = 1;
                     p.dataAbateInicial = p.dataAbateFinal = plantDay(-1);
                   },
                   {},
                   {},
                   {kFigado, kPicanha, kAlcatra, kPicanhaDia1, kMiudos}},
        FilterCase{"ranges bound but both flags off",
                   [](auto& p) {
                     p.dataInicial = p.dataFinal = plantDay(30);
                     p.dataAbateInicial = p.dataAbateFinal = plantDay(30);
                   },
                   {},
                   {},
                   {kCortes, kFigado, kPicanha, kAlcatra, kCostela, kPicanhaDia1, kMiudos}},
        FilterCase{"a range whose start lies after its end",
                   [](auto& p) {
                     p.filtrarDataProducao = 1;
                     p.dataInicial = plantDay(1);
                     p.dataFinal = plantDay(-1);
                   },
                   {},
                   {},
                   {}},
        FilterCase{"piece type 1 (hindquarter families)",
                   [](auto& p) { p.filtrarTipoPeca = 1; },
                   {1},
                   {},
                   {kPicanha, kAlcatra, kPicanhaDia1}},
        FilterCase{"piece types 2 and 3", [](auto& p) { p.filtrarTipoPeca = 1; }, {2, 3}, {}, {kCortes, kCostela}},
        // The offal family has no reference: left out once piece types apply.
        FilterCase{"all three piece types",
                   [](auto& p) { p.filtrarTipoPeca = 1; },
                   {1, 2, 3},
                   {},
                   {kCortes, kPicanha, kAlcatra, kCostela, kPicanhaDia1}},
        FilterCase{"piece types in the list but the flag off",
                   [](auto&) {},
                   {2},
                   {},
                   {kCortes, kFigado, kPicanha, kAlcatra, kCostela, kPicanhaDia1, kMiudos}},
        FilterCase{"destination UE", [](auto& p) { p.filtrarDestino = 1; }, {}, {"UE"}, {kCortes, kPicanha, kPicanhaDia1}},
        // MI: the item has no sales order (FIGADO, ALCATRA) or the order no
        // destination (COSTELA).
        FilterCase{"destination MI", [](auto& p) { p.filtrarDestino = 1; }, {}, {"MI"}, {kFigado, kAlcatra, kCostela}},
        FilterCase{"destinations CHN and MI",
                   [](auto& p) { p.filtrarDestino = 1; },
                   {},
                   {"CHN", "MI"},
                   {kFigado, kAlcatra, kCostela, kMiudos}},
        FilterCase{"destinations in the list but the flag off",
                   [](auto&) {},
                   {},
                   {"XX"},
                   {kCortes, kFigado, kPicanha, kAlcatra, kCostela, kPicanhaDia1, kMiudos}}));

TEST_F(MainStatementTest, ColumnsOfAGroup) {
  const db::RowSet r = run();
  const std::vector<std::string> columns = {
      "SIF",         "CODIGO_RASTREABILIDADE", "VOLUME",         "PESO",       "MEDIA_VOLUME", "MEDIA_PECAS",
      "DATA_PRODUCAO", "CODIGO_PRODUTO",       "DESCRICAO_PRODUTO", "CONSERVACAO", "DESTINO",    "TIPO_PROCESSO",
      "PROCESSO",    "NOME_USUARIO",           "QUANTIDADE",     "OP"};
  ASSERT_EQ(r.columnCount(), columns.size());
  for (size_t i = 0; i < columns.size(); ++i) EXPECT_EQ(r.column(i).name, columns[i]);
  ASSERT_EQ(r.rowCount(), 7u);

  // PICANHA of order 500 on day 0: lots of 25 kg / 10 pieces and 8 kg / 3.
  const size_t picanha = 2;
  EXPECT_EQ(r.field(picanha, "SIF").asString(), "Serviço de Inspeção Federal - SIF 1234 - CAMPO GRANDE-MS");
  EXPECT_EQ(r.field(picanha, "CODIGO_RASTREABILIDADE").asString(), "12340001");  // digits of BR-1234.0001
  EXPECT_EQ(r.field(picanha, "VOLUME").asInteger(), 2);
  EXPECT_DOUBLE_EQ(r.field(picanha, "PESO").asFloat(), 33.0);
  EXPECT_DOUBLE_EQ(r.field(picanha, "MEDIA_VOLUME").asFloat(), 16.5);  // 33 kg / 2 lots
  EXPECT_EQ(r.field(picanha, "MEDIA_PECAS").asString(), "2,54");        // 33 kg / 13 pieces = 2.538...
  EXPECT_DOUBLE_EQ(r.field(picanha, "QUANTIDADE").asFloat(), 13.0);
  EXPECT_EQ(r.field(picanha, "DATA_PRODUCAO").asDateTime(), plantDay(0));
  EXPECT_EQ(r.field(picanha, "DESCRICAO_PRODUTO").asString(), "PICANHA");
  EXPECT_EQ(r.field(picanha, "CONSERVACAO").asString(), "RESFRIADO");
  EXPECT_EQ(r.field(picanha, "DESTINO").asString(), "UNIÃO EUROPEIA");
  EXPECT_EQ(r.field(picanha, "PROCESSO").asString(), "Rastreabilidade - Síntese de Desossa (Produção)");
  EXPECT_EQ(r.field(picanha, "NOME_USUARIO").asString(), "RASTREIO");

  // COSTELA: its pieces sum to 0, so it has no weight per piece; the
  // item's traceability code is null and stays null.
  const size_t costela = 4;
  EXPECT_EQ(r.field(costela, "DESCRICAO_PRODUTO").asString(), "COSTELA");
  EXPECT_TRUE(r.field(costela, "MEDIA_PECAS").isNull());
  EXPECT_DOUBLE_EQ(r.field(costela, "QUANTIDADE").asFloat(), 0.0);
  EXPECT_DOUBLE_EQ(r.field(costela, "MEDIA_VOLUME").asFloat(), 5.0);
  EXPECT_TRUE(r.field(costela, "CODIGO_RASTREABILIDADE").isNull());
  EXPECT_EQ(r.field(costela, "DESTINO").asString(), "MI");
}

struct GroupColumnsCase {
  size_t row;
  const char* sif;
  const char* processo;  // nullptr: null
  const char* destino;
  const char* conservacao;
  const char* codigo;  // traceability code as printed
  const char* mediaPecas;
};

TEST_F(MainStatementTest, SifProcessDestinationAndAverages) {
  const db::RowSet r = run();
  ASSERT_EQ(r.rowCount(), 7u);
  const char* company = "Serviço de Inspeção Federal - SIF 1234 - CAMPO GRANDE-MS";
  const GroupColumnsCase cases[] = {
      // Line 30 has a SIF but no place: the company's SIF and city; type C
      // has no title. ACEM's conservation type has no description.
      {0, company, nullptr, "UNIÃO EUROPEIA", "-", "700", "2,47"},  // 12.35 kg / 5
      {1, company, "Rastreabilidade - Síntese de Desossa (Produção)", "MI", "RESFRIADO", "9", "1,31"},  // 9.17 / 7
      // Line 40: no SIF of its own, a place: the company's SIF and the place.
      {3, "Serviço de Inspeção Federal - SIF 1234 - ANEXO B", "Rastreabilidade - Síntese de Desossa (Produção)", "MI",
       "CONGELADO", "800", "2,17"},  // 13 kg / 6 pieces: a decimal, not a whole division
      {5, company, "Rastreabilidade - Síntese de Desossa (Produção)", "UNIÃO EUROPEIA", "RESFRIADO", "12340001",
       "2,55"},  // 10.2 / 4
      // Line 20 has its own SIF and place.
      {6, "Serviço de Inspeção Federal - SIF 4321 - SALA DE MIÚDOS", "Rastreabilidade - Síntese de Miúdo (Produção)",
       "CHINA", "RESFRIADO", nullptr, "2,32"},  // 4.64 / 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    EXPECT_EQ(r.field(c.row, "SIF").asString(), c.sif);
    if (c.processo)
      EXPECT_EQ(r.field(c.row, "PROCESSO").asString(), c.processo);
    else
      EXPECT_TRUE(r.field(c.row, "PROCESSO").isNull());
    EXPECT_EQ(r.field(c.row, "DESTINO").asString(), c.destino);
    EXPECT_EQ(r.field(c.row, "CONSERVACAO").asString(), c.conservacao);
    if (c.codigo)
      EXPECT_EQ(r.field(c.row, "CODIGO_RASTREABILIDADE").asString(), c.codigo);
    else
      EXPECT_TRUE(r.field(c.row, "CODIGO_RASTREABILIDADE").isNull());
    EXPECT_EQ(r.field(c.row, "MEDIA_PECAS").asString(), c.mediaPecas);
  }
  EXPECT_DOUBLE_EQ(r.field(3, "MEDIA_VOLUME").asFloat(), 13.0);
}

}  // namespace
}  // namespace rs::reports
