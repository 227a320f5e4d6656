#include "reports/report_run.h"

#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/number_text.h"
#include "db/query.h"
#include "session/database_routines.h"

namespace rs::reports {

namespace {

using session::InsereClausulaInLista;
using session::LimpaClausulaIn;

TDateTime wholeDay(const std::optional<TDateTime>& d) {
  return d ? TDateTime(std::floor(d->days())) : TDateTime();
}

void report(const RunProgress& progress, const std::string& what) {
  if (progress) progress(what);
}

db::RowSet fetch(db::Connection& connection, StatementText sql, const ReportParameters& p) {
  db::Query q(connection);
  q.setSql(toLines(sql));
  bindReportParameters(q, p);
  q.open();
  db::RowSet rows = q.takeRows();
  q.close();
  return rows;
}

}  // namespace

void InsereOrdemProducao(db::Connection& connection, const ReportState& state) {
  // Converted one line after the other: a line that is not a whole number
  // stops the refill there, key 1 holding the numbers of the lines before it
  // (never what an earlier refill left).
  std::vector<db::Value> ordens;
  std::exception_ptr conversao;
  if (!trimText(state.ordensProducao).empty()) {
    try {
      for (const std::string& line : memoLines(state.ordensProducao))
        if (!trimText(line).empty()) ordens.push_back(db::Value::integer(strToInt(line)));
    } catch (const ConversionError&) {
      conversao = std::current_exception();
    }
  }
  LimpaClausulaIn(connection, kChaveOrdensProducao);
  InsereClausulaInLista(connection, kChaveOrdensProducao, ordens);
  if (conversao) std::rethrow_exception(conversao);
}

void InsereOrdensProducaoLotes(db::Connection& connection, ReportState& state) {
  if (state.filtrarOrdemProducao != 0) return;
  state.filtrarOrdemProducao = 1;
  db::Query q(connection);
  q.setSql(ordensProducaoLotesSql(state.idLinhaProducao, state.filtrarDataProducao == 1, state.filtrarDataAbate == 1));
  if (state.filtrarDataProducao == 1) {
    q.setDate("data_producao_inicial", wholeDay(state.dtDataInicio));
    q.setDate("data_producao_final", wholeDay(state.dtDataFim));
  }
  if (state.filtrarDataAbate == 1) {
    q.setDate("data_abate_inicial", wholeDay(state.dtDataAbateInicio));
    q.setDate("data_abate_final", wholeDay(state.dtDataAbateFim));
  }
  q.open();
  std::vector<db::Value> ordens;
  ordens.reserve(q.rows().rowCount());
  for (q.first(); !q.eof(); q.next()) ordens.push_back(db::Value::dbl(q.fieldByName("id_tabela_pcp").asFloat()));
  q.close();
  LimpaClausulaIn(connection, kChaveOrdensProducao);
  InsereClausulaInLista(connection, kChaveOrdensProducao, ordens);
}

void InsereDestinos(db::Connection& connection, ReportState& state) {
  LimpaClausulaIn(connection, kChaveDestinos);
  state.filtrarDestino = 0;
  std::vector<db::Value> destinos;
  for (const std::string& line : memoLines(state.destinos))
    if (!trimText(line).empty()) destinos.push_back(db::Value::unicodeString(line));
  InsereClausulaInLista(connection, kChaveDestinos, destinos);
  if (!destinos.empty()) state.filtrarDestino = 1;
}

void InsereTiposPeca(db::Connection& connection, ReportState& state) {
  LimpaClausulaIn(connection, kChaveTiposPeca);
  state.filtrarTipoPeca = 0;
  std::vector<db::Value> tipos;
  if (state.cbTraseiro) tipos.push_back(db::Value::dbl(1));
  if (state.cbPontaAgulha) tipos.push_back(db::Value::dbl(2));
  if (state.cbDianteiro) tipos.push_back(db::Value::dbl(3));
  InsereClausulaInLista(connection, kChaveTiposPeca, tipos);
  if (!tipos.empty()) state.filtrarTipoPeca = 1;
}

ReportParameters reportParameters(const ReportState& s) {
  ReportParameters p;
  p.dataInicial = wholeDay(s.dtDataInicio);
  p.dataFinal = wholeDay(s.dtDataFim);
  p.idLinhaProducao = s.idLinhaProducao;
  p.filtrarDataProducao = s.filtrarDataProducao;
  p.dataAbateInicial = wholeDay(s.dtDataAbateInicio);
  p.dataAbateFinal = wholeDay(s.dtDataAbateFim);
  p.filtrarTipoPeca = s.filtrarTipoPeca;
  p.filtrarDestino = s.filtrarDestino;
  p.filtrarDataAbate = s.filtrarDataAbate;
  return p;
}

ReportData runReport(db::Connection& connection, ReportState& state, const RunProgress& progress) {
  const std::string_view ordens = trimText(state.ordensProducao);
  if (!ordens.empty() && ordens != "0") {
    report(progress, "Gravando as ordens digitadas");
    InsereOrdemProducao(connection, state);
    state.filtrarOrdemProducao = 1;
  } else {
    report(progress, "Buscando as ordens dos lotes");
    LimpaClausulaIn(connection, kChaveOrdensProducao);
    state.filtrarOrdemProducao = 0;
  }
  InsereOrdensProducaoLotes(connection, state);
  report(progress, "Gravando os destinos");
  InsereDestinos(connection, state);
  report(progress, "Gravando os tipos de peça");
  InsereTiposPeca(connection, state);

  const ReportParameters p = reportParameters(state);
  ReportData data;
  report(progress, "Lendo as caixas produzidas");
  data.cds_Relatorio = fetch(connection, Q_RelatorioSql, p);
  report(progress, "Lendo as entradas da desossa");
  data.cds_RelEntradas = fetch(connection, Q_RelEntradasSql, p);
  return data;
}

}  // namespace rs::reports
