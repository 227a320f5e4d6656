// The report document: its header lines, its pagination over groups and the
// entries list, its totals, and the logo loaded once per owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reporting/layout.h"
#include "reporting/page_dump.h"
#include "reports/report_document.h"
#include "small_plant.h"
#include "session/database_routines.h"

namespace rs::reports {
namespace {

using db::Cell;
using db::FieldType;

constexpr const char* kDesossa = "Rastreabilidade - Síntese de Desossa (Produção)";
constexpr const char* kMiudo = "Rastreabilidade - Síntese de Miúdo (Produção)";

TDateTime day(int d) { return TDateTime::fromParts({2026, 3, d}); }

// ---- header lines --------------------------------------------------------

struct HeaderCase {
  const char* name;
  ReportState state;
  HeaderLines expected;
};

ReportState base() {
  ReportState s;
  s.dtDataInicio = day(1);
  s.dtDataFim = day(9);
  s.dtDataAbateInicio = day(2);
  s.dtDataAbateFim = day(28);
  s.filtrarDataProducao = 1;
  return s;
}

template <class F>
ReportState with(F change) {
  ReportState s = base();
  change(s);
  return s;
}

HeaderLines lines(std::string datas, std::string ordens, std::string destino, std::string tipo,
                  std::string linha = "Linha de Produção: <Todas>") {
  return {std::move(linha), std::move(datas), std::move(ordens), std::move(destino), std::move(tipo)};
}

const std::string kProducao = "Data Produção: 01/03/2026 A 09/03/2026";
const std::string kTodosTipos = "Tipo Peça:  Traseiro /  Ponta de Agulha /  Dianteiro";

TEST(ReportHeaderLines, FollowTheWindowsChoices) {
  const std::vector<HeaderCase> cases = {
      {"defaults: blank memos never entered", base(),
       lines(kProducao, "Ordem Produção: <Todas>", "Destino: <Todos>", kTodosTipos)},
      {"blank memos after focus left them", with([](ReportState& s) {
         s.ordensProducao = " \r\n ";
         s.lblOrdemProducao = memoCaptionAfterExit(s.ordensProducao);
         s.lblDestinos = memoCaptionAfterExit(s.destinos);
       }),
       lines(kProducao, "Ordem Produção: < Todos >", "Destino: < Todos >", kTodosTipos)},
      {"blank line between destinations", with([](ReportState& s) { s.destinos = "AA\r\n\r\nBB"; }),
       lines(kProducao, "Ordem Produção: <Todas>", "Destino: AA, BB", kTodosTipos)},
      {"blank first line, lines trimmed", with([](ReportState& s) {
         s.destinos = "  \nAA \n";
         s.ordensProducao = " 12\n\t\n 7 ";
       }),
       lines(kProducao, "Ordem Produção: 12, 7", "Destino: AA", kTodosTipos)},
      {"order memo holding only 0", with([](ReportState& s) { s.ordensProducao = "0"; }),
       lines(kProducao, "Ordem Produção: 0", "Destino: <Todos>", kTodosTipos)},
      {"only hindquarter", with([](ReportState& s) { s.cbPontaAgulha = s.cbDianteiro = false; }),
       lines(kProducao, "Ordem Produção: <Todas>", "Destino: <Todos>", "Tipo Peça:  Traseiro / ")},
      {"no piece type", with([](ReportState& s) { s.cbTraseiro = s.cbPontaAgulha = s.cbDianteiro = false; }),
       lines(kProducao, "Ordem Produção: <Todas>", "Destino: <Todos>", "Tipo Peça: ")},
      {"tip and forequarter", with([](ReportState& s) { s.cbTraseiro = false; }),
       lines(kProducao, "Ordem Produção: <Todas>", "Destino: <Todos>", "Tipo Peça:  Ponta de Agulha /  Dianteiro")},
      {"both date ranges", with([](ReportState& s) { s.filtrarDataAbate = 1; }),
       lines(kProducao + "   Data Abate: 02/03/2026 A 28/03/2026", "Ordem Produção: <Todas>", "Destino: <Todos>",
             kTodosTipos)},
      {"slaughter range only keeps its three leading blanks", with([](ReportState& s) {
         s.filtrarDataProducao = 0;
         s.filtrarDataAbate = 1;
       }),
       lines("   Data Abate: 02/03/2026 A 28/03/2026", "Ordem Produção: <Todas>", "Destino: <Todos>", kTodosTipos)},
      {"no date range", with([](ReportState& s) { s.filtrarDataProducao = 0; }),
       lines("", "Ordem Produção: <Todas>", "Destino: <Todos>", kTodosTipos)},
      {"a chosen line", with([](ReportState& s) {
         s.idLinhaProducao = 20;
         s.linhaProducao = "20 - MIUDOS";
       }),
       lines(kProducao, "Ordem Produção: <Todas>", "Destino: <Todos>", kTodosTipos,
             "Linha de Produção: 20 - MIUDOS")},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HeaderLines h = buildHeaderLines(c.state);
    EXPECT_EQ(h.linhaProducao, c.expected.linhaProducao);
    EXPECT_EQ(h.datas, c.expected.datas);
    EXPECT_EQ(h.ordemProducao, c.expected.ordemProducao);
    EXPECT_EQ(h.destino, c.expected.destino);
    EXPECT_EQ(h.tipoPeca, c.expected.tipoPeca);
  }
}

// ---- layout --------------------------------------------------------------

db::RowSet makeRows(std::vector<std::pair<std::string, FieldType>> columns, std::vector<std::vector<Cell>> rows) {
  std::vector<db::Column> cols;
  for (auto& [name, type] : columns) {
    db::Column c;
    c.name = name;
    c.type = type;
    cols.push_back(std::move(c));
  }
  db::RowSet set(std::move(cols));
  for (auto& r : rows) set.appendRow(std::move(r));
  return set;
}

struct MainRow {
  std::string processo;
  int dia;
  double pecas, volume, peso;
};

db::RowSet mainRows(const std::vector<MainRow>& rows) {
  std::vector<std::vector<Cell>> cells;
  int produto = 1000;
  for (const MainRow& r : rows) {
    const bool miudo = r.processo == kMiudo;
    cells.push_back({Cell(std::string(miudo ? "SIF MIUDOS" : "SIF DESOSSA")), Cell(std::string("45071000090201")),
                     Cell(r.volume), Cell(r.peso), Cell(1.0), Cell(std::string("1,00")), Cell(day(r.dia).days()),
                     Cell(int64_t(++produto)), Cell(std::string("PRODUTO ") + std::to_string(produto)),
                     Cell(std::string("RESFRIADO")), Cell(std::string("MI")), Cell(std::string(miudo ? "M" : "D")),
                     Cell(r.processo), Cell(std::string("RASTREIO")), Cell(r.pecas), Cell(int64_t(500))});
  }
  return makeRows({{"SIF", FieldType::Text},
                   {"CODIGO_RASTREABILIDADE", FieldType::Text},
                   {"VOLUME", FieldType::Double},
                   {"PESO", FieldType::Double},
                   {"MEDIA_VOLUME", FieldType::Double},
                   {"MEDIA_PECAS", FieldType::Text},
                   {"DATA_PRODUCAO", FieldType::DateTime},
                   {"CODIGO_PRODUTO", FieldType::Int64},
                   {"DESCRICAO_PRODUTO", FieldType::Text},
                   {"CONSERVACAO", FieldType::Text},
                   {"DESTINO", FieldType::Text},
                   {"TIPO_PROCESSO", FieldType::Text},
                   {"PROCESSO", FieldType::Text},
                   {"NOME_USUARIO", FieldType::Text},
                   {"QUANTIDADE", FieldType::Double},
                   {"OP", FieldType::Int64}},
                  std::move(cells));
}

// `n` weighing rows per description, each 1 piece of 10.5 kg.
db::RowSet entryRows(const std::vector<std::pair<std::string, int>>& descriptions) {
  std::vector<std::vector<Cell>> cells;
  for (const auto& [descricao, n] : descriptions)
    for (int i = 0; i < n; ++i)
      cells.push_back({Cell(descricao), Cell(int64_t(1)), Cell(std::string("CHINA")), Cell(std::string("4507")),
                       Cell(day(2).days()), Cell(std::string("PRÓPRIA")), Cell(std::string("S")), Cell(std::string("CHINA")),
                       Cell(int64_t(500)), Cell(1.0), Cell(10.5)});
  return makeRows({{"DESCRICAO", FieldType::Text},
                   {"ORDEM", FieldType::Int64},
                   {"TIPO", FieldType::Text},
                   {"SIF", FieldType::Text},
                   {"DATA_ABATE", FieldType::DateTime},
                   {"PROCEDENCIA", FieldType::Text},
                   {"CLASSIFICADO_ABATE", FieldType::Text},
                   {"CLASSIFICACAO_RASTREABILIDADE", FieldType::Text},
                   {"OP", FieldType::Int64},
                   {"TOTAL", FieldType::Double},
                   {"PESO", FieldType::Double}},
                  std::move(cells));
}

using PageLines = std::vector<std::vector<std::string>>;

struct Laid {
  PageLines pages;
  reporting::PageList list;
};

Laid layout(const db::RowSet& main, const db::RowSet& entries, const ReportState& state = base(),
           const FormatSettings& userSettings = FormatSettings{}) {
  LogoCache logo;
  auto report = buildRelatorioDocument(state, main, entries, logo);
  reporting::LayoutOptions options;
  options.format = userSettings;
  options.clock = [] { return day(10); };
  Laid out;
  out.list = reporting::layoutReport(*report, options);
  for (const reporting::Page& p : out.list.pages) out.pages.push_back(reporting::pageLines(p));
  return out;
}

bool hasLine(const std::vector<std::string>& page, const std::string& text) {
  return std::find(page.begin(), page.end(), text) != page.end();
}
bool hasLineStarting(const std::vector<std::string>& page, const std::string& prefix) {
  return std::any_of(page.begin(), page.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}
int countStarting(const std::vector<std::string>& page, const std::string& prefix) {
  return static_cast<int>(std::count_if(page.begin(), page.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

TEST(ReportLayout, EachProcessStartsAPageWithItsTitleInspectionLineAndEntries) {
  const db::RowSet main = mainRows({{kDesossa, 3, 10, 2, 25.5}, {kMiudo, 3, 4, 1, 9.25}});
  const db::RowSet entries = entryRows({{"TRASEIRO", 2}});
  const Laid out = layout(main, entries);
  ASSERT_EQ(out.pages.size(), 2u);
  const std::pair<const char*, const char*> expected[] = {{kDesossa, "SIF DESOSSA"}, {kMiudo, "SIF MIUDOS"}};
  for (size_t p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    const auto& page = out.pages[p];
    EXPECT_EQ(page.front(), expected[p].first);
    EXPECT_TRUE(hasLine(page, expected[p].second));
    EXPECT_TRUE(hasLineStarting(page, "Entradas | Peças | Peso | Data Abate | O.P. | Procedência | SIF"));
    EXPECT_TRUE(hasLine(page, "TRASEIRO"));
    EXPECT_TRUE(hasLine(page, "Desossa/Embalagem: | 03/03/2026"));
    EXPECT_TRUE(hasLine(page, "Linha de Produção: <Todas>"));
    EXPECT_TRUE(hasLine(page, "Tipo Peça:  Traseiro /  Ponta de Agulha /  Dianteiro"));
    EXPECT_TRUE(hasLine(page, "R20"));
    EXPECT_TRUE(hasLineStarting(page, "Vorna - Sistemas Corporativos | Usuario: | RASTREIO | Emissão: | 10/03/2026 | Pag.: | " + std::to_string(p + 1)));
  }
  EXPECT_TRUE(hasLine(out.pages[0], "Inspetor da Rastreabilidade | Supervisor da Rastreabilidade"));
}

TEST(ReportLayout, SecondDateStartsAPageAndTheSummaryAddsBoth) {
  const db::RowSet main = mainRows({{kDesossa, 3, 1234, 2, 25.5}, {kDesossa, 4, 6, 1, 0.25}});
  const Laid out = layout(main, entryRows({{"TRASEIRO", 1}}));
  ASSERT_EQ(out.pages.size(), 2u);
  EXPECT_TRUE(hasLine(out.pages[0], "Desossa/Embalagem: | 03/03/2026"));
  EXPECT_FALSE(hasLineStarting(out.pages[0], "Desossa/Embalagem: | 04/03/2026"));
  EXPECT_TRUE(hasLine(out.pages[1], "Desossa/Embalagem: | 04/03/2026"));
  // The second page of the process has no inspection line nor entries.
  EXPECT_FALSE(hasLine(out.pages[1], "SIF DESOSSA"));
  EXPECT_FALSE(hasLineStarting(out.pages[1], "Entradas"));
  // Date totals, then the report totals.
  EXPECT_TRUE(hasLine(out.pages[0], "1.234 | 2 | 25,500"));
  EXPECT_TRUE(hasLine(out.pages[1], "6 | 1 | 0,250"));
  EXPECT_TRUE(hasLine(out.pages[1], "1.240 | 3 | 25,750"));
}

TEST(ReportLayout, LongDateRepeatsItsHeaderButNotTheProcessHeader) {
  std::vector<MainRow> rows(120, MainRow{kDesossa, 5, 1, 1, 2});
  const Laid out = layout(mainRows(rows), entryRows({{"TRASEIRO", 3}}));
  ASSERT_GE(out.pages.size(), 2u);
  for (size_t p = 1; p < out.pages.size(); ++p) {
    SCOPED_TRACE(p);
    const auto& page = out.pages[p];
    EXPECT_EQ(page.front(), kDesossa);
    EXPECT_TRUE(hasLine(page, "Desossa/Embalagem: | 05/03/2026"));
    EXPECT_TRUE(hasLineStarting(page, "Produto | Descrição"));
    EXPECT_FALSE(hasLine(page, "SIF DESOSSA"));
    EXPECT_FALSE(hasLineStarting(page, "Entradas"));
  }
  // 120 rows: the date total and the report total both count them all.
  const auto& last = out.pages.back();
  EXPECT_EQ(countStarting(last, "120 | 120 | 240,000"), 2);
}

TEST(ReportLayout, EntriesListSumsPerDescriptionAndInTotalAcrossPages) {
  // 40 + 50 weighings fill more than the first page: the list continues on
  // the next one, sums intact.
  const db::RowSet entries = entryRows({{"TRASEIRO", 40}, {"DIANTEIRO", 50}});
  const Laid out = layout(mainRows({{kDesossa, 3, 1, 1, 1}}), entries);
  ASSERT_GE(out.pages.size(), 2u);
  PageLines p = out.pages;
  std::vector<std::string> all;
  for (const auto& page : p) all.insert(all.end(), page.begin(), page.end());
  EXPECT_TRUE(hasLine(all, "40 | 420,000"));
  EXPECT_TRUE(hasLine(all, "50 | 525,000"));
  EXPECT_TRUE(hasLine(all, "90 | 945,000"));
  EXPECT_TRUE(hasLine(out.pages.back(), "Desossa/Embalagem: | 03/03/2026") ||
              hasLine(out.pages[out.pages.size() - 2], "Desossa/Embalagem: | 03/03/2026"));
}

TEST(ReportLayout, EmptyMainSetIsOneBlankPageEvenWithEntries) {
  const Laid out = layout(mainRows({}), entryRows({{"TRASEIRO", 5}}));
  ASSERT_EQ(out.list.pages.size(), 1u);
  EXPECT_TRUE(out.list.pages[0].items.empty());
}

TEST(ReportLayout, TraceabilityCodeAndNumbersUseTheirFormats) {
  const Laid out = layout(mainRows({{kDesossa, 3, 1500, 12, 1234.5}}), entryRows({}));
  ASSERT_EQ(out.pages.size(), 1u);
  EXPECT_TRUE(hasLine(out.pages[0], "1001 | PRODUTO 1001 | 4507-10/00/09-02-0-1 | 1.500 | 12 | 1.234,500 | 500 | RESFRIADO | MI"));
}

// The user's short date (here month first, with '-') prints the dates that
// have no display format: DATA_ABATE of the entries and the date of
// "Emissão:". The production date keeps its "dd/mm/yyyy" and the header's
// ranges the module's own short date.
TEST(ReportLayout, DatesWithoutAFormatUseTheUsersShortDate) {
  FormatSettings us;
  us.decimalSeparator = '.';
  us.thousandSeparator = ',';
  us.dateSeparator = '-';
  us.shortDateFormat = "mm/dd/yyyy";
  const Laid out = layout(mainRows({{kDesossa, 3, 1, 1, 1}}), entryRows({{"TRASEIRO", 1}}), base(), us);
  ASSERT_EQ(out.pages.size(), 1u);
  const auto& page = out.pages[0];
  EXPECT_TRUE(hasLine(page, "CHINA | 1 | 10.500 | 03-02-2026 | 500 | PRÓPRIA | 4507")) << ::testing::PrintToString(page);
  EXPECT_TRUE(hasLineStarting(page, "Vorna - Sistemas Corporativos | Usuario: | RASTREIO | Emissão: | 03-10-2026 | Pag.: | 1"));
  EXPECT_TRUE(hasLine(page, "Desossa/Embalagem: | 03-03-2026"));
  EXPECT_TRUE(hasLine(page, kProducao)) << ::testing::PrintToString(page);
}

// ---- logo ----------------------------------------------------------------

TEST(ReportLogo, IsReadOncePerOwnerAlsoWhenItFails) {
  test::TestDatabase db;
  test::PlantSession session(db);
  db::Connection& c = session.connection();
  c.open();
  const db::RowSet main = mainRows({{kDesossa, 3, 1, 1, 1}});
  const db::RowSet entries = entryRows({});
  ReportState state = base();

  for (const char* empresa : {"1", "2"}) {
    SCOPED_TRACE(empresa);
    c.setParam("DEFAULT COMPANY", empresa);
    c.close();
    c.open();
    LogoCache logo;
    logo.GetLogotipo = [&c] { return session::GetLogotipo(c); };
    auto report = buildRelatorioDocument(state, main, entries, logo);
    reporting::LayoutOptions options;
    options.clock = [] { return day(10); };
    const uint64_t before = c.statementsSent();
    const reporting::PageList first = reporting::layoutReport(*report, options);
    const uint64_t afterFirst = c.statementsSent();
    EXPECT_GT(afterFirst, before);
    const reporting::PageList second = reporting::layoutReport(*report, options);
    EXPECT_EQ(c.statementsSent(), afterFirst);
    // Laid out again (a second print from the same preview): the same page.
    EXPECT_EQ(reporting::dumpPage(first.pages.at(0)), reporting::dumpPage(second.pages.at(0)));
    const bool hasLogo = std::string(empresa) == "1";
    for (const reporting::PageList* pl : {&first, &second}) {
      const std::string dump = reporting::dumpPage(pl->pages.at(0));
      EXPECT_EQ(dump.find("\nimage ") != std::string::npos, hasLogo) << dump;
    }
  }
}

}  // namespace
}  // namespace rs::reports
