// The report's workbook against the same rows as CSV, on the six-week run
// of a generated plant of 100,000 entry lots (about 40,000 report rows):
//
//   csv                    both row sets as the command-line tool writes them
//   xlsx/constant_memory   the run's workbook as shipped (rows streamed
//                          through temporary files)
//   xlsx/in_memory         the same with libxlsxwriter keeping every row
//
// each at a quarter, half and all of the rows of both row sets, so that time
// and memory can be read against the row count. `peak_MiB` is how far the
// resident size rose while the file was written once (free heap memory
// handed back and the kernel's peak mark reset first).
//
// The plant is generated once (seed 1) into build/bench-data/, shared with
// the statements benchmark; delete the file to generate it afresh. Not a
// test: run it by hand.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "db/embedded/embedded_database.h"
#include "db/query.h"
#include "reports/report_run.h"
#include "reporting/csv_writer.h"
#include "reports/report_workbook.h"
#include "session/global_library.h"
#include "tools/demo_data.h"

namespace {

namespace fs = std::filesystem;
using namespace rs;

// Benchmark credentials for generated files: test values, not secrets.
constexpr const char* kUser = "bench";
constexpr const char* kPassword = "senha-bench";
constexpr const char* kRolePassword = "BENCHROLE1";
constexpr int64_t kLots = 100000;

fs::path benchDir() {
  const fs::path dir = fs::path(RS_BINARY_DIR) / "bench-data";
  fs::create_directories(dir);
  return dir;
}

// The six-week run of the plant, fetched once.
const reports::ReportData& sixWeeks() {
  static std::unique_ptr<reports::ReportData> data;
  if (data) return *data;
  const std::string path = (benchDir() / ("plant-" + std::to_string(kLots) + ".db")).string();
  if (!fs::exists(path)) {
    std::cerr << "generating " << path << " (" << kLots << " entry lots)...\n";
    auto admin = db::embedded::EmbeddedAdmin::create({path, kUser, kPassword, kRolePassword});
    tools::generateDemoData(admin.handle(), {kLots, 1, localNow().dateOnly()});
    admin.permitCompany(kUser, 1);
  }
  session::TGlobal_Library library([] { return std::string(kRolePassword); });
  db::Connection& c = library.DBXConnection;
  c.setDatabase("embedded:" + path);
  c.setUserName(kUser);
  c.setPassword(kPassword);
  c.setParam("DEFAULT COMPANY", "1");
  db::Query q(c);
  q.addLine("SELECT MAX(DATA_PRODUCAO) D FROM VORNA_PCP.LOTE_ENTRADA");
  q.open();
  const TDateTime today = q.fieldByName("D").asDateTime();
  q.close();

  reports::ReportState state;
  state.dtDataInicio = TDateTime(today.days() - 41);
  state.dtDataFim = today;
  state.dtDataAbateInicio = state.dtDataAbateFim = today;
  state.filtrarDataProducao = 1;
  std::cerr << "running the six-week report...\n";
  data = std::make_unique<reports::ReportData>(reports::runReport(c, state));
  std::cerr << data->cds_Relatorio.rowCount() << " report rows, " << data->cds_RelEntradas.rowCount()
            << " entries\n";
  return *data;
}

// The first `percent` of the rows of both row sets.
db::RowSet firstRows(const db::RowSet& all, int percent) {
  db::RowSet out(all.columns());
  const size_t rows = all.rowCount() * static_cast<size_t>(percent) / 100;
  out.reserveRows(rows);
  for (size_t r = 0; r < rows; ++r)
    for (size_t c = 0; c < all.columnCount(); ++c) out.appendCell(all.cell(r, c));
  return out;
}

const reports::ReportData& share(int percent) {
  static std::map<int, std::unique_ptr<reports::ReportData>> shares;
  auto& s = shares[percent];
  if (s) return *s;
  const reports::ReportData& all = sixWeeks();
  s = std::make_unique<reports::ReportData>();
  s->cds_Relatorio = firstRows(all.cds_Relatorio, percent);
  s->cds_RelEntradas = firstRows(all.cds_RelEntradas, percent);
  return *s;
}

// The command-line tool's CSV writer, into a file replaced when complete.
void writeCsv(const db::RowSet& rows, const fs::path& file) {
  reporting::OutputFile out(file);
  reporting::writeCsv(rows, out);
  out.commit();
}

// Kernel's figures for this process, in KiB ("VmRSS:", "VmHWM:").
long statusKiB(const char* key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  return -1;
}

// How far the resident size rose above its start while `work` ran, in MiB;
// -1 where the kernel cannot reset its peak mark.
double peakMiB(const std::function<void()>& work) {
  malloc_trim(0);
  std::ofstream reset("/proc/self/clear_refs");
  reset << "5";  // resets VmHWM to VmRSS
  reset.close();
  if (!reset) return -1;
  const long before = statusKiB("VmRSS:");
  work();
  return static_cast<double>(statusKiB("VmHWM:") - before) / 1024.0;
}

enum class Output { Csv, XlsxConstantMemory, XlsxInMemory };

void writeOnce(Output o, const reports::ReportData& data, const reports::ReportState& state) {
  const fs::path dir = benchDir();
  if (o == Output::Csv) {
    writeCsv(data.cds_Relatorio, dir / "bench-relatorio.csv");
    writeCsv(data.cds_RelEntradas, dir / "bench-entradas.csv");
    return;
  }
  reports::ReportWorkbookOptions options;
  options.emissao = TDateTime::fromDate(2026, 3, 10);
  options.constantMemory = o == Output::XlsxConstantMemory;
  reports::writeReportWorkbook(data, state, (dir / "bench-relatorio.xlsx").string(), options);
}

void writeBench(benchmark::State& st, Output o, int percent) {
  const reports::ReportData& data = share(percent);
  const reports::ReportState state;
  for (auto _ : st) writeOnce(o, data, state);
  st.counters["rows"] = static_cast<double>(data.cds_Relatorio.rowCount() + data.cds_RelEntradas.rowCount());
  st.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(data.cds_Relatorio.rowCount() + data.cds_RelEntradas.rowCount()),
                         benchmark::Counter::kIsIterationInvariantRate);
  st.counters["peak_MiB"] = peakMiB([&] { writeOnce(o, data, state); });
  const fs::path file = benchDir() / (o == Output::Csv ? "bench-relatorio.csv" : "bench-relatorio.xlsx");
  st.counters["file_KiB"] = static_cast<double>(fs::file_size(file)) / 1024.0;
}

void registerAll() {
  const std::pair<Output, const char*> outputs[] = {{Output::Csv, "csv"},
                                                    {Output::XlsxConstantMemory, "xlsx/constant_memory"},
                                                    {Output::XlsxInMemory, "xlsx/in_memory"}};
  for (int percent : {25, 50, 100})
    for (const auto& [o, name] : outputs)
      benchmark::RegisterBenchmark((std::string(name) + "/rows_percent:" + std::to_string(percent)).c_str(), writeBench,
                                   o, percent)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
