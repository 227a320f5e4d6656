// The run's workbook on the small plant, read back by a real reader
// (openpyxl): the three sheets, typed cells with the report's formats, the
// totals as SUBTOTAL formulas whose stored values are the report's sums, the
// filter lines; the same bytes for the same run; and bad output paths that
// fail clearly without leaving or destroying a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "base/errors.h"
#include "reports/report_run.h"
#include "reports/report_workbook.h"
#include "small_plant.h"
#include "workbook_reader.h"

namespace rs::reports {
namespace {

namespace fs = std::filesystem;
using test::plantDay;

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> listing(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) out.insert(e.path().lexically_relative(dir).string());
  return out;
}

// An ISO date as the reader writes a date-time cell.
std::string isoDay(TDateTime d) {
  const DateParts p = d.parts();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
  return buf;
}

class ReportWorkbook : public ::testing::Test {
 protected:
  ReportWorkbook() : session(db) {
    test::addSmallPlant(db);
    // Three production days: deboning, offal and cutting lines, several
    // dates per process (no piece type checked: the offal too).
    state.cbTraseiro = state.cbPontaAgulha = state.cbDianteiro = false;
    state.dtDataInicio = plantDay(-1);
    state.dtDataFim = plantDay(1);
    state.dtDataAbateInicio = state.dtDataAbateFim = plantDay(0);
    state.filtrarDataProducao = 1;
    data = runReport(session.connection(), state);
    options.emissao = TDateTime(plantDay(0).days() + 0.5);  // noon of day 0
  }

  std::string write(const std::string& name, const ReportWorkbookOptions& o) {
    const std::string path = db.dir().file(name);
    writeReportWorkbook(data, state, path, o);
    return path;
  }

  test::TestDatabase db;
  test::PlantSession session;
  ReportState state;
  ReportData data;
  ReportWorkbookOptions options;
};

// What a sheet column holds, for the check below.
enum class Kind { Text, Number, Count, Weight, Date, ShortDate };
struct Expected {
  int column;  // from 1
  const char* field;
  Kind kind;
};

// Walks a sheet against its row set: the header, every detail row with its
// typed cells, a total row after each group (by the break fields) whose
// SUBTOTAL covers the group's rows and stores the group's sum, and the
// report's total row below the filter range.
void expectTable(const test::ReadSheet& sheet, const db::RowSet& rows, const std::vector<std::string>& headers,
                 const std::vector<Expected>& columns, const std::vector<const char*>& breaks, int labelColumn,
                 size_t& groupsSeen) {
  for (size_t c = 0; c < headers.size(); ++c) {
    const test::ReadCell* h = sheet.cell(1, static_cast<int>(c + 1));
    ASSERT_NE(h, nullptr) << headers[c];
    EXPECT_EQ(h->value, headers[c]);
    EXPECT_TRUE(h->bold) << headers[c];
  }
  EXPECT_EQ(sheet.freezePanes, "A2");
  const auto letter = [](int col) { return std::string(1, static_cast<char>('A' + col - 1)); };

  int row = 2;
  std::map<int, double> grand;
  std::map<int, Kind> kindOf;
  size_t first = 0;
  groupsSeen = 0;
  for (size_t r = 0; r < rows.rowCount(); ++r) {
    SCOPED_TRACE("row set row " + std::to_string(r) + ", sheet row " + std::to_string(row));
    EXPECT_EQ(sheet.outlineLevels.count(row) ? sheet.outlineLevels.at(row) : 0, 2);
    for (const Expected& e : columns) {
      const db::Field f = rows.field(r, e.field);
      const test::ReadCell* cell = sheet.cell(row, e.column);
      if (f.isNull() && e.kind != Kind::Count && e.kind != Kind::Weight) {
        EXPECT_EQ(cell, nullptr) << e.field;
        continue;
      }
      ASSERT_NE(cell, nullptr) << e.field;
      switch (e.kind) {
        case Kind::Text:
          EXPECT_EQ(cell->type, 's') << e.field;
          if (std::string(e.field) != "CODIGO_RASTREABILIDADE") {
            EXPECT_EQ(cell->value, f.asString()) << e.field;
          }
          break;
        case Kind::Number:
          EXPECT_EQ(cell->type, 'n') << e.field;
          EXPECT_EQ(cell->number(), f.asFloat()) << e.field;
          EXPECT_EQ(cell->numberFormat, "General") << e.field;
          break;
        case Kind::Count:
        case Kind::Weight:
          EXPECT_EQ(cell->type, 'n') << e.field;
          EXPECT_EQ(cell->number(), f.isNull() ? 0 : f.asFloat()) << e.field;
          EXPECT_EQ(cell->numberFormat, e.kind == Kind::Count ? "#,##0" : "#,##0.000") << e.field;
          grand[e.column] += f.isNull() ? 0 : f.asFloat();
          kindOf[e.column] = e.kind;
          break;
        case Kind::Date:
        case Kind::ShortDate:
          EXPECT_EQ(cell->type, 'd') << e.field;
          EXPECT_EQ(cell->value, isoDay(f.asDateTime())) << e.field;
          // openpyxl names Excel's built-in short date (shown in the
          // reader's own format) "mm-dd-yy".
          EXPECT_EQ(cell->numberFormat, e.kind == Kind::Date ? "dd/mm/yyyy" : "mm-dd-yy") << e.field;
          break;
      }
    }
    ++row;
    bool closes = r + 1 == rows.rowCount();
    for (const char* b : breaks) closes = closes || !(rows.cell(r + 1, rows.columnIndex(b)) == rows.cell(r, rows.columnIndex(b)));
    if (!closes) continue;
    // The group's total row.
    ++groupsSeen;
    const int firstRow = row - static_cast<int>(r + 1 - first);
    EXPECT_EQ(sheet.outlineLevels.count(row) ? sheet.outlineLevels.at(row) : 0, 1);
    ASSERT_NE(sheet.cell(row, labelColumn), nullptr);
    EXPECT_EQ(sheet.cell(row, labelColumn)->value, "Total");
    for (const Expected& e : columns) {
      if (e.kind != Kind::Count && e.kind != Kind::Weight) continue;
      double sum = 0;
      for (size_t k = first; k <= r; ++k) sum += rows.field(k, e.field).isNull() ? 0 : rows.field(k, e.field).asFloat();
      const test::ReadCell* t = sheet.cell(row, e.column);
      ASSERT_NE(t, nullptr) << e.field;
      EXPECT_EQ(t->type, 'f');
      EXPECT_EQ(t->value, "=SUBTOTAL(9," + letter(e.column) + std::to_string(firstRow) + ":" + letter(e.column) +
                              std::to_string(row - 1) + ")");
      EXPECT_NEAR(t->cachedNumber(), sum, 1e-9) << e.field;
      EXPECT_TRUE(t->bold);
      // The totals keep their column's format: weights to the gram.
      EXPECT_EQ(t->numberFormat, e.kind == Kind::Count ? "#,##0" : "#,##0.000") << e.field;
    }
    first = r + 1;
    ++row;
  }
  if (rows.isEmpty()) {
    EXPECT_EQ(sheet.lastRow(), 1);
    return;
  }
  EXPECT_EQ(sheet.autoFilter, "A1:" + letter(static_cast<int>(headers.size())) + std::to_string(row - 1));
  ASSERT_NE(sheet.cell(row, labelColumn), nullptr);
  EXPECT_EQ(sheet.cell(row, labelColumn)->value, "Total geral");
  EXPECT_EQ(sheet.outlineLevels.count(row), 0u);
  for (const auto& [col, sum] : grand) {
    const test::ReadCell* t = sheet.cell(row, col);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->value, "=SUBTOTAL(9," + letter(col) + "2:" + letter(col) + std::to_string(row - 1) + ")");
    EXPECT_NEAR(t->cachedNumber(), sum, 1e-9);
    EXPECT_EQ(t->numberFormat, kindOf[col] == Kind::Count ? "#,##0" : "#,##0.000") << letter(col);
  }
  EXPECT_EQ(sheet.lastRow(), row);
}

TEST_F(ReportWorkbook, ReadBackByARealReader) {
  ASSERT_GT(data.cds_Relatorio.rowCount(), 5u);
  ASSERT_GT(data.cds_RelEntradas.rowCount(), 2u);
  const test::ReadWorkbook wb = test::readWorkbook(write("relatorio.xlsx", options));
  ASSERT_TRUE(wb.error.empty()) << wb.error;
  EXPECT_EQ(wb.sheetNames, (std::vector<std::string>{"Relatorio", "Entradas", "Filtros"}));
  EXPECT_EQ(wb.title, "Rastreabilidade Sintese da Desossa");
  EXPECT_EQ(wb.creator, data.cds_Relatorio.field(0, "NOME_USUARIO").asString());
  EXPECT_EQ(wb.created, "2026-03-10T12:00:00");

  size_t groups = 0;
  {
    SCOPED_TRACE("Relatorio");
    expectTable(wb.sheets.at("Relatorio"), data.cds_Relatorio,
                {"Processo", "SIF", "Data Produção", "Produto", "Descrição", "Código de Rastreabilidade", "Peças",
                 "Volume (cx)", "Peso", "O.P.", "Conservação", "Destino"},
                {{1, "PROCESSO", Kind::Text}, {2, "SIF", Kind::Text}, {3, "DATA_PRODUCAO", Kind::Date},
                 {4, "CODIGO_PRODUTO", Kind::Number}, {5, "DESCRICAO_PRODUTO", Kind::Text},
                 {6, "CODIGO_RASTREABILIDADE", Kind::Text}, {7, "QUANTIDADE", Kind::Count},
                 {8, "VOLUME", Kind::Count}, {9, "PESO", Kind::Weight}, {10, "OP", Kind::Number},
                 {11, "CONSERVACAO", Kind::Text}, {12, "DESTINO", Kind::Text}},
                {"PROCESSO", "DATA_PRODUCAO"}, 5, groups);
    // Deboning on three days, offal, and the cutting line without a title.
    EXPECT_GE(groups, 4u);
  }
  {
    SCOPED_TRACE("Entradas");
    expectTable(wb.sheets.at("Entradas"), data.cds_RelEntradas,
                {"Descrição", "Entradas", "Peças", "Peso", "Data Abate", "O.P.", "Procedência", "SIF"},
                {{1, "DESCRICAO", Kind::Text}, {2, "TIPO", Kind::Text}, {3, "TOTAL", Kind::Count},
                 {4, "PESO", Kind::Weight}, {5, "DATA_ABATE", Kind::ShortDate}, {6, "OP", Kind::Number},
                 {7, "PROCEDENCIA", Kind::Text}, {8, "SIF", Kind::Text}},
                {"DESCRICAO"}, 2, groups);
    EXPECT_GE(groups, 2u);
  }

  // The traceability code with the report's mask: the picanha of order 500
  // made on day 0 carries the digits 12340001.
  const test::ReadSheet& rel = wb.sheets.at("Relatorio");
  bool picanha = false;
  for (int row = 2; row <= rel.lastRow(); ++row) {
    const test::ReadCell* desc = rel.cell(row, 5);
    const test::ReadCell* op = rel.cell(row, 10);
    const test::ReadCell* day = rel.cell(row, 3);
    if (desc && desc->value == "PICANHA" && op && op->value == "500" && day && day->value == isoDay(plantDay(0))) {
      picanha = true;
      ASSERT_NE(rel.cell(row, 6), nullptr);
      EXPECT_EQ(rel.cell(row, 6)->value, "1234-00/01/  -  - - ");
    }
  }
  EXPECT_TRUE(picanha);
  // Columns are as wide as what they show: the inspection lines are much
  // longer than the order numbers.
  EXPECT_GT(rel.widths.at("B"), 40);
  EXPECT_LT(rel.widths.at("J"), 15);
  EXPECT_GE(rel.widths.at("J"), 7);

  const test::ReadSheet& filtros = wb.sheets.at("Filtros");
  const std::vector<std::string> lines = {"Linha de Produção: <Todas>", "Data Produção: 09/03/2026 A 11/03/2026",
                                          "Ordem Produção: <Todas>", "Destino: <Todos>",
                                          "Tipo Peça: "};
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_NE(filtros.cell(static_cast<int>(i + 1), 1), nullptr) << i;
    EXPECT_EQ(filtros.cell(static_cast<int>(i + 1), 1)->value, lines[i]);
  }
  ASSERT_NE(filtros.cell(7, 2), nullptr);
  EXPECT_EQ(filtros.cell(7, 1)->value, "Emissão:");
  EXPECT_EQ(filtros.cell(7, 2)->type, 'd');
  EXPECT_EQ(filtros.cell(7, 2)->value, "2026-03-10T12:00:00");
  ASSERT_NE(filtros.cell(8, 2), nullptr);
  EXPECT_EQ(filtros.cell(8, 1)->value, "Usuario:");
  EXPECT_EQ(filtros.cell(8, 2)->value, wb.creator);
}

TEST_F(ReportWorkbook, TypedFiltersReachTheFilterSheet) {
  state.ordensProducao = "500\n600";
  state.destinos = "UE\n\nCHN";
  state.cbTraseiro = state.cbPontaAgulha = true;
  state.filtrarDataAbate = 1;
  state.dtDataAbateInicio = plantDay(-3);
  data = runReport(session.connection(), state);
  options.usuario = "INSPETOR";
  const test::ReadWorkbook wb = test::readWorkbook(write("filtros.xlsx", options));
  ASSERT_TRUE(wb.error.empty()) << wb.error;
  const test::ReadSheet& f = wb.sheets.at("Filtros");
  const std::vector<std::string> lines = {
      "Linha de Produção: <Todas>", "Data Produção: 09/03/2026 A 11/03/2026   Data Abate: 07/03/2026 A 10/03/2026",
      "Ordem Produção: 500, 600", "Destino: UE, CHN", "Tipo Peça:  Traseiro /  Ponta de Agulha / "};
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_NE(f.cell(static_cast<int>(i + 1), 1), nullptr) << i;
    EXPECT_EQ(f.cell(static_cast<int>(i + 1), 1)->value, lines[i]);
  }
  EXPECT_EQ(f.cell(8, 2)->value, "INSPETOR");
  EXPECT_EQ(wb.creator, "INSPETOR");
}

// The totals' stored values are the sums Oracle's NUMBER gives: with
// every weight 0.1 kg, a total over n rows stores n/10 (adding the doubles
// would store 0.30000000000000004 for three of them).
TEST_F(ReportWorkbook, TotalsStoreTheDecimalSums) {
  db::RowSet& rows = data.cds_Relatorio;
  const size_t peso = rows.columnIndex("PESO");
  for (size_t r = 0; r < rows.rowCount(); ++r) rows.setCell(r, peso, 0.1);
  double binary = 0;
  for (size_t r = 0; r < rows.rowCount(); ++r) binary += 0.1;
  const auto tenths = [](size_t n) {
    return std::to_string(n / 10) + (n % 10 ? "." + std::to_string(n % 10) : std::string());
  };
  ASSERT_NE(binary, std::stod(tenths(rows.rowCount()))) << "the binary sum must show the fault";

  const test::ReadWorkbook wb = test::readWorkbook(write("decimal.xlsx", options));
  ASSERT_TRUE(wb.error.empty()) << wb.error;
  const test::ReadSheet& rel = wb.sheets.at("Relatorio");
  size_t detailRows = 0, totals = 0;
  for (int row = 2; row <= rel.lastRow(); ++row) {
    const test::ReadCell* cell = rel.cell(row, 9);  // Peso
    ASSERT_NE(cell, nullptr) << row;
    if (cell->type != 'f') {
      ++detailRows;
      continue;
    }
    ++totals;
    // A group's total covers the detail rows since the previous total; the
    // report's total (the last row) all of them.
    const size_t n = row == rel.lastRow() ? rows.rowCount() : detailRows;
    EXPECT_EQ(cell->written, tenths(n)) << "row " << row;
    detailRows = row == rel.lastRow() ? detailRows : 0;
  }
  EXPECT_GT(totals, 2u);
}

// 4,700 orders of 7 digits make a line of some 42,000 characters, more
// than a cell holds (32,767): it goes on in the next row, cut between two
// orders, and the rows after it move down.
TEST_F(ReportWorkbook, ALongOrderListGoesOnInTheRowsBelow) {
  std::string memo, line = "Ordem Produção: ";
  for (int op = 1000001; op <= 1004700; ++op) {
    memo += std::to_string(op) + "\n";
    line += std::to_string(op) + (op < 1004700 ? ", " : "");
  }
  state.ordensProducao = memo;
  const test::ReadWorkbook wb = test::readWorkbook(write("ordens.xlsx", options));
  ASSERT_TRUE(wb.error.empty()) << wb.error;
  const test::ReadSheet& f = wb.sheets.at("Filtros");
  ASSERT_NE(f.cell(3, 1), nullptr);
  ASSERT_NE(f.cell(4, 1), nullptr);
  const std::string& first = f.cell(3, 1)->value;
  const std::string& second = f.cell(4, 1)->value;
  // "Ordem Produção: " (16 characters) and 3,639 orders of 9 characters
  // with their ", " fill the 32,767 exactly.
  EXPECT_TRUE(first.ends_with(", 1003639, ")) << first.substr(first.size() - 20);
  EXPECT_TRUE(second.starts_with("1003640, ")) << second.substr(0, 20);
  EXPECT_EQ(first + second, line);
  EXPECT_EQ(f.cell(5, 1)->value, "Destino: <Todos>");
  EXPECT_EQ(f.cell(8, 1)->value, "Emissão:");
  EXPECT_EQ(f.cell(9, 1)->value, "Usuario:");
}

TEST_F(ReportWorkbook, EmptyRunGivesTheHeadersAlone) {
  state.dtDataInicio = state.dtDataFim = plantDay(100);
  data = runReport(session.connection(), state);
  ASSERT_TRUE(data.cds_Relatorio.isEmpty());
  const test::ReadWorkbook wb = test::readWorkbook(write("vazio.xlsx", options));
  ASSERT_TRUE(wb.error.empty()) << wb.error;
  const test::ReadSheet& rel = wb.sheets.at("Relatorio");
  EXPECT_EQ(rel.lastRow(), 1);
  EXPECT_EQ(rel.cells.size(), 12u);
  EXPECT_EQ(rel.autoFilter, "A1:L1");
  EXPECT_EQ(wb.sheets.at("Entradas").lastRow(), 1);
  // Nobody to name from the rows: no user.
  EXPECT_EQ(wb.sheets.at("Filtros").cell(8, 2), nullptr);
}

// The server clock may stand anywhere from 1900 to 9998 (set-clock takes
// it): the run's date is the document's date beyond 2262 too, where the
// system clock's nanoseconds end.
TEST_F(ReportWorkbook, TheRunsDateMayBeAnyDateTheServerClockTakes) {
  for (const DateParts& when : {DateParts{2262, 4, 12, 0, 0, 0}, DateParts{9998, 12, 31, 23, 59, 59}}) {
    SCOPED_TRACE(when.year);
    options.emissao = TDateTime::fromParts(when);
    const test::ReadWorkbook wb = test::readWorkbook(write("futuro.xlsx", options));
    ASSERT_TRUE(wb.error.empty()) << wb.error;
    EXPECT_EQ(wb.created, isoDay(*options.emissao));
    EXPECT_EQ(wb.sheets.at("Filtros").cell(7, 2)->value, isoDay(*options.emissao));
  }
}

TEST_F(ReportWorkbook, SameRunAndDateWriteTheSameBytes) {
  const std::string a = readBytes(write("a.xlsx", options));
  const std::string b = readBytes(write("b.xlsx", options));
  ASSERT_GT(a.size(), 1000u);
  EXPECT_TRUE(a == b) << "two writes of one run differ";
  ReportWorkbookOptions later = options;
  later.emissao = TDateTime(options.emissao->days() + 1);
  EXPECT_FALSE(readBytes(write("c.xlsx", later)) == a);
  // Without constant memory (strings shared instead of inline) the same
  // cells still read the same.
  ReportWorkbookOptions inMemory = options;
  inMemory.constantMemory = false;
  const test::ReadWorkbook m = test::readWorkbook(write("m.xlsx", inMemory));
  const test::ReadWorkbook s = test::readWorkbook(db.dir().file("a.xlsx"));
  ASSERT_TRUE(m.error.empty()) << m.error;
  for (const std::string& name : s.sheetNames) {
    ASSERT_EQ(m.sheets.at(name).cells.size(), s.sheets.at(name).cells.size()) << name;
    for (const auto& [at, cell] : s.sheets.at(name).cells) {
      const test::ReadCell* other = m.sheets.at(name).cell(at.first, at.second);
      ASSERT_NE(other, nullptr);
      EXPECT_EQ(other->value, cell.value);
      EXPECT_EQ(other->cached, cell.cached);
    }
  }
}

struct BadPath {
  const char* name;
  std::string (*prepare)(const fs::path& dir);  // returns the target
  const char* reason;
};

std::string writeOld(const fs::path& p) {
  std::ofstream(p) << "conteúdo anterior";
  return p.string();
}

TEST_F(ReportWorkbook, BadOutputPathsFailClearlyAndLeaveNoFile) {
  const std::vector<BadPath> cases = {
      {"missing folder", [](const fs::path& d) { return (d / "nao-existe" / "r.xlsx").string(); },
       "does not exist"},
      {"folder in place of the file",
       [](const fs::path& d) {
         fs::create_directory(d / "pasta.xlsx");
         return (d / "pasta.xlsx").string();
       },
       "it is a folder"},
      {"read-only file",
       [](const fs::path& d) {
         const std::string p = writeOld(d / "protegido.xlsx");
         fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return p;
       },
       "the file is read-only"},
      {"read-only folder",
       [](const fs::path& d) {
         fs::create_directory(d / "somente-leitura");
         writeOld(d / "somente-leitura" / "r.xlsx");
         fs::permissions(d / "somente-leitura", fs::perms::owner_read | fs::perms::owner_exec);
         return (d / "somente-leitura" / "r.xlsx").string();
       },
       "is read-only"},
  };
  for (const BadPath& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = db.dir().path() / ("caso-" + std::to_string(&c - cases.data()));
    fs::create_directory(dir);
    const std::string target = c.prepare(dir);
    const std::set<std::string> before = listing(dir);
    const std::string old = fs::is_regular_file(target) ? readBytes(target) : "";
    try {
      writeReportWorkbook(data, state, target, options);
      ADD_FAILURE() << "written";
    } catch (const IoError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("Cannot write file \"" + target + "\""), std::string::npos) << m;
      EXPECT_NE(m.find(c.reason), std::string::npos) << m;
    }
    EXPECT_EQ(listing(dir), before);
    if (!old.empty()) {
      EXPECT_EQ(readBytes(target), old);
    }
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    for (const auto& e : fs::recursive_directory_iterator(dir))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
  }
}

TEST_F(ReportWorkbook, AFailedWriteKeepsThePreviousFileAndAGoodOneReplacesIt) {
  const fs::path target = db.dir().path() / "relatorio.xlsx";
  writeOld(target);
  const std::set<std::string> before = listing(db.dir().path());
  // Excel holds at most 32,767 characters in a cell: the writer stops
  // half-way through the first sheet.
  ReportData bad = data;
  bad.cds_Relatorio.setCell(0, bad.cds_Relatorio.columnIndex("DESCRICAO_PRODUTO"), std::string(40000, 'X'));
  try {
    writeReportWorkbook(bad, state, target.string(), options);
    ADD_FAILURE() << "written";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Relatorio"), std::string::npos) << e.what();
  }
  EXPECT_EQ(readBytes(target), "conteúdo anterior");
  EXPECT_EQ(listing(db.dir().path()), before);

  writeReportWorkbook(data, state, target.string(), options);
  EXPECT_EQ(listing(db.dir().path()), before);
  const test::ReadWorkbook wb = test::readWorkbook(target.string());
  ASSERT_TRUE(wb.error.empty()) << wb.error;
  EXPECT_EQ(wb.sheetNames.size(), 3u);
}

}  // namespace
}  // namespace rs::reports
