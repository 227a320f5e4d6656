// rastreabilidade --xlsx as a user runs it on the small plant: the
// workbook, the CSV files and the PDF of one run agree on every row and
// every sum; a bad workbook path fails the run and leaves nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/format_settings.h"
#include "reporting/display_format.h"
#include "reports/report_formats.h"
#include "small_plant.h"
#include "support/run_command.h"
#include "workbook_reader.h"

namespace {

namespace fs = std::filesystem;

using Result = rs::test::CommandResult;
using rs::test::runCommand;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The tool's CSV: a header line, then one line per row; a field with a
// comma, quote or line break is quoted with its quotes doubled.
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') rows.back().back() += '"', ++i;
      else if (c == '"') quoted = false;
      else rows.back().back() += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      if (i + 1 < text.size()) rows.emplace_back(1);
    } else {
      rows.back().back() += c;
    }
  }
  return rows;
}

struct Csv {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  const std::string& at(size_t row, const std::string& column) const {
    for (size_t c = 0; c < header.size(); ++c)
      if (header[c] == column) return rows[row][c];
    throw std::runtime_error("no CSV column " + column);
  }
};

Csv readCsv(const fs::path& p) {
  auto all = parseCsv(readFile(p));
  Csv csv;
  csv.header = all.front();
  csv.rows.assign(all.begin() + 1, all.end());
  return csv;
}

double number(const std::string& s) { return s.empty() ? 0 : std::stod(s); }

// The sheet's detail rows (total rows left out), by their sheet row.
std::vector<int> detailRows(const rs::test::ReadSheet& sheet, int labelColumn) {
  std::vector<int> out;
  for (int r = 2; r <= sheet.lastRow(); ++r) {
    const rs::test::ReadCell* label = sheet.cell(r, labelColumn);
    if (label && (label->value == "Total" || label->value == "Total geral") && label->bold) continue;
    out.push_back(r);
  }
  return out;
}

// What a sheet column shows from a CSV column.
enum class As { Text, Number, Date, Code };
struct Pair {
  int column;
  const char* csv;
  As as;
};

void expectRowsAgree(const rs::test::ReadSheet& sheet, const Csv& csv, int labelColumn, const std::vector<Pair>& pairs) {
  const std::vector<int> rows = detailRows(sheet, labelColumn);
  ASSERT_EQ(rows.size(), csv.rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("CSV row " + std::to_string(i + 1));
    for (const Pair& p : pairs) {
      const std::string& want = csv.at(i, p.csv);
      const rs::test::ReadCell* cell = sheet.cell(rows[i], p.column);
      if (want.empty()) {
        if (p.as != As::Number) {
          EXPECT_EQ(cell, nullptr) << p.csv;
        }
        continue;
      }
      ASSERT_NE(cell, nullptr) << p.csv;
      switch (p.as) {
        case As::Text: EXPECT_EQ(cell->value, want) << p.csv; break;
        case As::Number: EXPECT_NEAR(cell->number(), number(want), 1e-9 * std::max(1.0, std::fabs(number(want)))) << p.csv; break;
        case As::Date: EXPECT_EQ(cell->value, want + "T00:00:00") << p.csv; break;
        case As::Code: {
          // The mask adds separators and fills missing places with blanks.
          std::string digits;
          for (char c : cell->value)
            if (c != '-' && c != '/' && c != ' ') digits += c;
          EXPECT_EQ(digits, want) << cell->value;
          break;
        }
      }
    }
  }
}

// The report's formats with this computer's separators, as the PDF prints.
std::string shown(double v, const char* format) {
  return rs::reporting::DisplayFormat(format).formatNumber(v, rs::readSystemFormatSettings());
}

// True when one line of the PDF's text holds the texts in this order.
bool onOneLine(const std::string& text, const std::vector<std::string>& parts) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    size_t at = 0;
    bool all = true;
    for (const std::string& p : parts) {
      at = line.find(p, at);
      if (at == std::string::npos) {
        all = false;
        break;
      }
      at += p.size();
    }
    if (all) return true;
  }
  return false;
}

class WorkbookCli : public ::testing::Test {
 protected:
  WorkbookCli() {
    rs::test::addSmallPlant(db);
  }
  Result run(const std::string& args) {
    return runCommand(std::string("RASTREABILIDADE_PASSWORD=") + rs::test::kTestPassword +
                      " RASTREABILIDADE_ROLE_PASSWORD=" + rs::test::kTestRolePassword + " " + RS_CLI_TOOL + " --db " +
                      db.connectIdentifier() + " --user " + rs::test::kTestUser + " --company 1 " + args);
  }
  rs::test::TestDatabase db;
};

TEST_F(WorkbookCli, WorkbookCsvAndPdfOfOneRunAgree) {
  const fs::path dir = db.dir().path();
  const Result r = run("--production 09/03/2026..11/03/2026 --pdf " + (dir / "r.pdf").string() + " --csv " +
                       (dir / "csv").string() + " --xlsx " + (dir / "r.xlsx").string());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("wrote " + (dir / "r.xlsx").string()), std::string::npos) << r.output;

  const rs::test::ReadWorkbook wb = rs::test::readWorkbook((dir / "r.xlsx").string());
  ASSERT_TRUE(wb.error.empty()) << wb.error;
  const Csv relatorio = readCsv(dir / "csv" / "relatorio.csv");
  const Csv entradas = readCsv(dir / "csv" / "entradas.csv");
  ASSERT_GT(relatorio.rows.size(), 3u);
  ASSERT_GT(entradas.rows.size(), 2u);
  {
    SCOPED_TRACE("Relatorio");
    expectRowsAgree(wb.sheets.at("Relatorio"), relatorio, 5,
                    {{1, "PROCESSO", As::Text}, {2, "SIF", As::Text}, {3, "DATA_PRODUCAO", As::Date},
                     {4, "CODIGO_PRODUTO", As::Number}, {5, "DESCRICAO_PRODUTO", As::Text},
                     {6, "CODIGO_RASTREABILIDADE", As::Code}, {7, "QUANTIDADE", As::Number},
                     {8, "VOLUME", As::Number}, {9, "PESO", As::Number}, {10, "OP", As::Number},
                     {11, "CONSERVACAO", As::Text}, {12, "DESTINO", As::Text}});
  }
  {
    SCOPED_TRACE("Entradas");
    expectRowsAgree(wb.sheets.at("Entradas"), entradas, 2,
                    {{1, "DESCRICAO", As::Text}, {2, "TIPO", As::Text}, {3, "TOTAL", As::Number},
                     {4, "PESO", As::Number}, {5, "DATA_ABATE", As::Date}, {6, "OP", As::Number},
                     {7, "PROCEDENCIA", As::Text}, {8, "SIF", As::Text}});
  }

  // Every total row of the workbook: its stored sums equal the CSV's rows
  // above it, and the PDF prints the same figures on one line.
  const Result pdf = runCommand("pdftotext -layout " + (dir / "r.pdf").string() + " -");
  ASSERT_EQ(pdf.exitCode, 0) << pdf.output;
  struct Sheet {
    const char* name;
    const Csv& csv;
    int label;
    std::vector<std::pair<int, const char*>> sums;  // sheet column, format
  };
  const Sheet sheets[] = {
      {"Relatorio", relatorio, 5, {{7, rs::reports::kFormatInteiro}, {8, rs::reports::kFormatInteiro},
                                   {9, rs::reports::kFormatPeso}}},
      {"Entradas", entradas, 2, {{3, rs::reports::kFormatInteiro}, {4, rs::reports::kFormatPeso}}},
  };
  for (const Sheet& s : sheets) {
    SCOPED_TRACE(s.name);
    const rs::test::ReadSheet& sheet = wb.sheets.at(s.name);
    const std::vector<const char*> fields =
        std::string(s.name) == "Relatorio" ? std::vector<const char*>{"QUANTIDADE", "VOLUME", "PESO"}
                                           : std::vector<const char*>{"TOTAL", "PESO"};
    std::vector<double> group(fields.size()), all(fields.size());
    size_t csvRow = 0;
    int totals = 0;
    for (int row = 2; row <= sheet.lastRow(); ++row) {
      const rs::test::ReadCell* label = sheet.cell(row, s.label);
      const bool total = label && label->bold && (label->value == "Total" || label->value == "Total geral");
      if (!total) {
        for (size_t k = 0; k < fields.size(); ++k) {
          group[k] += number(s.csv.at(csvRow, fields[k]));
          all[k] += number(s.csv.at(csvRow, fields[k]));
        }
        ++csvRow;
        continue;
      }
      ++totals;
      const std::vector<double>& want = label->value == "Total" ? group : all;
      std::vector<std::string> printed;
      for (size_t k = 0; k < fields.size(); ++k) {
        const rs::test::ReadCell* t = sheet.cell(row, s.sums[k].first);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->type, 'f');
        EXPECT_NEAR(t->cachedNumber(), want[k], 1e-9) << fields[k] << " at row " << row;
        printed.push_back(shown(t->cachedNumber(), s.sums[k].second));
      }
      EXPECT_TRUE(onOneLine(pdf.output, printed)) << "sums at sheet row " << row << ": " << printed[0] << " ... "
                                                  << printed.back() << "\n" << pdf.output;
      std::fill(group.begin(), group.end(), 0);
    }
    EXPECT_EQ(csvRow, s.csv.rows.size());
    EXPECT_GE(totals, 3);
  }
}

// 4,700 typed orders: more than a cell of the "Filtros" sheet holds. The
// workbook continues the list on the next row, and the PDF is written too.
TEST_F(WorkbookCli, ALongOrderListIsWrittenToEveryOutput) {
  std::string orders;
  for (int op = 1000001; op <= 1004700; ++op) orders += (orders.empty() ? "" : ",") + std::to_string(op);
  const std::string xlsx = db.dir().file("ordens.xlsx"), pdf = db.dir().file("ordens.pdf");
  const Result r = run("--orders " + orders + " --xlsx " + xlsx + " --pdf " + pdf);
  ASSERT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
  EXPECT_NE(r.output.find("wrote " + xlsx), std::string::npos) << r.output.substr(0, 2000);
  EXPECT_NE(r.output.find("wrote " + pdf), std::string::npos) << r.output.substr(0, 2000);
  const rs::test::ReadWorkbook wb = rs::test::readWorkbook(xlsx);
  ASSERT_TRUE(wb.error.empty()) << wb.error;
  const rs::test::ReadSheet& filtros = wb.sheets.at("Filtros");
  ASSERT_NE(filtros.cell(4, 1), nullptr);
  // "Ordem Produção: " (16 characters) and 3,639 orders of 9 characters
  // with their ", " fill the 32,767 exactly.
  EXPECT_TRUE(filtros.cell(3, 1)->value.ends_with(", 1003639, ")) << filtros.cell(3, 1)->value.size();
  EXPECT_TRUE(filtros.cell(4, 1)->value.starts_with("1003640, ")) << filtros.cell(4, 1)->value.substr(0, 40);
  EXPECT_TRUE(filtros.cell(4, 1)->value.ends_with(", 1004700"));
}

// A workbook that cannot be written (a full device) is named with the
// system's reason; the PDF and the CSV files of the run are still written.
TEST_F(WorkbookCli, AFailingOutputIsNamedAndTheOthersAreWritten) {
  const std::string pdf = db.dir().file("r.pdf"), csv = db.dir().file("csv");
  const Result r = run("--production 10/03/2026..10/03/2026 --xlsx /dev/full --pdf " + pdf + " --csv " + csv);
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("--xlsx '/dev/full' not written: "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("\"/dev/full\": No space left on device"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("wrote " + pdf), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("wrote " + csv + "/relatorio.csv"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("not written: --xlsx '/dev/full'"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(pdf));
  EXPECT_TRUE(fs::exists(csv + "/entradas.csv"));
}

TEST_F(WorkbookCli, ABadWorkbookPathFailsTheRunAndWritesNothing) {
  const fs::path missing = db.dir().path() / "nao-existe" / "r.xlsx";
  const Result r = run("--production 10/03/2026..10/03/2026 --xlsx " + missing.string());
  EXPECT_NE(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find(missing.string()), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(missing.parent_path()));

  fs::create_directory(db.dir().path() / "r.xlsx");
  const Result folder = run("--production 10/03/2026..10/03/2026 --xlsx " + (db.dir().path() / "r.xlsx").string());
  EXPECT_NE(folder.exitCode, 0) << folder.output;
  EXPECT_TRUE(fs::is_empty(db.dir().path() / "r.xlsx"));
}

}  // namespace
