// Filling one filter list of n values on the embedded database: value by
// value (InsereClausulaIn, one statement each) against one array statement
// (InsereClausulaInLista). Both start by emptying the list, as a report run
// does.
//
// Counters per fill: "statements" sent, and "oracle_rtt_ms": what those
// statements cost in round trips on an Oracle server 1 ms away (one round
// trip per statement; the server's own work not counted). The difference
// between the two paths at one n is the latency the array path saves.
//
//   build/linux/bench/filter_list_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "session/database_routines.h"
#include "session/global_library.h"
#include "support/test_database.h"

namespace {

using namespace rs;

constexpr double kOracleRoundTripMs = 1.0;

struct Session {
  test::TestDatabase db;
  std::unique_ptr<session::TGlobal_Library> lib;

  Session() {
    lib = std::make_unique<session::TGlobal_Library>([] { return std::string(test::kTestRolePassword); });
    lib->DBXConnection.setDatabase(db.connectIdentifier());
    lib->DBXConnection.setUserName(test::kTestUser);
    lib->DBXConnection.setPassword(test::kTestPassword);
    lib->DBXConnection.open();
  }
  db::Connection& conn() { return lib->DBXConnection; }
};

// Production-order numbers, as the automatic order list holds them.
std::vector<db::Value> orders(int64_t n) {
  std::vector<db::Value> v;
  v.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) v.push_back(db::Value::dbl(static_cast<double>(100000 + i)));
  return v;
}

template <typename Fill>
void run(benchmark::State& state, Fill fill) {
  Session s;
  const std::vector<db::Value> values = orders(state.range(0));
  uint64_t statements = 0;
  for (auto _ : state) {
    const uint64_t before = s.conn().statementsSent();
    session::LimpaClausulaIn(s.conn(), 1);
    fill(s.conn(), values);
    statements = s.conn().statementsSent() - before;
  }
  state.counters["values"] = static_cast<double>(values.size());
  state.counters["statements"] = static_cast<double>(statements);
  state.counters["oracle_rtt_ms"] = static_cast<double>(statements) * kOracleRoundTripMs;
}

void BM_PerValue(benchmark::State& state) {
  run(state, [](db::Connection& c, const std::vector<db::Value>& values) {
    for (const db::Value& v : values) session::InsereClausulaIn(c, 1, v);
  });
}

void BM_Array(benchmark::State& state) {
  run(state, [](db::Connection& c, const std::vector<db::Value>& values) {
    session::InsereClausulaInLista(c, 1, values);
  });
}

BENCHMARK(BM_PerValue)->Arg(1)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Array)->Arg(1)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
