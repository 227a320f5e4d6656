#pragma once
// The statements the deboning traceability summary sends, kept here once,
// line by line as they go to the server: the two report statements
// (Q_Relatorio, Q_RelEntradas), the automatic production-order list of a run,
// the window's production-line list (Q_LinhaProducao) and the statements of
// its two pickers. Nothing reformats them: a line here is a line of the text
// the database receives.
//
// Lists of values never enter these texts; they travel through the session's
// filter lists in VORNA.CLAUSULA_IN: key 1 production orders, key 2 piece
// types (1 "Traseiro", 2 "Ponta de Agulha", 3 "Dianteiro"), key 3 destination
// codes. Single values are bind variables.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "db/query.h"

namespace rs::reports {

// The lines of one statement, in order.
using StatementText = std::span<const std::string_view>;

// The lines as a statement object takes them.
std::vector<std::string> toLines(StatementText text);

// Filter-list keys.
inline constexpr int32_t kChaveOrdensProducao = 1;
inline constexpr int32_t kChaveTiposPeca = 2;
inline constexpr int32_t kChaveDestinos = 3;

// The main statement: one row per product group of the entry lots of the
// orders in key 1, with SIF, traceability code, volume, weight, averages,
// production date, product, conservation, destination, process, user,
// pieces and order; ordered by process type, production date and product
// code.
extern const StatementText Q_RelatorioSql;

// The entries statement: deboning weighings of the orders in key 1 that have
// an entry lot passing every report condition, counted and weighed per
// description, destination, SIF, slaughter date, origin, classifications and
// order.
extern const StatementText Q_RelEntradasSql;

// The bind variables of both report statements, in the order the run sets
// them.
inline constexpr std::array<std::string_view, 9> kReportBindNames = {
    "DATA_INICIAL",       "DATA_FINAL",       "ID_LINHA_PRODUCAO", "filtrar_data_producao", "data_abate_inicial",
    "data_abate_final", "filtrar_tipo_peca", "filtrar_destino",   "filtrar_data_abate"};

// What a run hands to the report statements. The flags are 0 or 1; the
// dates are taken as whole days.
struct ReportParameters {
  TDateTime dataInicial;
  TDateTime dataFinal;
  double idLinhaProducao = 0;  // 0: every line
  int32_t filtrarDataProducao = 0;
  TDateTime dataAbateInicial;
  TDateTime dataAbateFinal;
  int32_t filtrarTipoPeca = 0;
  int32_t filtrarDestino = 0;
  int32_t filtrarDataAbate = 0;
};

// Sets the nine bind values on `q` in the order of kReportBindNames: dates as
// dates (time of day dropped), the line as a floating-point number, the
// flags as 32-bit integers. Both date ranges are always bound.
void bindReportParameters(db::Query& q, const ReportParameters& p);

// The automatic production-order list (every order found in the entry lots
// of the chosen line and dates), built from its fixed lines and the optional
// ones:
//   - the line condition when `idLinhaProducao` is not 0, the key written in
//     shortest form between single quotes;
//   - the production-date condition when `filtrarDataProducao`, with the
//     binds data_producao_inicial / data_producao_final;
//   - the slaughter-date condition when `filtrarDataAbate`, with the binds
//     data_abate_inicial / data_abate_final.
std::vector<std::string> ordensProducaoLotesSql(double idLinhaProducao, bool filtrarDataProducao,
                                                bool filtrarDataAbate);

// The production-line list of the report window: "<Todas>" with key 0, then
// every active line of the companies the session may see, by id.
extern const StatementText Q_LinhaProducaoSql;

// The production-order picker's statement: orders of origin 'P' with a
// family, scheduled between the two dates as the date edits display them
// (quoted, so the session's date format reads them), of the chosen line
// unless it is 0, and not already in key 1. Mark column SEL first, then the
// order number.
std::string ordemProducaoPickerSql(std::string_view dataInicioText, std::string_view dataFimText,
                                   double idLinhaProducao);

// The destination picker's statement: slaughter destinations of type 'D'
// whose code is not in key 3, by code, with the active flag last.
std::string destinoPickerSql();

// Helpers the statements are built with.
// A text as an SQL string literal: in single quotes, quotes doubled.
std::string quotedStr(std::string_view text);
// A number in its shortest form with '.' as the decimal point ("12", "12.5").
std::string shortestNumber(double value);

}  // namespace rs::reports
