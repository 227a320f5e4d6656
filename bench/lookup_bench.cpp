// The multi-select lookup dialog on 1,000 and 100,000 rows (headless
// backend, embedded database): opening (the base statement, the binding of
// the grid and the first search), a search, a header sort and marking all,
// each against its floor, the execution and full fetch of the statements
// the step cannot avoid sending:
//
//   open    floor: base statement + first search statement
//   search  floor: the search statement
//   sort    floor: the base statement (the sort replaces a new ORDER BY fetch)
//   mark    floor: the base statement
//
// Counters: "x_floor" the step's time over its floor's, both as CPU time
// of this thread (the machine is shared; wall time there measures the
// neighbours) and both averaged the same way, the floor measured beside
// each step on the same rows; "bytes_per_row" what the dialog holds per row
// once open (the fetched rows and the shown-order index); for sort and
// mark "alloc_bytes_per_row", what one step allocates per row (the sort's
// merge buffer; no copy of the rows).
//
//   build/linux/bench/lookup_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <ctime>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "db/query.h"
#include "lookup/pesquisa_global7_report.h"
#include "session/global_library.h"
#include "support/test_database.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"

// ---- bytes allocated, counted for the whole program
namespace {
std::atomic<uint64_t> allocatedBytes{0};
}  // namespace

// GCC pairs the replaced new with free() as if they did not match; they do.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  allocatedBytes.fetch_add(n, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace rs;

// CPU seconds this thread has used.
double cpuNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr const char* kSql =
    "select 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\", ativo from vorna_pec.destino_abate d "
    "where d.tipo_destino = 'D' order by sigla";

// One database per row count, made once: n destinations, one in ten inactive.
struct Plant {
  test::TestDatabase db;
  std::unique_ptr<session::TGlobal_Library> lib;

  explicit Plant(int64_t n) {
    const std::string fill =
        "INSERT INTO VORNA_PEC__DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, ATIVO) "
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
        std::to_string(n) +
        ") SELECT i, 'D' || i, 'DESTINO ' || ((i * 7919) % 100003), 'D', CASE WHEN i % 10 = 0 THEN 0 ELSE 1 END "
        "FROM c";
    char* err = nullptr;
    if (sqlite3_exec(db.admin().handle(), fill.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
      throw std::runtime_error(err ? err : "fill failed");
    lib = std::make_unique<session::TGlobal_Library>([] { return std::string(test::kTestRolePassword); });
    lib->DBXConnection.setDatabase(db.connectIdentifier());
    lib->DBXConnection.setUserName(test::kTestUser);
    lib->DBXConnection.setPassword(test::kTestPassword);
    lib->DBXConnection.open();
  }
  static Plant& of(int64_t n) {
    static std::map<int64_t, std::unique_ptr<Plant>> plants;
    auto& p = plants[n];
    if (!p) p = std::make_unique<Plant>(n);
    return *p;
  }
};

// CPU seconds to execute `lines` and fetch every row, mean of `times`.
double fetchSeconds(db::Connection& c, const std::vector<std::string>& lines, int times = 1) {
  const double t0 = cpuNow();
  for (int i = 0; i < times; ++i) {
    db::Query q(c);
    q.setSql(lines);
    q.open();
    benchmark::DoNotOptimize(q.rows().rowCount());
  }
  return (cpuNow() - t0) / times;
}

std::unique_ptr<lookup::TF_PesquisaGlobal7Report> dialogOn(Plant& p) {
  ui::headless::resetScreen();
  auto d = ui::createForm<lookup::TF_PesquisaGlobal7Report>(p.lib->DBXConnection);
  return d;
}

void request(lookup::TF_PesquisaGlobal7Report& d) {
  d.parametrosPesquisa.Sql = kSql;
  d.parametrosPesquisa.utilizaMultiplasSelecao = true;
}

// Runs `inside` with the dialog open on the plant's rows, then cancels.
template <class F>
void withOpenDialog(lookup::TF_PesquisaGlobal7Report& d, F inside) {
  request(d);
  ui::headless::whenModalShows([&](ui::Form& f) {
    inside();
    f.setModalResult(ui::mrCancel);
  });
  d.Open();
}

void BM_Open(benchmark::State& state) {
  Plant& p = Plant::of(state.range(0));
  auto d = dialogOn(p);
  double total = 0, floor = 0;
  uint64_t held = 0;
  for (auto _ : state) {
    const double t0 = cpuNow();
    request(*d);
    ui::headless::whenModalShows([&](ui::Form& f) {
      total += cpuNow() - t0;
      state.PauseTiming();
      const std::vector<std::string> first = d->statement();
      floor += fetchSeconds(p.lib->DBXConnection, lookup::MontaSqlBase(kSql));
      // What the open dialog holds: the rows (as many bytes as a fetch of
      // them allocates) and the shown-order index.
      const uint64_t before = allocatedBytes.load();
      floor += fetchSeconds(p.lib->DBXConnection, first);
      held = allocatedBytes.load() - before + d->rows().size() * sizeof(uint32_t);
      state.ResumeTiming();
      f.setModalResult(ui::mrCancel);
    });
    d->Open();
  }
  state.counters["rows"] = static_cast<double>(state.range(0));
  state.counters["x_floor"] = total / floor;
  state.counters["floor_ms"] = floor * 1000 / static_cast<double>(state.iterations());
  state.counters["bytes_per_row"] = static_cast<double>(held) / static_cast<double>(state.range(0));
}

void BM_Search(benchmark::State& state) {
  Plant& p = Plant::of(state.range(0));
  auto d = dialogOn(p);
  double total = 0, floor = 0;
  withOpenDialog(*d, [&] {
    d->bar.Word_Search->setText("1");  // about a third of the descriptions
    for (auto _ : state) {
      const double t0 = cpuNow();
      d->B_LocalizaClick();
      total += cpuNow() - t0;
      state.PauseTiming();
      floor += fetchSeconds(p.lib->DBXConnection, d->statement());
      state.ResumeTiming();
    }
    state.counters["shown"] = static_cast<double>(d->rows().size());
  });
  state.counters["x_floor"] = total / floor;
  state.counters["floor_ms"] = floor * 1000 / static_cast<double>(state.iterations());
}

// The floor of the in-memory steps: the base statement's own execution.
template <class Step>
void inMemoryStep(benchmark::State& state, Step step) {
  Plant& p = Plant::of(state.range(0));
  auto d = dialogOn(p);
  double total = 0;
  uint64_t allocated = 0;
  withOpenDialog(*d, [&] {
    int i = 0;
    for (auto _ : state) {
      const uint64_t before = allocatedBytes.load();
      const double t0 = cpuNow();
      step(*d, i++);
      total += cpuNow() - t0;
      allocated = allocatedBytes.load() - before;
    }
  });
  const double floor = fetchSeconds(p.lib->DBXConnection, lookup::MontaSqlBase(kSql), 3);
  state.counters["x_floor"] = total / static_cast<double>(state.iterations()) / floor;
  state.counters["floor_ms"] = floor * 1000;
  state.counters["alloc_bytes_per_row"] = static_cast<double>(allocated) / static_cast<double>(state.range(0));
}

void BM_Sort(benchmark::State& state) {
  // Descrição and Destino in turn: every click is a real sort of all rows.
  inMemoryStep(state, [](lookup::TF_PesquisaGlobal7Report& d, int i) {
    ui::headless::clickTitle(*d.cxGrid1, i % 2 == 0 ? 2 : 1);
  });
}

void BM_MarkAll(benchmark::State& state) {
  inMemoryStep(state, [](lookup::TF_PesquisaGlobal7Report& d, int i) {
    if (i % 2 == 0)
      d.b_SelecionarTodosClick();
    else
      d.b_InverterSelecaoClick();
  });
}

BENCHMARK(BM_Open)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkAll)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
