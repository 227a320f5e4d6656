// The report's statements on generated plants of 10,000, 100,000 and
// 1,000,000 entry lots: the module's path (dialect, driver, fetch into a
// row set through rs::db::Query) against the floor, the same translated SQL
// prepared once and stepped directly through SQLite's C API on a connection
// with the same server functions and filter lists.
//
// Two runs of the report window, each with its filter lists filled as the
// run fills them (key 1 from the automatic order list, one insert per
// order; key 2 the three piece types; key 3 empty):
//   today      the window's defaults: all lines, production date today,
//              all piece types checked
//   six weeks  production dates over the plant's six weeks: every order
//
// The plants are generated once (seed 1) into build/bench-data/ and reused;
// delete a file to generate it afresh. Not a test: run it by hand.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "db/embedded/dialect.h"
#include "db/embedded/embedded_database.h"
#include "db/embedded/embedded_session.h"
#include "db/embedded/server_functions.h"
#include "db/embedded/session_state.h"
#include "db/embedded/sqlite_handles.h"
#include "db/query.h"
#include "reports/report_statements.h"
#include "session/database_routines.h"
#include "session/global_library.h"
#include "tools/demo_data.h"

namespace {

namespace fs = std::filesystem;
using namespace rs;
using db::embedded::SqliteDb;
using db::embedded::SqliteStatement;

// Benchmark credentials for generated files: test values, not secrets.
constexpr const char* kUser = "bench";
constexpr const char* kPassword = "senha-bench";
constexpr const char* kRolePassword = "BENCHROLE1";

enum class Run { Today, SixWeeks };
const char* runName(Run r) { return r == Run::Today ? "today" : "six_weeks"; }

// Declared column types for the translation, read as the server reads them.
class FileSchema final : public db::embedded::SchemaInfo {
 public:
  explicit FileSchema(sqlite3* db) : columns_(db::embedded::prepare(db, "SELECT name, type FROM pragma_table_info(?1)")) {}
  const std::vector<db::embedded::ColumnInfo>* columns(const std::string& table) override {
    auto it = tables_.find(table);
    if (it == tables_.end()) {
      std::vector<db::embedded::ColumnInfo> cols;
      sqlite3_bind_text(columns_.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(columns_.get()) == SQLITE_ROW)
        cols.push_back({reinterpret_cast<const char*>(sqlite3_column_text(columns_.get(), 0)),
                        reinterpret_cast<const char*>(sqlite3_column_text(columns_.get(), 1))});
      sqlite3_reset(columns_.get());
      it = tables_.emplace(table, std::move(cols)).first;
    }
    return it->second.empty() ? nullptr : &it->second;
  }

 private:
  SqliteStatement columns_;
  std::map<std::string, std::vector<db::embedded::ColumnInfo>> tables_;
};

// One plant: the module's session and the floor's own connection.
struct Plant {
  std::string path;
  TDateTime today;  // the newest production day of the data
  std::unique_ptr<session::TGlobal_Library> library;
  SqliteDb floor;
  db::embedded::SessionState floorState;
  std::unique_ptr<FileSchema> floorSchema;
  Run listsFilledFor = Run::Today;
  bool listsFilled = false;
};

std::string plantFile(int64_t lots) {
  const fs::path dir = fs::path(RS_BINARY_DIR) / "bench-data";
  fs::create_directories(dir);
  return (dir / ("plant-" + std::to_string(lots) + ".db")).string();
}

void generate(const std::string& path, int64_t lots) {
  std::cerr << "generating " << path << " (" << lots << " entry lots)...\n";
  fs::remove(path);
  auto admin = db::embedded::EmbeddedAdmin::create({path, kUser, kPassword, kRolePassword});
  tools::generateDemoData(admin.handle(), {lots, 1, localNow().dateOnly()});
  admin.permitCompany(kUser, 1);
}

void exec(sqlite3* db, const char* sql) { db::embedded::execScript(db, sql); }

Plant& plant(int64_t lots) {
  static std::map<int64_t, std::unique_ptr<Plant>> plants;
  auto& p = plants[lots];
  if (p) return *p;
  p = std::make_unique<Plant>();
  p->path = plantFile(lots);
  if (!fs::exists(p->path)) generate(p->path, lots);

  p->library = std::make_unique<session::TGlobal_Library>([] { return std::string(kRolePassword); });
  db::Connection& c = p->library->DBXConnection;
  c.setDatabase("embedded:" + p->path);
  c.setUserName(kUser);
  c.setPassword(kPassword);
  c.setParam("DEFAULT COMPANY", "1");
  db::Query q(c);
  q.addLine("SELECT MAX(DATA_PRODUCAO) D FROM VORNA_PCP.LOTE_ENTRADA");
  q.open();
  p->today = q.fieldByName("D").asDateTime();

  // The floor: a plain connection with what a server session has.
  sqlite3* raw = nullptr;
  sqlite3_open_v2(p->path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  p->floor.reset(raw);
  p->floorState.userName = "BENCH";
  p->floorState.roleEnabled = true;
  p->floorState.nlsDateFormat = "DD/MM/YYYY";
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  db::embedded::registerServerFunctions(raw, &p->floorState);
  exec(raw, R"sql(
CREATE TEMP TABLE VORNA__CLAUSULA_IN (CHAVE NUMBER(9) NOT NULL, NUMERO NUMBER, DATA DATE, CARACTER VARCHAR2(4000));
CREATE INDEX temp.CLAUSULA_IN_CHAVE ON VORNA__CLAUSULA_IN (CHAVE, NUMERO);
CREATE TEMP TABLE DUAL (DUMMY VARCHAR2(1));
INSERT INTO DUAL VALUES ('X');
)sql");
  p->floorSchema = std::make_unique<FileSchema>(raw);
  return *p;
}

struct RunChoice {
  reports::ReportParameters params;
  bool filtrarDataProducao = true;
};

RunChoice choice(const Plant& p, Run run) {
  RunChoice c;
  c.params.dataInicial = run == Run::Today ? p.today : TDateTime(p.today.days() - 41);
  c.params.dataFinal = p.today;
  c.params.idLinhaProducao = 0;
  c.params.filtrarDataProducao = 1;
  c.params.dataAbateInicial = c.params.dataAbateFinal = TDateTime(p.today.days() - 1);
  c.params.filtrarTipoPeca = 1;
  c.params.filtrarDestino = 0;
  c.params.filtrarDataAbate = 0;
  return c;
}

db::Binds automaticListBinds(const RunChoice& c) {
  return {{"DATA_PRODUCAO_INICIAL", db::Value::date(c.params.dataInicial)},
          {"DATA_PRODUCAO_FINAL", db::Value::date(c.params.dataFinal)}};
}

std::vector<std::string> automaticList() { return reports::ordensProducaoLotesSql(0, true, false); }

// Fills the filter lists of both connections as the run does.
void fillLists(Plant& p, Run run) {
  if (p.listsFilled && p.listsFilledFor == run) return;
  const RunChoice c = choice(p, run);
  db::Connection& conn = p.library->DBXConnection;
  db::Query q(conn);
  q.setSql(automaticList());
  for (const auto& [n, v] : automaticListBinds(c)) q.setValue(n, v);
  q.open();
  std::vector<double> orders;
  for (; !q.eof(); q.next()) orders.push_back(q.fieldByName("ID_TABELA_PCP").asFloat());
  for (int key : {1, 2, 3}) session::LimpaClausulaIn(conn, key);
  for (double o : orders) session::InsereClausulaIn(conn, 1, db::Value::dbl(o));
  for (double t : {1.0, 2.0, 3.0}) session::InsereClausulaIn(conn, 2, db::Value::dbl(t));

  sqlite3* f = p.floor.get();
  exec(f, "DELETE FROM temp.VORNA__CLAUSULA_IN");
  SqliteStatement ins = db::embedded::prepare(f, "INSERT INTO temp.VORNA__CLAUSULA_IN (CHAVE, NUMERO) VALUES (?1, ?2)");
  auto add = [&](int key, double v) {
    sqlite3_bind_int(ins.get(), 1, key);
    sqlite3_bind_double(ins.get(), 2, v);
    sqlite3_step(ins.get());
    sqlite3_reset(ins.get());
  };
  for (double o : orders) add(1, o);
  for (double t : {1.0, 2.0, 3.0}) add(2, t);
  p.listsFilled = true;
  p.listsFilledFor = run;
}

enum class Statement { AutomaticList, Relatorio, RelEntradas };
const char* statementName(Statement s) {
  switch (s) {
    case Statement::AutomaticList: return "automatic_order_list";
    case Statement::Relatorio: return "Q_Relatorio";
    default: return "Q_RelEntradas";
  }
}

std::vector<std::string> linesOf(Statement s) {
  switch (s) {
    case Statement::AutomaticList: return automaticList();
    case Statement::Relatorio: return reports::toLines(reports::Q_RelatorioSql);
    default: return reports::toLines(reports::Q_RelEntradasSql);
  }
}

// The binds a statement gets in the run, by name.
db::Binds bindsOf(Statement s, const RunChoice& c) {
  if (s == Statement::AutomaticList) return automaticListBinds(c);
  db::Connection unused;  // the binds only; nothing is sent
  db::Query q(unused);
  reports::bindReportParameters(q, c.params);
  return q.binds();
}

void moduleBench(benchmark::State& state, int64_t lots, Run run, Statement s) {
  Plant& p = plant(lots);
  fillLists(p, run);
  const RunChoice c = choice(p, run);
  db::Query q(p.library->DBXConnection);
  q.setSql(linesOf(s));
  for (const auto& [n, v] : bindsOf(s, c)) q.setValue(n, v);
  size_t rows = 0;
  for (auto _ : state) {
    q.open();
    rows = q.rows().rowCount();
    benchmark::DoNotOptimize(rows);
    q.close();
  }
  state.counters["rows"] = static_cast<double>(rows);
}

void floorBench(benchmark::State& state, int64_t lots, Run run, Statement s) {
  Plant& p = plant(lots);
  fillLists(p, run);
  const RunChoice c = choice(p, run);
  std::string text;
  for (const auto& line : linesOf(s)) text += (text.empty() ? "" : "\r\n") + line;
  const db::embedded::Translation t = db::embedded::translate(text, p.floorState, p.floorSchema.get());
  SqliteStatement stmt = db::embedded::prepare(p.floor.get(), t.sql);
  db::embedded::bindByName(stmt.get(), t.bindNames, bindsOf(s, c));
  size_t rows = 0;
  int64_t sink = 0;
  for (auto _ : state) {
    rows = 0;
    const int n = sqlite3_column_count(stmt.get());
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
      ++rows;
      for (int col = 0; col < n; ++col) {
        switch (sqlite3_column_type(stmt.get(), col)) {
          case SQLITE_INTEGER: sink += sqlite3_column_int64(stmt.get(), col); break;
          case SQLITE_FLOAT: sink += static_cast<int64_t>(sqlite3_column_double(stmt.get(), col)); break;
          case SQLITE_TEXT: sink += sqlite3_column_bytes(stmt.get(), col); break;
          default: break;
        }
      }
    }
    sqlite3_reset(stmt.get());
    benchmark::DoNotOptimize(sink);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

void registerAll() {
  for (int64_t lots : {10000, 100000, 1000000})
    for (Run run : {Run::Today, Run::SixWeeks})
      for (Statement s : {Statement::AutomaticList, Statement::Relatorio, Statement::RelEntradas}) {
        const std::string name =
            std::string(statementName(s)) + "/" + runName(run) + "/lots:" + std::to_string(lots);
        benchmark::RegisterBenchmark(("module/" + name).c_str(), moduleBench, lots, run, s)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("floor/" + name).c_str(), floorBench, lots, run, s)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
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
