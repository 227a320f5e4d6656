// rastreabilidade: the deboning traceability summary from the command line.
// Fills a report state as the report window would, runs the report (filter
// lists, both statements) and writes the document as PDF, the run as an
// Excel workbook and/or both row sets as CSV files.
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/format_settings.h"
#include "base/number_text.h"
#include "base/path_text.h"
#include "db/query.h"
#include "reporting/csv_writer.h"
#include "reporting/layout.h"
#include "reporting/output_file.h"
#include "reporting/pdf_writer.h"
#include "reports/report_document.h"
#include "reports/report_run.h"
#include "reports/report_workbook.h"
#include "session/database_routines.h"
#include "session/global_library.h"
#include "session/module_config.h"
#include "tools/command_line.h"
#include "tools/interrupt_cleanup.h"
#include "tools/output_targets.h"
#include "tools/process_hardening.h"
#include "tools/secret_input.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using rs::tools::CommandLine;
using rs::tools::UsageError;

constexpr const char* kUsage =
    "usage:\n"
    "  rastreabilidade --db (embedded:<file> | <oracle connect identifier>) --user U\n"
    "                  [--company C] [--line KEY]\n"
    "                  [--production FROM..TO | --no-production-dates] [--slaughter FROM..TO]\n"
    "                  [--orders LIST] [--destinations LIST] [--pieces traseiro,ponta,dianteiro]\n"
    "                  [--pdf FILE] [--xlsx FILE] [--csv DIR]\n"
    "  Dates are dd/mm/yyyy or yyyy-mm-dd. LIST is comma- or newline-separated; each item is one\n"
    "  line of the window's memo. Defaults as the report window: production dates today..today\n"
    "  (server clock), no slaughter dates, every line, every piece type, no typed orders.\n"
    "  --csv writes relatorio.csv and entradas.csv into DIR. The user's password comes from\n"
    "  RASTREABILIDADE_PASSWORD, or the tool asks for it on the terminal (--password P is taken,\n"
    "  with a warning: other users of the machine can read a command line); the role password\n"
    "  from RASTREABILIDADE_ROLE_PASSWORD or rastreabilidade.ini.\n"
    "  Outputs: each file is written to a temporary file beside it (.NAME.XXXXXXXX.tmp) and renamed\n"
    "  over it when complete; a failed, interrupted (Ctrl+C, SIGTERM, SIGHUP) or killed run leaves\n"
    "  the previous file as it was (a temporary file left by a killed run is removed by a later run\n"
    "  once it is a day old). A symbolic link is followed: the file it points to is replaced and the\n"
    "  link stays (a link that points nowhere is refused). A character device or a FIFO\n"
    "  (/dev/null, a named pipe) is written directly. A folder, a socket or a block device is\n"
    "  refused, as are the database's own files and two outputs that are one file.\n"
    "  An output that cannot be written is named and the others are still written.\n"
    "  Exit codes: 0 written, 1 the run failed (nothing replaced) or an output failed (the message\n"
    "  names it; the others were written), 2 bad usage.\n";

// Whether `text` has the shape of `pattern`, where '9' stands for a digit
// and anything else for itself: no signs, blanks or short fields.
bool hasShape(const std::string& text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

int digitsAt(const std::string& text, size_t at, size_t count) { return std::stoi(text.substr(at, count)); }

rs::TDateTime parseDate(const std::string& text) {
  int y, m, d;
  if (hasShape(text, "9999-99-99")) {
    y = digitsAt(text, 0, 4), m = digitsAt(text, 5, 2), d = digitsAt(text, 8, 2);
  } else if (hasShape(text, "99/99/9999")) {
    d = digitsAt(text, 0, 2), m = digitsAt(text, 3, 2), y = digitsAt(text, 6, 4);
  } else {
    throw UsageError("'" + text + "' is not a date (dd/mm/yyyy or yyyy-mm-dd)");
  }
  if (!rs::isValidDate(y, m, d)) throw UsageError("'" + text + "' is not a valid date");
  return rs::TDateTime::fromParts({y, m, d});
}

// FROM..TO, FROM not after TO: a range the other way round would give an
// empty report that looks like a day without production.
std::pair<rs::TDateTime, rs::TDateTime> parseRange(const std::string& option, const std::string& text) {
  const size_t dots = text.find("..");
  if (dots == std::string::npos) throw UsageError(option + " takes FROM..TO, not '" + text + "'");
  const std::string from = text.substr(0, dots), to = text.substr(dots + 2);
  auto range = std::make_pair(parseDate(from), parseDate(to));
  if (range.second < range.first) throw UsageError(option + ": " + from + " is after " + to);
  return range;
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

// rastreabilidade.ini beside the tool, as beside the module.
std::filesystem::path iniBesideTheTool() {
#ifdef _WIN32
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
    if (n == 0) return {};
    if (n < name.size()) {
      name.resize(n);
      break;
    }
    name.resize(name.size() * 2);
  }
  return std::filesystem::path(name).parent_path() / "rastreabilidade.ini";
#else
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path() / "rastreabilidade.ini";
#endif
}

// Hands pages to the PDF writer and tells how far the layout is: a count so
// far, since the report may go on; the final count is in the "wrote" line.
class ProgressSink : public rs::reporting::PageSink {
 public:
  explicit ProgressSink(rs::reporting::PageSink& next) : next_(next) {}
  void addPage(const rs::reporting::Page& page, const rs::reporting::ImageStore& images) override {
    next_.addPage(page, images);
    ++pages;
    if (pages % 10 == 0) std::cerr << "rastreabilidade: laying out the PDF, " << pages << " pages so far\n";
  }
  int pages = 0;

 private:
  rs::reporting::PageSink& next_;
};

// One file a run writes: its temporary file is removed should a signal end
// the tool before the file takes its place (a device or FIFO written
// directly has none).
struct Output {
  explicit Output(const std::filesystem::path& target) : file(target) {
    if (!file.writesDirectly()) onInterrupt.emplace(file.tempPath());
  }
  // Declared first, so released last: the file has removed its temporary
  // file (or put it in place) before the signal handler forgets it.
  std::optional<rs::tools::TrackedTemporary> onInterrupt;
  rs::reporting::OutputFile file;
};

// The files a run writes, made (as temporary files) before it starts.
struct Outputs {
  std::unique_ptr<Output> pdf;
  std::unique_ptr<Output> relatorioCsv;
  std::unique_ptr<Output> entradasCsv;
  std::unique_ptr<Output> xlsx;
};

// The embedded database's file, or nothing for an Oracle connect identifier.
std::optional<std::filesystem::path> databaseFile(const std::string& db) {
  constexpr std::string_view kEmbedded = "embedded:";
  if (!db.starts_with(kEmbedded)) return std::nullopt;
  return rs::utf8ToPath(db.substr(kEmbedded.size()));
}

std::optional<std::filesystem::path> outputOption(const CommandLine& cl, const std::string& option,
                                                  const char* what) {
  const auto value = cl.value(option);
  if (!value) return std::nullopt;
  if (value->empty()) throw UsageError(option + " needs " + what + ", not an empty text");
  return rs::utf8ToPath(*value);
}

Outputs prepareOutputs(const std::string& db, const std::optional<std::filesystem::path>& pdf,
                       const std::optional<std::filesystem::path>& csv,
                       const std::optional<std::filesystem::path>& xlsx) {
  std::vector<rs::tools::OutputTarget> targets;
  if (csv) {
    std::error_code ec;
    if (std::filesystem::exists(*csv, ec) && !std::filesystem::is_directory(*csv, ec))
      throw UsageError("--csv '" + rs::pathToUtf8(*csv) + "' is not a folder");
    targets.push_back({"--csv", *csv / "relatorio.csv"});
    targets.push_back({"--csv", *csv / "entradas.csv"});
  }
  if (pdf) targets.push_back({"--pdf", *pdf});
  if (xlsx) targets.push_back({"--xlsx", *xlsx});
  rs::tools::checkOutputTargets(databaseFile(db), targets);
  // The CSV folder is made when missing: not on one of the database's names
  // either (SQLite could no longer make its -wal or -journal file).
  if (csv) rs::tools::checkOutputTargets(databaseFile(db), {{"--csv", *csv}});
  // A workbook is a zip archive whose writer goes back to complete each
  // entry's header: a pipe cannot do that, and its reader would get half an
  // archive before the error.
  if (xlsx && rs::reporting::targetKind(*xlsx) == rs::reporting::TargetKind::Fifo)
    throw UsageError("--xlsx '" + rs::pathToUtf8(*xlsx) + "' is a FIFO; a workbook can only be written to a file");

  Outputs out;
  if (csv) {
    std::error_code ec;
    std::filesystem::create_directories(*csv, ec);
    if (ec) throw rs::IoError("Cannot create the folder \"" + rs::pathToUtf8(*csv) + "\": " + ec.message());
    out.relatorioCsv = std::make_unique<Output>(*csv / "relatorio.csv");
    out.entradasCsv = std::make_unique<Output>(*csv / "entradas.csv");
  }
  if (pdf) out.pdf = std::make_unique<Output>(*pdf);
  if (xlsx) out.xlsx = std::make_unique<Output>(*xlsx);
  return out;
}

// The outputs of a run that could not be written. Each failure is told
// when it happens, naming the output; the summary at the end names them
// again after the "wrote" lines of the others.
class FailedOutputs {
 public:
  // Runs `write`; an exception from it marks `option` as failed.
  void attempt(const std::string& option, const std::filesystem::path& target, const std::function<void()>& write) {
    try {
      write();
    } catch (const std::exception& e) {
      const std::string named = option + " '" + rs::pathToUtf8(target) + "'";
      std::cerr << "rastreabilidade: " << named << " not written: " << e.what() << "\n";
      failed_.push_back({option, named});
    }
  }
  bool has(const std::string& option) const {
    return std::any_of(failed_.begin(), failed_.end(), [&](const Failure& f) { return f.option == option; });
  }
  // The exit code: 0 when every output was written, else 1 after a line
  // naming those that were not (the others have their "wrote" lines).
  int report() const {
    if (failed_.empty()) return 0;
    std::cerr << "rastreabilidade: not written:";
    for (const Failure& f : failed_) std::cerr << " " << f.named;
    std::cerr << "\n";
    return 1;
  }

 private:
  struct Failure {
    std::string option, named;
  };
  std::vector<Failure> failed_;
};

int run(const CommandLine& cl) {
  const auto db = cl.value("--db");
  if (!db) throw UsageError("--db is required");
  const std::string user = cl.required("--user");
  const std::string password =
      rs::tools::secretOption(cl, "--password", "RASTREABILIDADE_PASSWORD", "Password for " + user + ": ", std::cerr);
  const auto pdf = outputOption(cl, "--pdf", "a file name");
  const auto csv = outputOption(cl, "--csv", "a folder name");
  const auto xlsx = outputOption(cl, "--xlsx", "a file name");
  if (!pdf && !csv && !xlsx) throw UsageError("nothing to write: give --pdf FILE, --xlsx FILE and/or --csv DIR");
  if (cl.flag("--no-production-dates") && cl.value("--production"))
    throw UsageError("--production and --no-production-dates exclude each other");

  rs::reports::ReportState state;
  std::optional<std::pair<rs::TDateTime, rs::TDateTime>> producao, abate;
  if (auto v = cl.value("--production")) producao = parseRange("--production", *v);
  if (auto v = cl.value("--slaughter")) abate = parseRange("--slaughter", *v);
  if (auto v = cl.value("--orders")) {
    // Checked here, so that a bad item is a usage error naming the option;
    // the memo gets each order as the number it is ("100009 " is 100009).
    for (int64_t order : rs::tools::wholeNumberList("--orders", *v, INT32_MIN, INT32_MAX))
      state.ordensProducao += std::to_string(order) + "\n";
  }
  if (auto v = cl.value("--destinations")) state.destinos = memoFrom(*v);
  if (auto v = cl.value("--pieces")) setPieces(state, *v);
  std::string company = "1";
  if (auto v = cl.value("--company")) {
    rs::tools::decimalNumber("--company", *v);
    company = *v;
  }
  std::optional<double> line;
  if (auto v = cl.value("--line")) line = rs::tools::decimalNumber("--line", *v);

  // Every output can be made before any statement runs; each is written to a
  // temporary file beside it and takes its place only when complete.
  rs::tools::installInterruptCleanup();
  const Outputs outputs = prepareOutputs(*db, pdf, csv, xlsx);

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

  // Each output is written on its own: one that fails is reported and the
  // others are still written. All take their places together at the end.
  FailedOutputs failed;
  int pages = 0;
  if (outputs.pdf) {
    failed.attempt("--pdf", *pdf, [&] {
      rs::reports::LogoCache logo;
      logo.GetLogotipo = [&connection] { return rs::session::GetLogotipo(connection); };
      auto report = rs::reports::buildRelatorioDocument(state, data.cds_Relatorio, data.cds_RelEntradas, logo);
      rs::reporting::PdfWriter writer(rs::reports::relatorioPdfOptions(rs::session::GetDataHoraServidor(connection)));
      ProgressSink sink(writer);
      rs::reporting::LayoutOptions layout;
      layout.format = rs::userFormatSettings();  // dates without a display format: the user's short date
      pages = rs::reporting::layoutReport(*report, sink, layout);
      writer.saveTo(outputs.pdf->file);
    });
  }
  if (outputs.relatorioCsv) {
    failed.attempt("--csv", *csv, [&] {
      rs::reporting::writeCsv(data.cds_Relatorio, outputs.relatorioCsv->file);
      rs::reporting::writeCsv(data.cds_RelEntradas, outputs.entradasCsv->file);
    });
  }
  if (outputs.xlsx) {
    failed.attempt("--xlsx", *xlsx, [&] {
      rs::reports::ReportWorkbookOptions options;
      options.emissao = rs::session::GetDataHoraServidor(connection);
      rs::reports::writeReportWorkbook(data, state, outputs.xlsx->file, options);
    });
  }
  // Everything that could be written is: those files take their places.
  if (outputs.relatorioCsv && !failed.has("--csv")) {
    failed.attempt("--csv", *csv, [&] {
      outputs.relatorioCsv->file.commit();
      outputs.entradasCsv->file.commit();
      std::cout << "wrote " << rs::pathToUtf8(outputs.relatorioCsv->file.target()) << " ("
                << data.cds_Relatorio.rowCount() << " rows) and "
                << rs::pathToUtf8(outputs.entradasCsv->file.target()) << " (" << data.cds_RelEntradas.rowCount()
                << " rows)\n";
    });
  }
  if (outputs.xlsx && !failed.has("--xlsx")) {
    failed.attempt("--xlsx", *xlsx, [&] {
      outputs.xlsx->file.commit();
      std::cout << "wrote " << rs::pathToUtf8(*xlsx) << " (" << data.cds_Relatorio.rowCount() << " report rows, "
                << data.cds_RelEntradas.rowCount() << " entries)\n";
    });
  }
  if (outputs.pdf && !failed.has("--pdf")) {
    failed.attempt("--pdf", *pdf, [&] {
      outputs.pdf->file.commit();
      std::cout << "wrote " << rs::pathToUtf8(*pdf) << " (" << pages << " page" << (pages == 1 ? "" : "s") << ")\n";
    });
  }
  return failed.report();
}

}  // namespace

int main(int argc, char** argv) {
  rs::tools::keepSecretsOutOfCoreDumps();
#ifdef SIGXFSZ
  // Beyond a file-size limit a write then fails (and the output is left as
  // it was) instead of the signal ending the tool with a temporary file.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef _WIN32
  // Messages and file names are UTF-8 text.
  SetConsoleOutputCP(CP_UTF8);
#endif
  try {
    // As the module's load: the user's settings for the report engine, and
    // the module's own short date format for the header's date ranges.
    rs::userFormatSettings() = rs::readSystemFormatSettings();
    rs::moduleFormatSettings() = rs::userFormatSettings();
    rs::moduleFormatSettings().shortDateFormat = "dd/mm/yyyy";
    rs::session::setConfigurationFile(iniBesideTheTool());
    CommandLine cl(argc, argv,
                   {"--db", "--user", "--password", "--company", "--line", "--production", "--slaughter", "--orders",
                    "--destinations", "--pieces", "--pdf", "--csv", "--xlsx"},
                   {"--no-production-dates", "--help"});
    rs::tools::wipeOptionValue(argc, argv, "--password");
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
