// What every call of an embedded session costs before its statement runs:
// the look for a kill (one step of PRAGMA data_version; the kill generation
// is read again only after another connection wrote the file) and the
// cancel request's check, against the whole of the cheapest call.
//
//   build/linux/bench/session_call_bench
#include <benchmark/benchmark.h>

#include "db/cancel_request.h"
#include "db/query.h"
#include "support/test_database.h"

namespace {

using namespace rs;

// The cheapest whole call: a one-row query from DUAL, its text prepared once.
void BM_SelectFromDual(benchmark::State& state) {
  test::TestDatabase db;
  auto c = db.connection();
  c->open();
  db::DriverSession& s = c->session();
  for (auto _ : state) benchmark::DoNotOptimize(s.query("SELECT 1 N FROM DUAL", {}));
}

// The kill look alone, on a connection of its own to a session's database.
void BM_DataVersionLook(benchmark::State& state) {
  test::TestDatabase db;
  db::embedded::SqliteStatement look = db::embedded::prepare(db.admin().handle(), "PRAGMA data_version");
  for (auto _ : state) {
    if (sqlite3_step(look.get()) != SQLITE_ROW) state.SkipWithError("PRAGMA data_version failed");
    benchmark::DoNotOptimize(sqlite3_column_int64(look.get(), 0));
    sqlite3_reset(look.get());
  }
}

// The cancel request's part: its lock taken at the start and the end.
void BM_CancelCheck(benchmark::State& state) {
  db::CancelRequest request;
  for (auto _ : state) {
    db::CancelRequest::Running running(request);
    benchmark::DoNotOptimize(running.cancelled());
  }
}

BENCHMARK(BM_SelectFromDual);
BENCHMARK(BM_DataVersionLook);
BENCHMARK(BM_CancelCheck);

}  // namespace

BENCHMARK_MAIN();
