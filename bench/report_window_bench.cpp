// The report window on the demo database (2,000 entry lots, seed 1, the
// size scripts/demo.sh makes), headless backend:
//
//   open      from the export's creation of the window to the window on
//             screen with its defaults: the line list loaded, key 1
//             emptied, the server clock read for each date.
//   progress  from the press of "&Visualiza" to the first round of window
//             messages of the run, the moment the progress display is
//             painted (the run is then cancelled, so that only the press
//             is measured).
//
// Wall time (what the user waits for), the machine being shared: read the
// minimum and the median of the repetitions.
//
//   build/linux/bench/report_window_bench --benchmark_repetitions=10
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "base/clock.h"
#include "db/embedded/embedded_database.h"
#include "lookup/lookup_dialogs.h"
#include "reports/rastreabilidade_window.h"
#include "session/global_library.h"
#include "tools/demo_data.h"
#include "ui/application.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"

namespace {

namespace fs = std::filesystem;
using namespace rs;
using Clock = std::chrono::steady_clock;
using Window = reports::TF_RRastreabilidadeSinteseDesossa;

// Benchmark credentials for generated files: test values, not secrets.
constexpr const char* kUser = "bench";
constexpr const char* kPassword = "senha-bench";
constexpr const char* kRolePassword = "BENCHROLE1";

std::string demoDatabase() {
  const fs::path dir = fs::path(RS_BINARY_DIR) / "bench-data";
  fs::create_directories(dir);
  const std::string path = (dir / "demo-2000.db").string();
  if (!fs::exists(path)) {
    std::cerr << "generating " << path << "...\n";
    auto admin = db::embedded::EmbeddedAdmin::create({path, kUser, kPassword, kRolePassword});
    tools::generateDemoData(admin.handle(), {2000, 1, localNow().dateOnly()});
    admin.permitCompany(kUser, 1);
  }
  return path;
}

// A session as the host leaves it after DBSyncXE, with the module's
// multi-select dialog.
struct Session {
  session::TGlobal_Library library{[] { return std::string(kRolePassword); }};
  Session() {
    db::Connection& c = library.DBXConnection;
    c.setDatabase("embedded:" + demoDatabase());
    c.setUserName(kUser);
    c.setPassword(kPassword);
    c.setParam("DEFAULT COMPANY", "1");
    c.open();
    ui::application().ensureOwnerWindow();
    lookup::createDialogs(c);
  }
  ~Session() { lookup::releaseDialogs(); }
};

void setSeconds(benchmark::State& state, Clock::duration d) {
  state.SetIterationTime(std::chrono::duration<double>(d).count());
}

void BM_WindowOpens(benchmark::State& state) {
  Session session;
  for (auto _ : state) {
    ui::headless::resetScreen();
    Clock::time_point shown;
    const Clock::time_point start = Clock::now();
    auto window = ui::createForm<Window>(session.library.DBXConnection);
    ui::headless::whenModalShows([&](ui::Form& f) {
      shown = Clock::now();
      ui::headless::click(*static_cast<Window&>(f).B_Sair);
    });
    window->showModal();
    setSeconds(state, shown - start);
  }
}
BENCHMARK(BM_WindowOpens)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ProgressAfterPress(benchmark::State& state) {
  Session session;
  ui::headless::resetScreen();
  auto window = ui::createForm<Window>(session.library.DBXConnection);
  ui::headless::whenModalShows([&](ui::Form& f) {
    auto& w = static_cast<Window&>(f);
    for (auto _ : state) {
      Clock::time_point painted;
      bool shown = false;
      ui::headless::whileBusy([&] {
        painted = Clock::now();
        shown = w.pnlProgresso->visible();
        ui::headless::click(*w.B_Cancela);
      });
      const Clock::time_point start = Clock::now();
      ui::headless::click(*w.B_Visualiza);
      if (!shown) state.SkipWithError("the progress display was not up at the first round of messages");
      setSeconds(state, painted - start);
      ui::headless::screen().messages.clear();
    }
    ui::headless::click(*w.B_Sair);
  });
  window->showModal();
}
BENCHMARK(BM_ProgressAfterPress)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
