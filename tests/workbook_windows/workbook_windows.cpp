// The run's workbook written by the Windows build, for the wine test
// (run-workbook-wine.sh): a file whose name has Portuguese letters, written
// twice (the second replaces the first) into the folder given, and a target
// in a missing folder that must be refused. Prints what it did; exit 1 on
// any unexpected outcome.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text_encoding.h"
#include "reports/report_workbook.h"

namespace {

using rs::db::Cell;
using rs::db::Column;
using rs::db::FieldType;

rs::db::RowSet relatorio() {
  std::vector<Column> columns;
  for (auto [name, type] : std::vector<std::pair<const char*, FieldType>>{
           {"SIF", FieldType::Text}, {"CODIGO_RASTREABILIDADE", FieldType::Text}, {"VOLUME", FieldType::Double},
           {"PESO", FieldType::Double}, {"MEDIA_VOLUME", FieldType::Double}, {"MEDIA_PECAS", FieldType::Text},
           {"DATA_PRODUCAO", FieldType::DateTime}, {"CODIGO_PRODUTO", FieldType::Double},
           {"DESCRICAO_PRODUTO", FieldType::Text}, {"CONSERVACAO", FieldType::Text}, {"DESTINO", FieldType::Text},
           {"TIPO_PROCESSO", FieldType::Text}, {"PROCESSO", FieldType::Text}, {"NOME_USUARIO", FieldType::Text},
           {"QUANTIDADE", FieldType::Double}, {"OP", FieldType::Double}})
    columns.push_back(Column{name, type, {}});
  rs::db::RowSet rows(columns);
  const double day = rs::TDateTime::fromDate(2026, 3, 10).days();
  const std::string sif = "Serviço de Inspeção Federal - SIF 1234 - CAMPO GRANDE-MS";
  const std::string processo = "Rastreabilidade - Síntese de Desossa (Produção)";
  rows.appendRow({Cell(sif), Cell(std::string("12340001")), Cell(2.0), Cell(33.0), Cell(16.5), Cell(std::string("2,54")),
                  Cell(day), Cell(1001.0), Cell(std::string("PICANHA")), Cell(std::string("RESFRIADO")),
                  Cell(std::string("UNIÃO EUROPEIA")), Cell(std::string("D")), Cell(processo),
                  Cell(std::string("INSPETOR")), Cell(13.0), Cell(500.0)});
  rows.appendRow({Cell(sif), Cell(), Cell(1.0), Cell(10.25), Cell(10.25), Cell(std::string("2,56")), Cell(day),
                  Cell(2001.0), Cell(std::string("COSTELA")), Cell(std::string("CONGELADO")), Cell(std::string("MI")),
                  Cell(std::string("D")), Cell(processo), Cell(std::string("INSPETOR")), Cell(4.0), Cell(500.0)});
  return rows;
}

rs::db::RowSet entradas() {
  std::vector<Column> columns;
  for (auto [name, type] : std::vector<std::pair<const char*, FieldType>>{
           {"DESCRICAO", FieldType::Text}, {"ORDEM", FieldType::Double}, {"TIPO", FieldType::Text},
           {"SIF", FieldType::Text}, {"DATA_ABATE", FieldType::DateTime}, {"PROCEDENCIA", FieldType::Text},
           {"CLASSIFICADO_ABATE", FieldType::Text}, {"CLASSIFICACAO_RASTREABILIDADE", FieldType::Text},
           {"OP", FieldType::Double}, {"TOTAL", FieldType::Double}, {"PESO", FieldType::Double}})
    columns.push_back(Column{name, type, {}});
  rs::db::RowSet rows(columns);
  rows.appendRow({Cell(std::string("TRASEIRO")), Cell(1.0), Cell(std::string("UNIÃO EUROPEIA")),
                  Cell(std::string("1234")), Cell(rs::TDateTime::fromDate(2026, 3, 9).days()),
                  Cell(std::string("PRÓPRIA")), Cell(std::string("S")), Cell(std::string("LISTA TRACES")), Cell(501.0),
                  Cell(3.0), Cell(300.5)});
  return rows;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rs_workbook_windows <folder>\n");
    return 2;
  }
  const std::wstring wfolder = argv[1];
  const std::string folder = rs::wideToUtf8(wfolder);
  rs::reports::ReportData data{relatorio(), entradas()};
  rs::reports::ReportState state;
  state.destinos = "UE\nMI";
  rs::reports::ReportWorkbookOptions options;
  options.emissao = rs::TDateTime(rs::TDateTime::fromDate(2026, 3, 10).days() + 0.5);
  try {
    const std::string target = folder + "\\relatório síntese.xlsx";
    rs::reports::writeReportWorkbook(data, state, target, options);
    rs::reports::writeReportWorkbook(data, state, target, options);
    std::printf("written twice\n");
  } catch (const std::exception& e) {
    std::printf("write failed: %s\n", e.what());
    return 1;
  }
  try {
    rs::reports::writeReportWorkbook(data, state, folder + "\\não-existe\\x.xlsx", options);
    std::printf("a missing folder was accepted\n");
    return 1;
  } catch (const rs::IoError& e) {
    std::printf("refused: %s\n", e.what());
  }
  return 0;
}
