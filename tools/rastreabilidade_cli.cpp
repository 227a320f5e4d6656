// rastreabilidade: the deboning traceability summary from the command line.
// Fills a report state as the report window would, runs the report (filter
// lists, both statements) and writes the document as PDF, the run as an
// Excel workbook and/or both row sets as CSV files.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/format_settings.h"
#include "base/number_text.h"
#include "base/path_text.h"
#include "db/query.h"
#include "reporting/layout.h"
#include "reporting/pdf_writer.h"
#include "reports/report_document.h"
#include "reports/report_run.h"
#include "reports/report_workbook.h"
#include "session/database_routines.h"
#include "session/global_library.h"
#include "tools/command_line.h"

namespace {

using rs::tools::CommandLine;
using rs::tools::UsageError;

constexpr const char* kUsage =
    "usage:\n"
    "  rastreabilidade --db (embedded:<file> | <oracle connect identifier>) --user U [--password P]\n"
    "                  [--company C] [--line KEY]\n"
    "                  [--production FROM..TO | --no-production-dates] [--slaughter FROM..TO]\n"
    "                  [--orders LIST] [--destinations LIST] [--pieces traseiro,ponta,dianteiro]\n"
    "                  [--pdf FILE] [--xlsx FILE] [--csv DIR]\n"
    "  Dates are dd/mm/yyyy or yyyy-mm-dd. LIST is comma- or newline-separated; each item is one\n"
    "  line of the window's memo. Defaults as the report window: production dates today..today\n"
    "  (server clock), no slaughter dates, every line, every piece type, no typed orders.\n"
    "  --csv writes relatorio.csv and entradas.csv into DIR. The password also comes from\n"
    "  RASTREABILIDADE_PASSWORD, the role password from RASTREABILIDADE_ROLE_PASSWORD.\n";

rs::TDateTime parseDate(const std::string& text) {
  int a = 0, b = 0, c = 0;
  char tail = 0;
  int y, m, d;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &a, &b, &c, &tail) == 3 && text.size() == 10) {
    y = a, m = b, d = c;
  } else if (std::sscanf(text.c_str(), "%2d/%2d/%4d%c", &a, &b, &c, &tail) == 3 && text.size() == 10) {
    d = a, m = b, y = c;
  } else {
    throw UsageError("'" + text + "' is not a date (dd/mm/yyyy or yyyy-mm-dd)");
  }
  if (!rs::isValidDate(y, m, d)) throw UsageError("'" + text + "' is not a valid date");
  return rs::TDateTime::fromParts({y, m, d});
}

std::pair<rs::TDateTime, rs::TDateTime> parseRange(const std::string& option, const std::string& text) {
  const size_t dots = text.find("..");
  if (dots == std::string::npos) throw UsageError(option + " takes FROM..TO, not '" + text + "'");
  return {parseDate(text.substr(0, dots)), parseDate(text.substr(dots + 2))};
}

// A comma-separated list becomes memo lines.
std::string memoFrom(const std::string& list) {
  std::string memo;
  for (char c : list) memo += (c == ',') ? '\n' : c;
  return memo;
}

void setPieces(rs::reports::ReportState& s, const std::string& list) {
  s.cbTraseiro = s.cbPontaAgulha = s.cbDianteiro = false;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) {
    if (item == "traseiro") s.cbTraseiro = true;
    else if (item == "ponta") s.cbPontaAgulha = true;
    else if (item == "dianteiro") s.cbDianteiro = true;
    else if (!item.empty()) throw UsageError("unknown piece type '" + item + "' (traseiro, ponta, dianteiro)");
  }
}

std::string csvField(const rs::db::Field& f) {
  if (f.isNull()) return {};
  std::string v;
  if (f.type() == rs::db::FieldType::Double) {
    // Fifteen significant digits: the sums the server makes print as stored.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", f.asFloat());
    v = buf;
  } else {
    v = f.asString();
  }
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string q = "\"";
  for (char c : v) q += (c == '"') ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

void writeCsv(const rs::db::RowSet& rows, const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary);
  if (!out) throw rs::Error("cannot write '" + rs::pathToUtf8(file) + "'");
  for (size_t c = 0; c < rows.columnCount(); ++c) out << (c ? "," : "") << rows.column(c).name;
  out << "\r\n";
  for (size_t r = 0; r < rows.rowCount(); ++r) {
    for (size_t c = 0; c < rows.columnCount(); ++c) out << (c ? "," : "") << csvField(rows.field(r, c));
    out << "\r\n";
  }
  if (!out) throw rs::Error("cannot write '" + rs::pathToUtf8(file) + "'");
}

// Hands pages to the PDF writer and tells how far the layout is.
class ProgressSink : public rs::reporting::PageSink {
 public:
  explicit ProgressSink(rs::reporting::PageSink& next) : next_(next) {}
  void addPage(const rs::reporting::Page& page, const rs::reporting::ImageStore& images) override {
    next_.addPage(page, images);
    ++pages;
    if (pages % 10 == 0) std::cerr << "rastreabilidade: " << pages << " page(s) laid out\n";
  }
  int pages = 0;

 private:
  rs::reporting::PageSink& next_;
};

int run(const CommandLine& cl) {
  const auto db = cl.value("--db");
  if (!db) throw UsageError("--db is required");
  const std::string user = cl.required("--user");
  const std::string password = cl.required("--password", "RASTREABILIDADE_PASSWORD");
  const auto pdf = cl.value("--pdf");
  const auto csv = cl.value("--csv");
  const auto xlsx = cl.value("--xlsx");
  if (!pdf && !csv && !xlsx) throw UsageError("nothing to write: give --pdf FILE, --xlsx FILE and/or --csv DIR");
  if (cl.flag("--no-production-dates") && cl.value("--production"))
    throw UsageError("--production and --no-production-dates exclude each other");

  rs::reports::ReportState state;
  std::optional<std::pair<rs::TDateTime, rs::TDateTime>> producao, abate;
  if (auto v = cl.value("--production")) producao = parseRange("--production", *v);
  if (auto v = cl.value("--slaughter")) abate = parseRange("--slaughter", *v);
  if (auto v = cl.value("--orders")) state.ordensProducao = memoFrom(*v);
  if (auto v = cl.value("--destinations")) state.destinos = memoFrom(*v);
  if (auto v = cl.value("--pieces")) setPieces(state, *v);
  std::string company = "1";
  if (auto v = cl.value("--company")) {
    if (!rs::tryStrToFloat(*v, rs::FormatSettings{.decimalSeparator = '.'})) throw UsageError("'" + *v + "' is not a company code");
    company = *v;
  }
  std::optional<double> line;
  if (auto v = cl.value("--line")) {
    auto n = rs::tryStrToFloat(*v, rs::FormatSettings{.decimalSeparator = '.'});
    if (!n) throw UsageError("'" + *v + "' is not a production-line key");
    line = *n;
  }

  rs::session::TGlobal_Library library;
  rs::db::Connection& connection = library.DBXConnection;
  connection.setDatabase(*db);
  connection.setUserName(user);
  connection.setPassword(password);
  connection.setParam("DEFAULT COMPANY", company);

  // The window's defaults: both ranges from the server clock, production on.
  const rs::TDateTime hoje = rs::session::GetDataHoraServidor(connection).dateOnly();
  state.dtDataInicio = state.dtDataFim = state.dtDataAbateInicio = state.dtDataAbateFim = hoje;
  state.filtrarDataProducao = cl.flag("--no-production-dates") ? 0 : 1;
  if (producao) std::tie(*state.dtDataInicio, *state.dtDataFim) = *producao;
  if (abate) {
    std::tie(*state.dtDataAbateInicio, *state.dtDataAbateFim) = *abate;
    state.filtrarDataAbate = 1;
  }
  if (line && *line != 0) {
    rs::db::Query q(connection);
    q.setSql(rs::reports::toLines(rs::reports::Q_LinhaProducaoSql));
    q.open();
    bool found = false;
    for (q.first(); !q.eof(); q.next()) {
      if (q.fieldByName("id_linha_producao").asFloat() == *line) {
        state.idLinhaProducao = *line;
        state.linhaProducao = q.fieldByName("descricao").asString();
        found = true;
      }
    }
    if (!found) throw UsageError("no active production line " + rs::reports::shortestNumber(*line) + " for this company");
  }

  const auto progress = [](std::string_view what) { std::cerr << "rastreabilidade: " << what << "\n"; };
  rs::reports::ReportData data = rs::reports::runReport(connection, state, progress);

  if (csv) {
    std::filesystem::path dir = rs::utf8ToPath(*csv);
    std::filesystem::create_directories(dir);
    writeCsv(data.cds_Relatorio, dir / "relatorio.csv");
    writeCsv(data.cds_RelEntradas, dir / "entradas.csv");
    std::cout << "wrote " << rs::pathToUtf8(dir / "relatorio.csv") << " (" << data.cds_Relatorio.rowCount()
              << " rows) and " << rs::pathToUtf8(dir / "entradas.csv") << " (" << data.cds_RelEntradas.rowCount()
              << " rows)\n";
  }
  if (xlsx) {
    rs::reports::ReportWorkbookOptions options;
    options.emissao = rs::session::GetDataHoraServidor(connection);
    rs::reports::writeReportWorkbook(data, state, *xlsx, options);
    std::cout << "wrote " << *xlsx << " (" << data.cds_Relatorio.rowCount() << " report rows, "
              << data.cds_RelEntradas.rowCount() << " entries)\n";
  }
  if (pdf) {
    rs::reports::LogoCache logo;
    logo.GetLogotipo = [&connection] { return rs::session::GetLogotipo(connection); };
    auto report = rs::reports::buildRelatorioDocument(state, data.cds_Relatorio, data.cds_RelEntradas, logo);
    rs::reporting::PdfWriter writer(rs::reports::relatorioPdfOptions(rs::session::GetDataHoraServidor(connection)));
    ProgressSink sink(writer);
    rs::reporting::LayoutOptions layout;
    layout.format = rs::moduleFormatSettings();
    const int pages = rs::reporting::layoutReport(*report, sink, layout);
    writer.saveToFile(*pdf);
    std::cout << "wrote " << *pdf << " (" << pages << " page" << (pages == 1 ? "" : "s") << ")\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    rs::moduleFormatSettings() = rs::readSystemFormatSettings();
    CommandLine cl(argc, argv,
                   {"--db", "--user", "--password", "--company", "--line", "--production", "--slaughter", "--orders",
                    "--destinations", "--pieces", "--pdf", "--csv", "--xlsx"},
                   {"--no-production-dates", "--help"});
    if (cl.flag("--help")) {
      std::cout << kUsage;
      return 0;
    }
    if (!cl.positional().empty()) throw UsageError("unexpected argument '" + cl.positional()[0] + "'");
    return run(cl);
  } catch (const UsageError& e) {
    std::cerr << "rastreabilidade: " << e.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "rastreabilidade: " << e.what() << "\n";
    return 1;
  }
}
