#include "reports/report_workbook.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/decimal_sum.h"
#include "base/path_text.h"
#include "reporting/display_format.h"
#include "reporting/output_file.h"
#include "reporting/workbook_writer.h"
#include "reports/report_formats.h"

namespace rs::reports {

using reporting::CellStyle;
using reporting::DisplayFormat;
using reporting::Style;
using reporting::Worksheet;

namespace {

constexpr const char* kTitulo = "Rastreabilidade Sintese da Desossa";
constexpr const char* kTotal = "Total";
constexpr const char* kTotalGeral = "Total geral";
// Room for the filter button beside a header's text.
constexpr double kFilterButton = 3;

enum class Kind {
  Text,
  Code,        // the traceability code, with its mask
  Number,      // a plain number (product code, order)
  Count,       // "#,##0", summed
  Weight,      // "#,##0.000", summed
  Date,        // "dd/mm/yyyy"
  ShortDate,   // the reader's short date
};

struct Coluna {
  const char* titulo;
  const char* campo;
  Kind kind;
};

// The report's columns, in the order of its detail line, with the process,
// its inspection line and the production date (printed in the group
// headers) in front.
constexpr Coluna kRelatorio[] = {
    {"Processo", "PROCESSO", Kind::Text},
    {"SIF", "SIF", Kind::Text},
    {"Data Produção", "DATA_PRODUCAO", Kind::Date},
    {"Produto", "CODIGO_PRODUTO", Kind::Number},
    {"Descrição", "DESCRICAO_PRODUTO", Kind::Text},
    {"Código de Rastreabilidade", "CODIGO_RASTREABILIDADE", Kind::Code},
    {"Peças", "QUANTIDADE", Kind::Count},
    {"Volume (cx)", "VOLUME", Kind::Count},
    {"Peso", "PESO", Kind::Weight},
    {"O.P.", "OP", Kind::Number},
    {"Conservação", "CONSERVACAO", Kind::Text},
    {"Destino", "DESTINO", Kind::Text},
};

// The entries list: its description (the list's group header) and the
// columns of its detail line, under the list's titles.
constexpr Coluna kEntradas[] = {
    {"Descrição", "DESCRICAO", Kind::Text},
    {"Entradas", "TIPO", Kind::Text},
    {"Peças", "TOTAL", Kind::Count},
    {"Peso", "PESO", Kind::Weight},
    {"Data Abate", "DATA_ABATE", Kind::ShortDate},
    {"O.P.", "OP", Kind::Number},
    {"Procedência", "PROCEDENCIA", Kind::Text},
    {"SIF", "SIF", Kind::Text},
};

// How one sheet lays out a row set: the fields whose change closes a group
// (nested, outermost first, as the report breaks), the columns a total row
// repeats from its group's first row, and the column of the totals' labels.
struct Tabela {
  std::span<const Coluna> colunas;
  std::vector<const char*> quebras;
  std::vector<size_t> repetidas;
  size_t rotulo;
};

struct Estilos {
  Style cabecalho, texto, numero, data, dataCurta, inteiro, peso;
  Style rotuloTotal, textoTotal, dataTotal, inteiroTotal, pesoTotal;
};

Estilos makeStyles(reporting::Workbook& wb) {
  using A = CellStyle::Align;
  const auto make = [&wb](const char* numberFormat, bool bold, A align = A::General, int builtinFormat = -1) {
    CellStyle s;
    s.numberFormat = numberFormat;
    s.builtinFormat = builtinFormat;
    s.bold = bold;
    s.align = align;
    return wb.addStyle(s);
  };
  Estilos e;
  e.cabecalho = make("", true);
  e.data = make(kExcelDataProducao, false, A::Left);
  e.dataCurta = make("", false, A::Left, 14);  // the reader's short date
  e.inteiro = make(kExcelInteiro, false);
  e.peso = make(kExcelPeso, false);
  e.rotuloTotal = make("", true);
  e.textoTotal = make("", true);
  e.dataTotal = make(kExcelDataProducao, true, A::Left);
  e.inteiroTotal = make(kExcelInteiro, true);
  e.pesoTotal = make(kExcelPeso, true);
  return e;
}

// The value a report sum adds for a cell: a null counts 0.
double parcela(const db::Field& f) {
  const db::Cell& c = f.cell();
  if (auto* d = std::get_if<double>(&c)) return *d;
  if (auto* i = std::get_if<int64_t>(&c)) return static_cast<double>(*i);
  if (std::holds_alternative<std::monostate>(c)) return 0;
  return f.asFloat();
}

bool summed(Kind k) { return k == Kind::Count || k == Kind::Weight; }

class SheetWriter {
 public:
  SheetWriter(Worksheet& sheet, const db::RowSet& rows, const Tabela& tabela, const Estilos& estilos,
              const FormatSettings& fs)
      : sheet_(sheet), rows_(rows), tabela_(tabela), e_(estilos), fs_(fs), inteiro_(kFormatInteiro),
        peso_(kFormatPeso), data_(kFormatDataProducao), codigo_(kFormatRastreabilidade) {
    // A row set that was never filled has no columns either: a header alone.
    if (rows.columnCount() == 0) return;
    for (const Coluna& c : tabela.colunas) campos_.push_back(rows.columnIndex(c.campo));
    for (const char* q : tabela.quebras) quebras_.push_back(rows.columnIndex(q));
  }

  void write() {
    const std::vector<std::pair<size_t, size_t>> grupos = groups();
    const auto ncols = static_cast<Worksheet::Col>(tabela_.colunas.size());
    for (Worksheet::Col c = 0; c < ncols; ++c) {
      sheet_.writeText(0, c, tabela_.colunas[c].titulo, e_.cabecalho);
      sheet_.widen(c, tabela_.colunas[c].titulo, kFilterButton);
    }
    sheet_.freezeRows(1);
    // Detail rows and one total row per group; the report's total row
    // stays outside the filter range, so filtering never hides it.
    const auto lastFiltered = static_cast<Worksheet::Row>(rows_.rowCount() + grupos.size());
    sheet_.autoFilter(0, 0, lastFiltered, static_cast<Worksheet::Col>(ncols - 1));
    if (grupos.empty()) return;

    Worksheet::Row row = 1;
    for (const auto& [first, last] : grupos) {
      const Worksheet::Row firstRow = row;
      for (size_t r = first; r < last; ++r) {
        sheet_.setRowLevel(row, 2);
        writeDetail(row++, r);
      }
      sheet_.setRowLevel(row, 1);
      writeTotal(row, first, last, firstRow, row - 1, Total::Group);
      ++row;
    }
    writeTotal(row, 0, rows_.rowCount(), 1, row - 1, Total::Report);
    widenNumberColumns();
  }

 private:
  // [first, last) row ranges of the innermost groups, as the report breaks.
  std::vector<std::pair<size_t, size_t>> groups() const {
    std::vector<std::pair<size_t, size_t>> out;
    const size_t n = rows_.rowCount();
    for (size_t first = 0, last; first < n; first = last) {
      for (last = first + 1; last < n; ++last) {
        bool same = true;
        for (size_t q : quebras_) same = same && rows_.cell(last, q) == rows_.cell(first, q);
        if (!same) break;
      }
      out.emplace_back(first, last);
    }
    return out;
  }

  void writeDetail(Worksheet::Row row, size_t r) {
    for (Worksheet::Col c = 0; c < campos_.size(); ++c) writeCell(row, c, r, false);
  }

  void writeCell(Worksheet::Row row, Worksheet::Col c, size_t r, bool total) {
    const db::Field f = rows_.field(r, campos_[c]);
    const Kind kind = tabela_.colunas[c].kind;
    if (f.isNull()) {
      if (kind == Kind::Count || kind == Kind::Weight) sheet_.writeBlank(row, c, numberStyle(kind, total));
      return;
    }
    switch (kind) {
      case Kind::Text: sheet_.writeText(row, c, f.asString(), total ? e_.textoTotal : e_.texto); break;
      case Kind::Code: sheet_.writeText(row, c, codigo_.formatText(f.asString(), fs_), e_.texto); break;
      case Kind::Number: {
        const double v = f.asFloat();
        sheet_.writeNumber(row, c, v, e_.numero);
        note(c, v);
        break;
      }
      case Kind::Count:
      case Kind::Weight: {
        const double v = parcela(f);
        sheet_.writeNumber(row, c, v, numberStyle(kind, total));
        note(c, v);
        break;
      }
      case Kind::Date: {
        const TDateTime d = f.asDateTime();
        sheet_.writeDate(row, c, d, total ? e_.dataTotal : e_.data, data_.formatDate(d, fs_));
        break;
      }
      case Kind::ShortDate: {
        const TDateTime d = f.asDateTime();
        sheet_.writeDate(row, c, d, e_.dataCurta, dateToStr(d, fs_));
        break;
      }
    }
  }

  Style numberStyle(Kind k, bool total) const {
    if (k == Kind::Weight) return total ? e_.pesoTotal : e_.peso;
    return total ? e_.inteiroTotal : e_.inteiro;
  }
  std::string shown(Kind k, double v) const {
    if (k == Kind::Weight) return peso_.formatNumber(v, fs_);
    if (k == Kind::Count) return inteiro_.formatNumber(v, fs_);
    return reporting::plainNumberText(v, fs_);
  }

  // Number columns are as wide as their widest value: the one of largest
  // magnitude (with a sign when any is negative). Plain numbers with
  // decimals show as many digits as they have, so each is measured.
  struct Extent {
    double maxAbs = 0;
    bool negative = false;
    bool any = false;
  };
  void note(Worksheet::Col c, double v) {
    const Kind kind = tabela_.colunas[c].kind;
    if (kind == Kind::Number && v != std::trunc(v)) {
      sheet_.widen(c, shown(kind, v));
      return;
    }
    if (extents_.size() <= c) extents_.resize(c + 1u);
    Extent& e = extents_[c];
    e.any = true;
    e.negative = e.negative || v < 0;
    e.maxAbs = std::max(e.maxAbs, std::fabs(v));
  }
  void widenNumberColumns() {
    for (Worksheet::Col c = 0; c < extents_.size(); ++c) {
      const Extent& e = extents_[c];
      if (e.any) sheet_.widen(c, shown(tabela_.colunas[c].kind, e.negative ? -e.maxAbs : e.maxAbs));
    }
  }

  // A total row over the rows [first, last) of the row set, which occupy
  // sheet rows [firstRow, lastRow]: the group's repeated columns, the
  // label, and per summed column a SUBTOTAL over those sheet rows (totals
  // in between are skipped by SUBTOTAL itself) with the report's sum.
  enum class Total { Group, Report };
  void writeTotal(Worksheet::Row row, size_t first, size_t last, Worksheet::Row firstRow, Worksheet::Row lastRow,
                  Total total) {
    const bool grupo = total == Total::Group;
    const char* rotulo = grupo ? kTotal : kTotalGeral;
    for (Worksheet::Col c = 0; c < campos_.size(); ++c) {
      const Kind kind = tabela_.colunas[c].kind;
      if (summed(kind)) {
        // Added as decimals, as Oracle's SUM adds the NUMBERs: 0.1 + 0.2 is 0.3.
        DecimalSum decimal;
        for (size_t r = first; r < last; ++r) decimal.add(parcela(rows_.field(r, campos_[c])));
        const double soma = decimal.value();
        const std::string formula =
            "SUBTOTAL(9," + Worksheet::cellName(firstRow, c) + ":" + Worksheet::cellName(lastRow, c) + ")";
        sheet_.writeFormula(row, c, formula, soma, numberStyle(kind, true));
        note(c, soma);
      } else if (c == tabela_.rotulo) {
        sheet_.writeText(row, c, rotulo, e_.rotuloTotal);
      } else if (grupo && isRepeated(c)) {
        writeCell(row, c, first, true);
      }
    }
  }

  bool isRepeated(size_t c) const {
    for (size_t k : tabela_.repetidas)
      if (k == c) return true;
    return false;
  }

  Worksheet& sheet_;
  const db::RowSet& rows_;
  const Tabela& tabela_;
  const Estilos& e_;
  const FormatSettings& fs_;
  DisplayFormat inteiro_, peso_, data_, codigo_;
  std::vector<size_t> campos_, quebras_;
  std::vector<Extent> extents_;
};

void writeFiltros(Worksheet& sheet, const ReportState& state, TDateTime emissao, const std::string& usuario,
                  const Estilos& e, const FormatSettings& fs) {
  const HeaderLines h = buildHeaderLines(state);
  Worksheet::Row row = 0;
  // A line longer than a cell holds (thousands of orders) goes on in the
  // rows below it, cut after a ", " between two values.
  for (const std::string* line : {&h.linhaProducao, &h.datas, &h.ordemProducao, &h.destino, &h.tipoPeca}) {
    for (std::string_view piece : Worksheet::textPieces(*line, ", ")) sheet.writeText(row++, 0, piece, e.texto);
  }
  ++row;
  sheet.writeText(row, 0, "Emissão:", e.cabecalho);
  sheet.writeDate(row, 1, emissao, e.dataCurta, dateToStr(emissao, fs));
  ++row;
  sheet.writeText(row, 0, "Usuario:", e.cabecalho);
  sheet.writeText(row, 1, usuario, e.texto);
}

std::string usuarioOf(const ReportData& data, const ReportWorkbookOptions& options) {
  if (!options.usuario.empty() || data.cds_Relatorio.isEmpty()) return options.usuario;
  const db::Field f = data.cds_Relatorio.field(0, "NOME_USUARIO");
  return f.isNull() ? std::string() : f.asString();
}

}  // namespace

void addReportSheets(reporting::Workbook& workbook, const ReportData& data, const ReportState& state,
                     const ReportWorkbookOptions& options) {
  const Estilos estilos = makeStyles(workbook);
  const FormatSettings& fs = options.format;

  // Columns: Processo 0, Data Produção 2, Descrição 4. The inspection line
  // is not repeated: the rows of one date may come from several lines.
  const Tabela relatorio{kRelatorio, {"PROCESSO", "DATA_PRODUCAO"}, {0, 2}, 4};
  SheetWriter(workbook.addSheet(kSheetRelatorio), data.cds_Relatorio, relatorio, estilos, fs).write();

  // Columns: Descrição 0, Entradas 1.
  const Tabela entradas{kEntradas, {"DESCRICAO"}, {0}, 1};
  SheetWriter(workbook.addSheet(kSheetEntradas), data.cds_RelEntradas, entradas, estilos, fs).write();

  writeFiltros(workbook.addSheet(kSheetFiltros), state, options.emissao.value_or(localNow()),
               usuarioOf(data, options), estilos, fs);
}

void writeReportWorkbook(const ReportData& data, const ReportState& state, reporting::OutputFile& output,
                         const ReportWorkbookOptions& options) {
  ReportWorkbookOptions o = options;
  o.usuario = usuarioOf(data, options);
  if (!o.emissao) o.emissao = localNow();
  reporting::WorkbookOptions wo;
  wo.title = kTitulo;
  wo.author = o.usuario;
  wo.creationDate = options.emissao;  // fixed only when the caller fixed it
  wo.constantMemory = o.constantMemory;
  wo.temporaryFolder = o.temporaryFolder;
  reporting::Workbook workbook(pathToUtf8(output.tempPath()), wo);
  addReportSheets(workbook, data, state, o);
  workbook.close();
}

void writeReportWorkbook(const ReportData& data, const ReportState& state, const std::string& path,
                         const ReportWorkbookOptions& options) {
  reporting::OutputFile output(utf8ToPath(path));
  writeReportWorkbook(data, state, output, options);
  output.commit();
}

}  // namespace rs::reports
