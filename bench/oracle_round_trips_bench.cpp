// Round trips of the report and its lookups through the Oracle driver, on
// the 100,000-lot demo plant (seed 1, the plant statements_bench makes,
// shared with it in build/bench-data/), against the embedded driver on the
// same file. No server runs here: the Oracle cases go through the client
// stand-in (libclntsh.so of this build), which serves the plant file under a
// connect identifier and counts round trips as a server sees them.
//
// Cases, each once per driver ("embedded", "oracle"):
//   connect                    a new session: connect (the session's set-up
//                              statements included) and disconnect
//   report/six_weeks           the command-line run: the server clock, then
//                              the report's run (filter lists, automatic
//                              order list, both statements fetched) over
//                              the plant's last six weeks of production
//   lookup/production_lines    the window's production-line list
//   lookup/order_picker        the production-order picker's open: key 1
//                              refilled from the (empty) memo, the base
//                              statement and the first search
//   lookup/destination_picker  the destination picker's open: the base
//                              statement and the first search
//
// The lookups' statements are the ones the multi-select dialog sends; they
// are taken once from the dialog itself (headless backend, embedded
// connection) and then run through rs::db::Query on each driver.
//
// Counters (per iteration; round trips are exact, the stand-in counts
// them):
//   rt_<kind>          the stand-in's round trips of that kind (Oracle cases)
//   rt_total           all of them
//   statements         statements the connection sent
//   rows               rows the case's queries returned
//   est_wait_50ms_s    an ESTIMATE, not a measurement: rt_total x 50 ms, the
//                      time the round trips alone cost over a 50 ms WAN
// Time is wall time of this process (the stand-in runs the engine in
// process: the Oracle case's time is the driver's and the stand-in's work,
// no network). The machine is shared: repeat and read medians.
//
//   build/linux/bench/oracle_round_trips_bench --benchmark_counters_tabular=true
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// (one command line)
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/format_settings.h"
#include "db/embedded/embedded_database.h"
#include "db/query.h"
#include "lookup/lookup_statements.h"
#include "lookup/pesquisa_global7_report.h"
#include "reports/report_run.h"
#include "reports/report_state.h"
#include "reports/report_statements.h"
#include "session/database_routines.h"
#include "session/global_library.h"
#include "support/oci_standin.h"
#include "tools/demo_data.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"

namespace {

namespace fs = std::filesystem;
using namespace rs;

// Benchmark credentials for generated files: test values, not secrets.
constexpr const char* kUser = "bench";
constexpr const char* kPassword = "senha-bench";
constexpr const char* kRolePassword = "BENCHROLE1";

constexpr int64_t kLots = 100000;
constexpr int kSixWeeksDays = 42;
constexpr double kWanRoundTripSeconds = 0.050;
constexpr const char* kIdentifier = "//plant.standin:1521/ERP";

const char* const kTripKinds[] = {"attach", "logon",  "logoff", "detach", "execute",
                                  "fetch",  "lob",    "ping",   "commit", "rollback"};

// ---- the stand-in's counters, from the instance the driver also loads
struct StandIn {
  void* handle = nullptr;
  long (*roundTrips)(const char*) = nullptr;
  void (*resetCounts)() = nullptr;

  StandIn() {
    const std::string path = test::ociStandInLibrary();
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error(std::string("cannot load the client stand-in: ") + dlerror());
    roundTrips = reinterpret_cast<long (*)(const char*)>(dlsym(handle, "oci_standin_round_trips"));
    resetCounts = reinterpret_cast<void (*)()>(dlsym(handle, "oci_standin_reset_counts"));
    if (!roundTrips || !resetCounts) throw std::runtime_error("the client stand-in lacks its counters");
  }
  static StandIn& get() {
    static StandIn s;
    return s;
  }
};

// ---- the plant
std::string plantFile() {
  const fs::path dir = fs::path(RS_BINARY_DIR) / "bench-data";
  fs::create_directories(dir);
  const std::string path = (dir / ("plant-" + std::to_string(kLots) + ".db")).string();
  if (!fs::exists(path)) {
    std::cerr << "generating " << path << " (" << kLots << " entry lots)...\n";
    auto admin = db::embedded::EmbeddedAdmin::create({path, kUser, kPassword, kRolePassword});
    tools::generateDemoData(admin.handle(), {kLots, 1, localNow().dateOnly()});
    admin.permitCompany(kUser, 1);
  }
  return path;
}

enum class Driver { Embedded, Oracle };
const char* driverName(Driver d) { return d == Driver::Embedded ? "embedded" : "oracle"; }

std::string databaseText(Driver d) {
  static const std::string file = plantFile();
  if (d == Driver::Embedded) return "embedded:" + file;
  StandIn::get();  // loaded first, so that the driver gets this instance
  test::useOciStandIn(kIdentifier, file);
  return kIdentifier;
}

std::unique_ptr<session::TGlobal_Library> newSession(Driver d) {
  auto lib = std::make_unique<session::TGlobal_Library>([] { return std::string(kRolePassword); });
  db::Connection& c = lib->DBXConnection;
  c.setDatabase(databaseText(d));
  c.setUserName(kUser);
  c.setPassword(kPassword);
  c.setParam("DEFAULT COMPANY", "1");
  return lib;
}

// One open session per driver, kept for the whole run.
db::Connection& session(Driver d) {
  static std::map<Driver, std::unique_ptr<session::TGlobal_Library>> sessions;
  auto& s = sessions[d];
  if (!s) {
    s = newSession(d);
    s->DBXConnection.open();
  }
  return s->DBXConnection;
}

// The newest production day of the plant: the six weeks end there.
TDateTime lastProductionDay() {
  static const TDateTime day = [] {
    db::Query q(session(Driver::Embedded));
    q.addLine("SELECT MAX(DATA_PRODUCAO) D FROM VORNA_PCP.LOTE_ENTRADA");
    q.open();
    return q.fieldByName("D").asDateTime();
  }();
  return day;
}

// The state the command line makes of --production <first>..<last>.
reports::ReportState sixWeeksState() {
  reports::ReportState s;
  const TDateTime last = lastProductionDay();
  s.dtDataInicio = TDateTime(last.days() - (kSixWeeksDays - 1));
  s.dtDataFim = last;
  s.dtDataAbateInicio = s.dtDataAbateFim = last;
  s.filtrarDataProducao = 1;
  return s;
}

// ---- the lookups' statements, as the dialog sends them
std::string orderPickerSql() {
  const reports::ReportState s = sixWeeksState();
  return reports::ordemProducaoPickerSql(dateToStr(*s.dtDataInicio, moduleFormatSettings()),
                                         dateToStr(*s.dtDataFim, moduleFormatSettings()), 0);
}

// The base statement and the first search the dialog sends when it opens
// on `sql`, taken from the dialog itself.
std::vector<std::vector<std::string>> dialogOpenStatements(const std::string& sql) {
  ui::headless::resetScreen();
  auto d = ui::createForm<lookup::TF_PesquisaGlobal7Report>(session(Driver::Embedded));
  d->parametrosPesquisa.Sql = sql;
  d->parametrosPesquisa.utilizaMultiplasSelecao = true;
  std::vector<std::string> firstSearch;
  ui::headless::whenModalShows([&](ui::Form& f) {
    firstSearch = d->statement();
    f.setModalResult(ui::mrCancel);
  });
  d->Open();
  return {lookup::MontaSqlBase(sql), firstSearch};
}

enum class Case { Connect, Report, Lines, OrderPicker, DestinationPicker };
const char* caseName(Case c) {
  switch (c) {
    case Case::Connect: return "connect";
    case Case::Report: return "report/six_weeks";
    case Case::Lines: return "lookup/production_lines";
    case Case::OrderPicker: return "lookup/order_picker";
    default: return "lookup/destination_picker";
  }
}

const std::vector<std::vector<std::string>>& lookupStatements(Case c) {
  static std::map<Case, std::vector<std::vector<std::string>>> taken;
  auto& s = taken[c];
  if (s.empty()) {
    if (c == Case::Lines) s = {reports::toLines(reports::Q_LinhaProducaoSql)};
    if (c == Case::OrderPicker) s = dialogOpenStatements(orderPickerSql());
    if (c == Case::DestinationPicker) s = dialogOpenStatements(reports::destinoPickerSql());
  }
  return s;
}

// Rows of the automatic order list the report's run fetches (not returned
// by the run), counted once.
size_t automaticListRows(db::Connection& c) {
  reports::ReportState s = sixWeeksState();
  db::Query q(c);
  q.setSql(reports::ordensProducaoLotesSql(0, true, false));
  q.setDate("data_producao_inicial", s.dtDataInicio->dateOnly());
  q.setDate("data_producao_final", s.dtDataFim->dateOnly());
  q.open();
  return q.rows().rowCount();
}

// One iteration of a case; returns the rows its queries returned.
size_t runCase(Case c, Driver d) {
  switch (c) {
    case Case::Connect: {
      auto lib = newSession(d);
      lib->DBXConnection.open();
      lib->DBXConnection.close();
      return 0;
    }
    case Case::Report: {
      db::Connection& conn = session(d);
      reports::ReportState s = sixWeeksState();
      benchmark::DoNotOptimize(session::GetDataHoraServidor(conn));
      const reports::ReportData data = reports::runReport(conn, s);
      return 1 + data.cds_Relatorio.rowCount() + data.cds_RelEntradas.rowCount();
    }
    case Case::OrderPicker: {
      // The picker's button first refills key 1 from the memo.
      reports::ReportState s = sixWeeksState();
      reports::InsereOrdemProducao(session(d), s);
      [[fallthrough]];
    }
    default: {
      size_t rows = 0;
      for (const auto& lines : lookupStatements(c)) {
        db::Query q(session(d));
        q.setSql(lines);
        q.open();
        rows += q.rows().rowCount();
      }
      return rows;
    }
  }
}

void caseBench(benchmark::State& state, Case c, Driver d) {
  if (c != Case::Connect) session(d);  // connected before the count starts
  lookupStatements(c);
  const size_t extraRows = c == Case::Report ? automaticListRows(session(d)) : 0;
  StandIn& standIn = StandIn::get();
  standIn.resetCounts();
  uint64_t statements = 0;
  size_t rows = 0;
  for (auto _ : state) {
    const uint64_t before = c == Case::Connect ? 0 : session(d).statementsSent();
    rows = runCase(c, d);
    if (c != Case::Connect) statements += session(d).statementsSent() - before;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(rows + extraRows);
  if (c != Case::Connect) state.counters["statements"] = static_cast<double>(statements) / n;
  if (d == Driver::Oracle) {
    for (const char* kind : kTripKinds)
      state.counters[std::string("rt_") + kind] = static_cast<double>(standIn.roundTrips(kind)) / n;
    const double total = static_cast<double>(standIn.roundTrips(nullptr)) / n;
    state.counters["rt_total"] = total;
    state.counters["est_wait_50ms_s"] = total * kWanRoundTripSeconds;
  }
}

void registerAll() {
  for (Case c : {Case::Connect, Case::Report, Case::Lines, Case::OrderPicker, Case::DestinationPicker})
    for (Driver d : {Driver::Embedded, Driver::Oracle})
      benchmark::RegisterBenchmark((std::string(caseName(c)) + "/" + driverName(d)).c_str(), caseBench, c, d)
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
