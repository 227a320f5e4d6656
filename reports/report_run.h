#pragma once
// The report run without a window: refills the session's filter lists from
// the report state (typed production orders or every order found in the
// entry lots, destinations, piece types), binds the state to the two report
// statements and fetches both result sets completely. The report window and
// the command-line tool share it; what follows (preview, printer, PDF) is
// the caller's.
#include <functional>
#include <string_view>

#include "db/connection.h"
#include "db/row_set.h"
#include "reports/report_state.h"
#include "reports/report_statements.h"

namespace rs::reports {

struct ReportData {
  db::RowSet cds_Relatorio;    // the main statement's rows
  db::RowSet cds_RelEntradas;  // the entries statement's rows
};

// What the run starts doing next, for a progress display ("Gravando os
// destinos", "Lendo as caixas produzidas", ...): called before each
// step. A caller that throws from it stops the run there.
using RunProgress = std::function<void(std::string_view)>;

// Refills key 1 from the order memo. Every non-blank line is converted
// first: a line that is no whole number stops with "'<line>' is not a valid
// integer value" before any statement is sent. Then key 1 is emptied and
// the numbers go in with one array statement.
void InsereOrdemProducao(db::Connection& connection, const ReportState& state);

// When no order was typed (filtrarOrdemProducao 0): sets the flag and fills
// key 1 with every order found in the entry lots of the chosen line and
// dates.
void InsereOrdensProducaoLotes(db::Connection& connection, ReportState& state);

// Refills key 3 with the destination memo's non-blank lines, as typed, and
// sets filtrarDestino.
void InsereDestinos(db::Connection& connection, ReportState& state);

// Refills key 2 with the checked piece types and sets filtrarTipoPeca.
void InsereTiposPeca(db::Connection& connection, ReportState& state);

// The nine bind values of the report statements, from the state.
ReportParameters reportParameters(const ReportState& state);

// The run: orders, the automatic order list, destinations, piece types,
// then both statements fetched. Errors reach the caller; what was done
// before the error stays done.
ReportData runReport(db::Connection& connection, ReportState& state, const RunProgress& progress = {});

}  // namespace rs::reports
