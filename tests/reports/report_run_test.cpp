// The report run on the small plant: filter lists refilled from the state,
// both statements fetched, the flags the run sets, and the conversion error
// of a typed order that stops the run before it sends anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "base/errors.h"
#include "db/query.h"
#include "reporting/csv_writer.h"
#include "reports/report_run.h"
#include "small_plant.h"

namespace rs::reports {
namespace {

using test::plantDay;

bool isListed(const std::vector<double>& v, int64_t x) { return std::find(v.begin(), v.end(), double(x)) != v.end(); }

class ReportRun : public ::testing::Test {
 protected:
  ReportRun() : session(db) {
    test::addSmallPlant(db);
    state.dtDataInicio = state.dtDataFim = plantDay(0);
    state.dtDataAbateInicio = state.dtDataAbateFim = plantDay(0);
    state.filtrarDataProducao = 1;
  }

  std::vector<double> list(int chave) {
    db::RowSet rows = session.run({"select numero, caracter from vorna.clausula_in where chave = " +
                                   std::to_string(chave) + " order by numero, caracter"});
    std::vector<double> out;
    for (size_t r = 0; r < rows.rowCount(); ++r) out.push_back(rows.field(r, 0).asFloat());
    return out;
  }
  std::set<int64_t> ops(const db::RowSet& rows) {
    std::set<int64_t> out;
    for (size_t r = 0; r < rows.rowCount(); ++r) out.insert(rows.field(r, "OP").asInteger());
    return out;
  }

  test::TestDatabase db;
  test::PlantSession session;
  ReportState state;
};

TEST_F(ReportRun, WithoutTypedOrdersTakesTheOrdersOfTheEntryLots) {
  for (const char* memo : {"", " \r\n", "0"}) {
    SCOPED_TRACE(memo);
    state.ordensProducao = memo;
    state.filtrarOrdemProducao = 0;
    ReportData data = runReport(session.connection(), state);
    EXPECT_EQ(state.filtrarOrdemProducao, 1);
    EXPECT_EQ(state.filtrarTipoPeca, 1);
    EXPECT_EQ(state.filtrarDestino, 0);
    // Every order with a lot produced on day 0, whatever its line.
    EXPECT_EQ(list(kChaveOrdensProducao), (std::vector<double>{500, 501, 510, 520, 540, 550, 600, 800}));
    EXPECT_EQ(list(kChaveTiposPeca), (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(data.cds_Relatorio.isEmpty());
    for (int64_t op : ops(data.cds_Relatorio)) EXPECT_TRUE(isListed(list(kChaveOrdensProducao), op)) << op;
    EXPECT_FALSE(data.cds_RelEntradas.isEmpty());
    // The same rows as the statement gives on the lists the run left.
    EXPECT_EQ(data.cds_Relatorio.rowCount(), session.runReport(Q_RelatorioSql, reportParameters(state)).rowCount());
  }
}

// The report window keeps one state for all its runs: a second run with the
// same settings, or after the typed orders were cleared, must take the
// orders of the entry lots again and print what a first run prints.
TEST_F(ReportRun, RunsInARowOnOneStatePrintTheSameReport) {
  auto rowsText = [](const db::RowSet& rows) {
    std::ostringstream out;
    reporting::writeCsv(rows, out);
    return out.str();
  };
  ReportState fresh = state;
  const ReportData first = runReport(session.connection(), fresh);
  ASSERT_FALSE(first.cds_Relatorio.isEmpty());

  const ReportData again = runReport(session.connection(), fresh);
  EXPECT_EQ(rowsText(again.cds_Relatorio), rowsText(first.cds_Relatorio));
  EXPECT_EQ(rowsText(again.cds_RelEntradas), rowsText(first.cds_RelEntradas));

  // Typed orders, then the memo cleared: the automatic list again.
  fresh.ordensProducao = "500";
  const ReportData typed = runReport(session.connection(), fresh);
  EXPECT_EQ(ops(typed.cds_Relatorio), (std::set<int64_t>{500}));
  fresh.ordensProducao = "";
  const ReportData cleared = runReport(session.connection(), fresh);
  EXPECT_EQ(rowsText(cleared.cds_Relatorio), rowsText(first.cds_Relatorio));
  EXPECT_EQ(rowsText(cleared.cds_RelEntradas), rowsText(first.cds_RelEntradas));
}

// A slaughter range of several days: the automatic order list takes the
// orders of lots slaughtered on its first, middle and last day.
TEST_F(ReportRun, AutomaticOrdersCoverASlaughterRangeOfSeveralDays) {
  state.filtrarDataProducao = 0;
  state.filtrarDataAbate = 1;
  state.dtDataAbateInicio = plantDay(-4);  // lot 23 of order 501
  state.dtDataAbateFim = plantDay(-2);     // lot 6 of order 500; lot 9 of 700 on day -3
  const ReportData data = runReport(session.connection(), state);
  EXPECT_EQ(list(kChaveOrdensProducao), (std::vector<double>{500, 501, 700}));
  EXPECT_EQ(ops(data.cds_Relatorio), (std::set<int64_t>{500, 501, 700}));
}

TEST_F(ReportRun, TypedOrdersDestinationsAndPieceTypesFillTheirLists) {
  state.ordensProducao = "500\r\n\r\n  600";
  state.destinos = "CHN\r\n \r\nUE ";
  state.cbTraseiro = false;
  state.cbDianteiro = false;
  ReportData data = runReport(session.connection(), state);
  EXPECT_EQ(state.filtrarOrdemProducao, 1);
  EXPECT_EQ(state.filtrarDestino, 1);
  EXPECT_EQ(state.filtrarTipoPeca, 1);
  EXPECT_EQ(list(kChaveOrdensProducao), (std::vector<double>{500, 600}));
  EXPECT_EQ(list(kChaveTiposPeca), (std::vector<double>{2}));
  db::RowSet destinos = session.run({"select caracter from vorna.clausula_in where chave = 3 order by caracter"});
  ASSERT_EQ(destinos.rowCount(), 2u);
  EXPECT_EQ(destinos.field(0, 0).asString(), "CHN");
  EXPECT_EQ(destinos.field(1, 0).asString(), "UE ");  // as typed
  EXPECT_EQ(data.cds_Relatorio.rowCount(), session.runReport(Q_RelatorioSql, reportParameters(state)).rowCount());

  // No piece type checked: no piece-type condition.
  state.cbPontaAgulha = false;
  runReport(session.connection(), state);
  EXPECT_EQ(state.filtrarTipoPeca, 0);
  EXPECT_TRUE(list(kChaveTiposPeca).empty());
}

TEST_F(ReportRun, SendsAsManyStatementsForOneOrderAsForMany) {
  auto count = [&](const char* ordens, const char* destinos) {
    state.ordensProducao = ordens;
    state.destinos = destinos;
    const uint64_t before = session.connection().statementsSent();
    runReport(session.connection(), state);
    return session.connection().statementsSent() - before;
  };
  session.connection().open();
  EXPECT_EQ(count("500", "UE"), count("500\n501\n510\n520\n600", "UE\nCHN\nHL"));
}

// A line that is not a whole number stops the run at that line: key 1 then
// holds the numbers of the lines before it, never what an earlier run left
// there.
TEST_F(ReportRun, NonNumericOrderLineStopsTheRunWithTheLinesBeforeItInKey1) {
  const struct {
    const char* memo;
    std::vector<double> key1;
  } cases[] = {
      {"500\nABC\n600", {500}},
      {" 42\n500 \n600", {42}},  // a trailing blank is not a number
      {"12x", {}},
      {"0x10", {}},
      {"$10", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.memo);
    session.setOrders({777});
    state.ordensProducao = c.memo;
    try {
      runReport(session.connection(), state);
      FAIL() << "the run went on";
    } catch (const ConversionError& e) {
      EXPECT_NE(std::string(e.what()).find("is not a valid integer value"), std::string::npos) << e.what();
    }
    EXPECT_EQ(list(kChaveOrdensProducao), c.key1);
  }
}

}  // namespace
}  // namespace rs::reports
