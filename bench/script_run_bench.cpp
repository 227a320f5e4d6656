// rastreabilidade-db run's path for a data extract: splitting a script of
// 16,000 INSERT statements and one of 50 MB (the splitter streams the
// script in pieces, as the tool reads the file), and running the 16,000
// statements through an embedded session, each committed on its own, so the
// splitting's share of a run shows. Not a test: run it by hand.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "db/embedded/script_splitter.h"
#include "db/query.h"
#include "support/test_database.h"

namespace {

// An extract as a site sends it: INSERTs of origins with a comment now and
// then and a ';' inside a literal.
std::string extract(size_t minimumBytes, size_t maximumStatements) {
  std::string out;
  for (size_t i = 1; out.size() < minimumBytes && i <= maximumStatements; ++i) {
    if (i % 100 == 1) out += "-- origins from " + std::to_string(i) + "\n";
    out += "INSERT INTO VORNA_PCP.PROCEDENCIA (ID_PROCEDENCIA, DESCRICAO)\n  VALUES (" + std::to_string(i) +
           ", 'FAZENDA " + std::to_string(i) + "; LOTE A');\n";
  }
  return out;
}

void split(benchmark::State& state, const std::string& script) {
  size_t statements = 0;
  for (auto _ : state) {
    std::istringstream in(script);
    statements = 0;
    rs::db::embedded::splitScript(in, [&](const rs::db::embedded::ScriptStatement&) { ++statements; });
  }
  state.counters["statements"] = static_cast<double>(statements);
  state.counters["MB"] = static_cast<double>(script.size()) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
}

void BM_Split16000Statements(benchmark::State& state) { split(state, extract(SIZE_MAX, 16000)); }
BENCHMARK(BM_Split16000Statements)->Unit(benchmark::kMillisecond);

void BM_Split50MB(benchmark::State& state) { split(state, extract(50'000'000, SIZE_MAX)); }
BENCHMARK(BM_Split50MB)->Unit(benchmark::kMillisecond)->Iterations(2);

// Split and run, as the tool does.
void BM_Run16000Statements(benchmark::State& state) {
  const std::string script = extract(SIZE_MAX, 16000);
  for (auto _ : state) {
    state.PauseTiming();
    rs::test::TestDatabase db;
    auto connection = db.connection();
    rs::db::Query q(*connection);
    q.addLine(std::string("SET ROLE VORNA_USER IDENTIFIED BY ") + rs::test::kTestRolePassword);
    q.execSQL();
    state.ResumeTiming();
    std::istringstream in(script);
    rs::db::embedded::splitScript(in, [&](const rs::db::embedded::ScriptStatement& s) {
      q.setSql({s.text});
      q.execSQL();
    });
  }
  state.counters["statements/s"] =
      benchmark::Counter(16000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Run16000Statements)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
