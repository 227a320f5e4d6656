#pragma once
// Small plants for the report statements: a handful of rows each, written
// straight into the embedded database's tables the way the ERP would hold
// them, and a session that runs the module's statements through the real
// path (connection with the role enabled, dialect, driver, row set).
//
// Day 0 is 2026-03-10; the fixtures name other days by their offset.
#include <memory>
#include <string>
#include <vector>

#include "db/query.h"
#include "db/row_set.h"
#include "reports/report_statements.h"
#include "session/global_library.h"
#include "support/test_database.h"

namespace rs::test {

TDateTime plantDay(int offset);  // day 0 + offset, a whole day
// The day as the ERP's date edits show it ("dd/mm/yyyy").
std::string plantDayText(int offset);

// Runs `sql` (several statements) on the database file; fails the test on error.
void execSql(TestDatabase& db, const std::string& sql);

// Companies 1 (permitted, SIF 1234, CAMPO GRANDE-MS) and 2 (not permitted)
// come with TestDatabase. This adds:
//   lines  10 'D' active, no SIF, no place      20 'M' SIF 4321 'SALA DE MIÚDOS'
//          30 'C' SIF 555, no place             40 'D' no SIF, place 'ANEXO B'
//          50 'D' inactive                      60 'D' of company 2
//   families 1..3 with references 1..3, 4 without; groups 11..14 of them
//   conservation 1 RESFRIADO, 2 CONGELADO, 3 without description
//   products 101 '1001' PICANHA (group 11), 102 '1002' ALCATRA (11),
//            103 '2001' COSTELA (12), 104 '3001' ACEM (13, conservation 3),
//            105 '900' FIGADO (14), 107 '950' without conservation type
//   destinations 1 UE 'UNIÃO EUROPEIA' (D, active, S, LISTA TRACES),
//            2 CHN 'CHINA' (D, active, N, CHINA), 3 HL 'HILTON' (D, inactive),
//            4 ABT 'ABATE NORMAL' (type A)
//   sales orders 1 -> UE, 2 -> CHN, 3 without destination
//   origins 1 PRÓPRIA, 2 TERCEIROS
void addReferenceData(TestDatabase& db);

// Production orders and entry lots for the main statement and the
// automatic order list (see small_plant.cpp for the rows and what each
// shows).
void addProductionLots(TestDatabase& db);

// Production orders, weighings, quartering, slaughter records and a traced
// reception for the entries statement.
void addDeboningWeighings(TestDatabase& db);

// The whole small plant: the three above.
void addSmallPlant(TestDatabase& db);

// A session data module on `db` whose connection enables the role, sets the
// regional parameters and the company on connect.
class PlantSession {
 public:
  explicit PlantSession(const TestDatabase& db);
  ~PlantSession();
  db::Connection& connection();

  // Empties filter list `chave` and fills it as the report run does.
  void setOrders(const std::vector<double>& orders);
  void setPieceTypes(const std::vector<double>& types);
  void setDestinations(const std::vector<std::string>& codes);

  // Runs a statement of the report with the nine report binds.
  db::RowSet runReport(reports::StatementText sql, const reports::ReportParameters& p);
  db::RowSet run(const std::vector<std::string>& lines, const db::Binds& binds = {});

 private:
  std::unique_ptr<session::TGlobal_Library> library_;
};

// Report parameters with both date ranges set to day 0 and every filter
// flag off.
reports::ReportParameters allLines();

}  // namespace rs::test
