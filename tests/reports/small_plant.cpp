#include "reports/small_plant.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "base/format_settings.h"
#include "session/database_routines.h"
#include "session/session_fixture.h"

namespace rs::test {

TDateTime plantDay(int offset) { return TDateTime(TDateTime::fromDate(2026, 3, 10).days() + offset); }

std::string plantDayText(int offset) { return dateToStr(plantDay(offset), FormatSettings{}); }

namespace {

// Replaces each {d} with "day 0 + d" as stored (TDateTime days), so the
// fixtures read as offsets: {0} today, {-1} the day before.
std::string withDays(const std::string& sql) {
  std::string out;
  for (size_t i = 0; i < sql.size(); ++i) {
    if (sql[i] == '{') {
      size_t close = sql.find('}', i);
      const int offset = std::stoi(sql.substr(i + 1, close - i - 1));
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.0f", plantDay(offset).days());
      out += buf;
      i = close;
    } else {
      out += sql[i];
    }
  }
  return out;
}

}  // namespace

void execSql(TestDatabase& db, const std::string& sql) {
  char* err = nullptr;
  const std::string text = withDays(sql);
  if (sqlite3_exec(db.admin().handle(), text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    ADD_FAILURE() << "fixture SQL failed: " << (err ? err : "?");
    sqlite3_free(err);
  }
}

void addReferenceData(TestDatabase& db) {
  execSql(db, R"sql(
INSERT INTO VORNA_PCP__LINHA_PRODUCAO
  (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO, ATIVA, SIF, LOCAL_PRODUCAO) VALUES
  (10, 1, 'DESOSSA 1', 'D', 1, NULL, NULL),
  (20, 1, 'MIÚDOS', 'M', 1, '4321', 'SALA DE MIÚDOS'),
  (30, 1, 'CORTES', 'C', 1, '555', NULL),
  (40, 1, 'DESOSSA ANEXO', 'D', 1, NULL, 'ANEXO B'),
  (50, 1, 'DESOSSA ANTIGA', 'D', 0, NULL, NULL),
  (60, 2, 'DESOSSA FILIAL', 'D', 1, NULL, NULL);
INSERT INTO VORNA_PCP__FAMILIA VALUES
  (1, 'TRASEIRO BOVINO', 1), (2, 'PONTA DE AGULHA', 2), (3, 'DIANTEIRO BOVINO', 3), (4, 'MIÚDOS', NULL);
INSERT INTO VORNA_PCP__GRUPO VALUES
  (11, 1, 'CORTES DO TRASEIRO'), (12, 2, 'CORTES DA PONTA'), (13, 3, 'CORTES DO DIANTEIRO'), (14, 4, 'VÍSCERAS');
INSERT INTO VORNA_VEN__TIPO_CONSERVACAO VALUES (1, 'RESFRIADO'), (2, 'CONGELADO'), (3, NULL);
INSERT INTO VORNA_MAT__MATERIAL VALUES (1, 'CARNE BOVINA', 'KG');
INSERT INTO VORNA_VEN__PRODUTO
  (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, ID_TIPO_CONSERVACAO, ID_GRUPO, CODIGO_MATERIAL) VALUES
  (101, '1001', 'PICANHA', 1, 11, 1),
  (102, '1002', 'ALCATRA', 2, 11, 1),
  (103, '2001', 'COSTELA', 1, 12, 1),
  (104, '3001', 'ACEM', 3, 13, 1),
  (105, '900', 'FIGADO', 1, 14, 1),
  (107, '950', 'SEM CONSERVACAO', NULL, 11, 1);
INSERT INTO VORNA_PEC__DESTINO_ABATE VALUES
  (1, 'UE', 'UNIÃO EUROPEIA', 'D', 1, 'S', 'LISTA TRACES'),
  (2, 'CHN', 'CHINA', 'D', 1, 'N', 'CHINA'),
  (3, 'HL', 'HILTON', 'D', 0, 'S', 'HILTON'),
  (4, 'ABT', 'ABATE NORMAL', 'A', 1, 'N', NULL);
INSERT INTO VORNA_VEN__ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, ID_DESTINO_ABATE) VALUES
  (1, 1, 1), (2, 1, 2), (3, 1, NULL);
INSERT INTO VORNA_PCP__PROCEDENCIA VALUES (1, 'PRÓPRIA'), (2, 'TERCEIROS');
)sql");
}

void addProductionLots(TestDatabase& db) {
  execSql(db, R"sql(
-- 500 deboning on line 10; 600 offal on line 20; 700 on line 30 (type C),
-- made the day before; 800 deboning on line 40 (own production place).
INSERT INTO VORNA_PCP__TABELA_PCP
  (ID_TABELA_PCP, DESCRICAO, ID_LINHA_PRODUCAO, ID_FAMILIA, ORIGEM, DATA_PROGRAMACAO) VALUES
  (500, 'DESOSSA TRASEIRO', 10, 1, 'P', {0}),
  (600, 'MIÚDOS DO DIA', 20, 4, 'P', {0}),
  (700, 'CORTES ESPECIAIS', 30, NULL, 'M', {-1}),
  (800, 'DESOSSA ANEXO', 40, 1, 'P', {-1});
INSERT INTO VORNA_PCP__ITEM_TABELA_PCP
  (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, ID_ORDEM_VENDA, DATA_ABATE, RASTREABILIDADE) VALUES
  (5001, 500, 101, 1, 1, {-1}, 'BR-1234.0001'),  -- sold to UE
  (5002, 500, 103, 1, 3, {-2}, NULL),            -- sales order without destination
  (5003, 500, 105, 1, NULL, {-1}, 'X9'),         -- no sales order
  (5004, 500, 107, 1, 1, {-1}, '777'),           -- product without conservation type
  (6001, 600, 105, 1, 2, {-1}, NULL),            -- sold to CHN
  (7001, 700, 104, 1, 1, {-3}, '700'),
  (8001, 800, 102, 1, NULL, {-1}, '800');
INSERT INTO VORNA_PCP__LOTE_ENTRADA
  (ID_LOTE_ENTRADA, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_LINHA_PRODUCAO, SEQUENCIAL_PRODUTO, DATA_PRODUCAO,
   DATA_ABATE, ESPECIE_MOVIMENTO, QUANTIDADE, PESO, ID_ITEM_LOTE_DEVOLUCAO, ID_ITEM_RECEPCAO_PRODUTO) VALUES
  -- PICANHA of 500 on day 0: two boxes, one group
  (1, 500, 5001, 10, 101, {0}, {-1}, 'PRD', 10, 25, NULL, NULL),
  (2, 500, 5001, 10, 101, {0}, {-1}, 'PRD', 3, 8, NULL, NULL),
  -- the same item produced on day 1: its own group
  (3, 500, 5001, 10, 101, {1}, {-1}, 'PRD', 4, 10.2, NULL, NULL),
  -- a return and a product reception of the same item: never reported
  (4, 500, 5001, 10, 101, {0}, {-1}, 'DEV', 50, 500, 77, NULL),
  (5, 500, 5001, 10, 101, {0}, {-1}, 'REC', 60, 600, NULL, 88),
  -- COSTELA whose pieces sum to 0
  (6, 500, 5002, 10, 103, {0}, {-2}, 'PRD', 0, 5, NULL, NULL),
  (7, 500, 5003, 10, 105, {0}, {-1}, 'PRD', 7, 9.17, NULL, NULL),
  (8, 600, 6001, 20, 105, {0}, {-1}, 'PRD', 2, 4.64, NULL, NULL),
  (9, 700, 7001, 30, 104, {-1}, {-3}, 'PRD', 5, 12.35, NULL, NULL),
  -- whole weight and pieces that do not divide evenly
  (10, 800, 8001, 40, 102, {0}, {-1}, 'PRD', 6, 13, NULL, NULL),
  (12, 500, 5004, 10, 107, {0}, {-1}, 'PRD', 1, 1, NULL, NULL),
  -- a lot without a production order
  (14, NULL, NULL, 10, 101, {0}, {-1}, 'PRD', 1, 2, NULL, NULL);
)sql");
}

void addDeboningWeighings(TestDatabase& db) {
  execSql(db, R"sql(
-- 501 hindquarter order (family reference 1); 510 on line 40 without a
-- family; 520 whose only lot is a 'DEV' movement; 530 plate order made on
-- day -5; 540 not in the order list; 550 whose lots are a return and a
-- reception only.
INSERT INTO VORNA_PCP__TABELA_PCP
  (ID_TABELA_PCP, DESCRICAO, ID_LINHA_PRODUCAO, ID_FAMILIA, ORIGEM, DATA_PROGRAMACAO) VALUES
  (501, 'DESOSSA TRASEIRO', 10, 1, 'P', {0}),
  (510, 'DESOSSA COSTELA', 40, NULL, 'P', {0}),
  (520, 'DESOSSA DIANTEIRO', 10, 3, 'P', {0}),
  (530, 'DESOSSA PONTA', 10, 2, 'P', {-5}),
  (540, 'FORA DA LISTA', 10, 1, 'P', {0}),
  (550, 'SO DEVOLUCOES', 10, 1, 'P', {0});
INSERT INTO VORNA_PCP__ORDEM_PRODUCAO VALUES
  (51, 501, 1, {0}), (52, 510, 2, {0}), (53, 520, 1, {0}), (54, 530, 1, {-5}), (55, 540, 1, {0}), (56, 550, 1, {0});
INSERT INTO VORNA_PCP__ITEM_TABELA_PCP
  (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, ID_ORDEM_VENDA, DATA_ABATE) VALUES
  (5011, 501, 101, 1, 1, {-1}), (5101, 510, 103, 1, NULL, {-1}), (5201, 520, 104, 1, 1, {-1}),
  (5301, 530, 104, 1, 2, {-6}), (5401, 540, 101, 1, 1, {-1}), (5501, 550, 101, 1, 1, {-1});
INSERT INTO VORNA_PCP__LOTE_ENTRADA
  (ID_LOTE_ENTRADA, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_LINHA_PRODUCAO, SEQUENCIAL_PRODUTO, DATA_PRODUCAO,
   DATA_ABATE, ESPECIE_MOVIMENTO, QUANTIDADE, PESO, CODIGO_SIF, ID_ITEM_LOTE_DEVOLUCAO, ID_ITEM_RECEPCAO_PRODUTO) VALUES
  (21, 501, 5011, 10, 101, {0}, {-1}, 'PRD', 1, 100, '1111', NULL, NULL),
  (22, 501, 5011, 10, 101, {0}, {-1}, 'PRD', 1, 100, NULL, NULL, NULL),
  (23, 501, 5011, 10, 101, {0}, {-4}, 'PRD', 1, 100, '2222', NULL, NULL),
  (25, 510, 5101, 40, 103, {0}, {-1}, 'PRD', 1, 100, NULL, NULL, NULL),
  (26, 510, 5101, 40, 103, {0}, {-1}, 'REC', 1, 100, '8888', NULL, 1),
  (27, 520, 5201, 10, 104, {0}, {-1}, 'DEV', 1, 100, NULL, NULL, NULL),
  (28, 530, 5301, 10, 104, {-5}, {-6}, 'PRD', 1, 100, '1111', NULL, NULL),
  (29, 540, 5401, 10, 101, {0}, {-1}, 'PRD', 1, 100, NULL, NULL, NULL),
  (30, 550, 5501, 10, 101, {0}, {-1}, 'PRD', 1, 100, NULL, 99, NULL),
  (31, 550, 5501, 10, 101, {0}, {-1}, 'REC', 1, 100, NULL, NULL, 2);
-- Lot 21 was quartered twice: its weighings still count once each.
INSERT INTO VORNA_PCP__QUARTEIO (ID_QUARTEIO, ID_LOTE_ENTRADA) VALUES
  (1, 21), (2, 21), (3, 23), (5, 25), (6, 26), (7, 27), (8, 28), (9, 29), (10, 30);
INSERT INTO VORNA_PEC__LOTE_ABATE (ID_LOTE_ABATE, DATA_ABATE) VALUES (1, {-2});
INSERT INTO VORNA_PEC__REGISTRO_ABATE
  (ID_REGISTRO_ABATE, ID_LOTE_ABATE, SEQUENCIA_ABATE, DATA_ABATE, PROCEDENCIA_FINAL) VALUES
  (1, 1, 10, {-2}, 1), (2, 1, 11, {-2}, 2), (4, 1, 12, {-1}, 1);
-- Lot 26 came from a reception of quarters from the plant with SIF 9999,
-- received for CHN.
INSERT INTO VORNA_VEN__RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, ID_DESTINO_ABATE) VALUES (1, 1, 2);
INSERT INTO VORNA_PCP__RECEPCAO_ITEM_RASTREADO (ID_RECEPCAO_ITEM_RASTREADO, ID_RECEPCAO_PRODUTO, SIF) VALUES (1, 1, '9999');
INSERT INTO VORNA_VEN__ITEM_RECEPCAO_PRODUTO
  (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, ID_RECEPCAO_ITEM_RASTREADO) VALUES
  (1, 1, 103, 1), (2, 1, 101, NULL);
INSERT INTO VORNA_PEC__PESAGEM_DESOSSA
  (ID_PESAGEM_DESOSSA, ID_LOTE_ENTRADA, ID_ORDEM_PRODUCAO, ID_REGISTRO_ABATE, SEQUENCIAL_PRODUTO, PESO) VALUES
  (1, 21, 51, 1, 101, 100.5),
  (2, 21, 51, 1, 101, 99.5),
  (3, 22, 51, 2, 101, NULL),
  (4, 23, 51, NULL, 101, 50),
  (11, 21, 51, 4, 101, 10),
  (5, 25, 52, 1, 103, 30),
  (6, 26, 52, 1, 103, 40),
  (7, 27, 53, 1, 104, 70),
  (8, 28, 54, 2, 104, 20),
  (9, 29, 55, 1, 101, 90),
  (10, 30, 56, 1, 101, 15);
)sql");
}

PlantSession::PlantSession(const TestDatabase& db) : library_(makeLibrary(db)) {
  library_->DBXConnection.setParam("DEFAULT COMPANY", "1");
}

PlantSession::~PlantSession() = default;

db::Connection& PlantSession::connection() { return library_->DBXConnection; }

void PlantSession::setOrders(const std::vector<double>& orders) {
  session::LimpaClausulaIn(connection(), reports::kChaveOrdensProducao);
  for (double o : orders) session::InsereClausulaIn(connection(), reports::kChaveOrdensProducao, db::Value::dbl(o));
}

void PlantSession::setPieceTypes(const std::vector<double>& types) {
  session::LimpaClausulaIn(connection(), reports::kChaveTiposPeca);
  for (double t : types) session::InsereClausulaIn(connection(), reports::kChaveTiposPeca, db::Value::dbl(t));
}

void PlantSession::setDestinations(const std::vector<std::string>& codes) {
  session::LimpaClausulaIn(connection(), reports::kChaveDestinos);
  for (const auto& c : codes)
    session::InsereClausulaIn(connection(), reports::kChaveDestinos, db::Value::unicodeString(c));
}

db::RowSet PlantSession::runReport(reports::StatementText sql, const reports::ReportParameters& p) {
  db::Query q(connection());
  q.setSql(reports::toLines(sql));
  reports::bindReportParameters(q, p);
  q.open();
  return q.takeRows();
}

db::RowSet PlantSession::run(const std::vector<std::string>& lines, const db::Binds& binds) {
  db::Query q(connection());
  q.setSql(lines);
  for (const auto& [name, value] : binds) q.setValue(name, value);
  q.open();
  return q.takeRows();
}

reports::ReportParameters allLines() {
  reports::ReportParameters p;
  p.dataInicial = p.dataFinal = plantDay(0);
  p.dataAbateInicial = p.dataAbateFinal = plantDay(0);
  return p;
}

void addSmallPlant(TestDatabase& db) {
  addReferenceData(db);
  addProductionLots(db);
  addDeboningWeighings(db);
}

}  // namespace rs::test
