// The report's statements, exactly as the report window sends them, run on a
// few rows chosen so that every outer join has a row that only survives as
// an outer join, and every filter has a row it must drop. The tables are
// made here with just the columns the statements read, so the test does not
// depend on the full ERP schema.
#include <gtest/gtest.h>

#include "db/query.h"
#include "reports/report_statements.h"
#include "support/test_database.h"

namespace rs::db {
namespace {

constexpr const char* kTables[][2] = {
    {"VORNA_PEC__DESTINO_ABATE",
     "ID_DESTINO_ABATE NUMBER(9), DESCRICAO VARCHAR2(60), SIGLA VARCHAR2(10), CLASSIFICADO_ABATE VARCHAR2(1), "
     "CLASSIFICACAO_RASTREABILIDADE VARCHAR2(1), TIPO_DESTINO CHAR(1), ATIVO NUMBER(1)"},
    {"VORNA_VEN__ORDEM_VENDA", "ID_ORDEM_VENDA NUMBER(9), ID_DESTINO_ABATE NUMBER(9)"},
    {"VORNA_PCP__LINHA_PRODUCAO",
     "ID_LINHA_PRODUCAO NUMBER(9), CODIGO_EMPRESA NUMBER(4), SIF VARCHAR2(10), LOCAL_PRODUCAO VARCHAR2(60), "
     "TIPO_PROCESSO CHAR(1), DESCRICAO VARCHAR2(60), ATIVA NUMBER(1)"},
    {"VORNA_VEN__TIPO_CONSERVACAO", "ID_TIPO_CONSERVACAO NUMBER(9), DESCRICAO VARCHAR2(60)"},
    {"VORNA_VEN__PRODUTO",
     "SEQUENCIAL_PRODUTO NUMBER(9), CODIGO_PRODUTO VARCHAR2(20), DESCRICAO VARCHAR2(60), "
     "ID_TIPO_CONSERVACAO NUMBER(9), ID_GRUPO NUMBER(9), CODIGO_MATERIAL VARCHAR2(20)"},
    {"VORNA_PCP__ITEM_TABELA_PCP",
     "ID_ITEM_TABELA_PCP NUMBER(9), ID_TABELA_PCP NUMBER(9), SEQUENCIAL_PRODUTO NUMBER(9), ID_ORDEM_VENDA NUMBER(9), "
     "DATA_ABATE DATE, RASTREABILIDADE VARCHAR2(40), CODIGO_EMPRESA NUMBER(4)"},
    {"VORNA_PCP__TABELA_PCP",
     "ID_TABELA_PCP NUMBER(9), ID_LINHA_PRODUCAO NUMBER(9), ID_FAMILIA NUMBER(9), DESCRICAO VARCHAR2(60), "
     "ORIGEM CHAR(1), DATA_PROGRAMACAO DATE"},
    {"VORNA_PCP__LOTE_ENTRADA",
     "ID_LOTE_ENTRADA NUMBER(9), ID_ITEM_TABELA_PCP NUMBER(9), ID_TABELA_PCP NUMBER(9), ID_LINHA_PRODUCAO NUMBER(9), "
     "SEQUENCIAL_PRODUTO NUMBER(9), QUANTIDADE NUMBER(12,3), PESO NUMBER(12,3), DATA_PRODUCAO DATE, DATA_ABATE DATE, "
     "ID_ITEM_LOTE_DEVOLUCAO NUMBER(9), ID_ITEM_RECEPCAO_PRODUTO NUMBER(9), ESPECIE_MOVIMENTO VARCHAR2(3), "
     "CODIGO_SIF VARCHAR2(10)"},
    {"VORNA_PCP__GRUPO", "ID_GRUPO NUMBER(9), ID_FAMILIA NUMBER(9)"},
    {"VORNA_PCP__FAMILIA", "ID_FAMILIA NUMBER(9), REFERENCIA_RASTREABILIDADE NUMBER(1)"},
    {"VORNA_PEC__PESAGEM_DESOSSA",
     "ID_PESAGEM_DESOSSA NUMBER(9), ID_REGISTRO_ABATE NUMBER(9), ID_LOTE_ENTRADA NUMBER(9), "
     "SEQUENCIAL_PRODUTO NUMBER(9), ID_ORDEM_PRODUCAO NUMBER(9), PESO NUMBER(12,3)"},
    {"VORNA_PCP__QUARTEIO", "ID_QUARTEIO NUMBER(9), ID_LOTE_ENTRADA NUMBER(9)"},
    {"VORNA_PCP__ORDEM_PRODUCAO", "ID_ORDEM_PRODUCAO NUMBER(9), ID_TABELA_PCP NUMBER(9), ID_PROCEDENCIA NUMBER(9)"},
    {"VORNA_PCP__PROCEDENCIA", "ID_PROCEDENCIA NUMBER(9), DESCRICAO VARCHAR2(60)"},
    {"VORNA_PEC__REGISTRO_ABATE",
     "ID_REGISTRO_ABATE NUMBER(9), ID_LOTE_ABATE NUMBER(9), PROCEDENCIA_FINAL NUMBER(9), SEQUENCIA_ABATE NUMBER(9), "
     "DATA_ABATE DATE"},
    {"VORNA_MAT__MATERIAL", "CODIGO_MATERIAL VARCHAR2(20)"},
    {"VORNA_PEC__LOTE_ABATE", "ID_LOTE_ABATE NUMBER(9)"},
    {"VORNA_PCP__RECEPCAO_ITEM_RASTREADO",
     "ID_RECEPCAO_ITEM_RASTREADO NUMBER(9), ID_RECEPCAO_PRODUTO NUMBER(9), SIF VARCHAR2(10)"},
    {"VORNA_VEN__RECEPCAO_PRODUTO", "ID_RECEPCAO_PRODUTO NUMBER(9), ID_DESTINO_ABATE NUMBER(9)"},
    {"VORNA_VEN__ITEM_RECEPCAO_PRODUTO", "ID_ITEM_RECEPCAO_PRODUTO NUMBER(9), ID_RECEPCAO_ITEM_RASTREADO NUMBER(9)"},
};

// Company 1 (SIF 1234, CAMPO GRANDE-MS) has the deboning line 1 without SIF
// of its own. Order 500 makes products 101 (item 1, sold to the external
// market) and 102 (item 2, no sales order: destination "MI"). Lot 4 is a
// return and lot 5 was made on another day. Weighing 1 has no slaughter
// record; weighing 2 has one, with a final destination, and no weight.
constexpr const char* kRows = R"sql(
INSERT INTO VORNA_PEC__DESTINO_ABATE VALUES (1, 'Mercado Externo', 'ME', 'S', 'A', 'D', 1);
INSERT INTO VORNA_VEN__ORDEM_VENDA VALUES (1, 1);
INSERT INTO VORNA_PCP__LINHA_PRODUCAO VALUES (1, 1, NULL, NULL, 'D', 'Desossa', 1), (2, 2, 'X9', 'Filial', 'M', 'Miúdos', 1);
INSERT INTO VORNA_VEN__TIPO_CONSERVACAO VALUES (1, 'Resfriado');
INSERT INTO VORNA_VEN__PRODUTO VALUES (1, '101', 'Picanha', 1, 1, 'M1'), (2, '102', 'Alcatra', 1, 1, 'M1');
INSERT INTO VORNA_PCP__ITEM_TABELA_PCP VALUES
  (1, 500, 1, 1, julianday('2026-11-29') - julianday('1899-12-30'), 'AB-12', 1),
  (2, 500, 2, NULL, NULL, NULL, 1);
INSERT INTO VORNA_PCP__TABELA_PCP VALUES
  (500, 1, 1, 'Desossa dia 1', 'P', julianday('2026-12-01') - julianday('1899-12-30')),
  (501, 1, 1, 'Desossa dia 20', 'P', julianday('2026-12-20') - julianday('1899-12-30'));
INSERT INTO VORNA_PCP__LOTE_ENTRADA VALUES
  (1, 1, 500, 1, 1, 2, 10.5, julianday('2026-12-01') - julianday('1899-12-30'),
   julianday('2026-11-29') - julianday('1899-12-30'), NULL, NULL, 'PRD', NULL),
  (2, 1, 500, 1, 1, 3, 20, julianday('2026-12-01') - julianday('1899-12-30'), NULL, NULL, NULL, 'PRD', NULL),
  (3, 2, 500, 1, 2, 4, 8, julianday('2026-12-01') - julianday('1899-12-30'), NULL, NULL, NULL, 'PRD', NULL),
  (4, 2, 500, 1, 2, 1, 99, julianday('2026-12-01') - julianday('1899-12-30'), NULL, 7, NULL, 'DEV', NULL),
  (5, 2, 500, 1, 2, 1, 50, julianday('2026-12-05') - julianday('1899-12-30'), NULL, NULL, NULL, 'PRD', NULL);
INSERT INTO VORNA_PCP__GRUPO VALUES (1, 1);
INSERT INTO VORNA_PCP__FAMILIA VALUES (1, 1);
INSERT INTO VORNA_PEC__PESAGEM_DESOSSA VALUES (1, NULL, 1, 1, 700, 5), (2, 900, 3, 2, 700, NULL);
INSERT INTO VORNA_PCP__ORDEM_PRODUCAO VALUES (700, 500, 1);
INSERT INTO VORNA_PCP__PROCEDENCIA VALUES (1, 'Própria');
INSERT INTO VORNA_PEC__REGISTRO_ABATE VALUES (900, NULL, 1, 7, julianday('2026-11-30') - julianday('1899-12-30'));
INSERT INTO VORNA_MAT__MATERIAL VALUES ('M1');
)sql";

// The statements come from the module itself, so what runs here is what the
// report window sends.
const std::vector<std::string> kMain = reports::toLines(reports::Q_RelatorioSql);
const std::vector<std::string> kEntries = reports::toLines(reports::Q_RelEntradasSql);

class ReportStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    sqlite3* h = db_.admin().handle();
    for (const auto& [name, columns] : kTables) {
      const std::string ddl = std::string("DROP TABLE IF EXISTS ") + name + "; CREATE TABLE " + name + " (" + columns + ");";
      ASSERT_EQ(sqlite3_exec(h, ddl.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    }
    ASSERT_EQ(sqlite3_exec(h, kRows, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    conn_ = db_.connection();
    exec({std::string("SET ROLE VORNA_USER IDENTIFIED BY ") + test::kTestRolePassword});
    exec({"BEGIN VORNA.SET_NLS_PARAMETERS; END;"});
    exec({"INSERT INTO VORNA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 1 , 500 )"});
  }

  void exec(std::vector<std::string> lines) {
    Query q(*conn_);
    q.setSql(std::move(lines));
    q.execSQL();
  }

  // The nine binds of a report run: production day 01/12/2026, all lines.
  RowSet open(const std::vector<std::string>& lines, int filterPieces = 0, int filterDestination = 0) {
    Query q(*conn_);
    q.setSql(lines);
    q.setDate("DATA_INICIAL", TDateTime::fromDate(2026, 12, 1));
    q.setDate("DATA_FINAL", TDateTime::fromDate(2026, 12, 1));
    q.setFloat("ID_LINHA_PRODUCAO", 0);
    q.setInteger("filtrar_data_producao", 1);
    q.setDate("data_abate_inicial", TDateTime::fromDate(2026, 11, 30));
    q.setDate("data_abate_final", TDateTime::fromDate(2026, 11, 30));
    q.setInteger("filtrar_tipo_peca", filterPieces);
    q.setInteger("filtrar_destino", filterDestination);
    q.setInteger("filtrar_data_abate", 0);
    q.open();
    return q.takeRows();
  }

  static std::string row(const RowSet& rows, size_t r) {
    std::string out;
    for (size_t c = 0; c < rows.columnCount(); ++c) {
      Field f = rows.field(r, c);
      out += (c ? "|" : "") + (f.isNull() ? std::string("NULL") : f.asString());
    }
    return out;
  }

  test::TestDatabase db_;
  std::unique_ptr<Connection> conn_;
};

TEST_F(ReportStatements, MainStatementKeepsItemsWithoutSalesOrder) {
  RowSet r = open(kMain);
  std::string names;
  for (const Column& c : r.columns()) names += (names.empty() ? "" : ",") + c.name;
  EXPECT_EQ(names,
            "SIF,CODIGO_RASTREABILIDADE,VOLUME,PESO,MEDIA_VOLUME,MEDIA_PECAS,DATA_PRODUCAO,CODIGO_PRODUTO,"
            "DESCRICAO_PRODUTO,CONSERVACAO,DESTINO,TIPO_PROCESSO,PROCESSO,NOME_USUARIO,QUANTIDADE,OP");
  ASSERT_EQ(r.rowCount(), 2u);
  // Item 1: lots 1 and 2, 30.5 kg in 5 pieces. Item 2: lot 3 only (lot 4 is
  // a return, lot 5 of another day), no sales order, so destination MI and
  // no traceability code.
  EXPECT_EQ(row(r, 0),
            "Serviço de Inspeção Federal - SIF 1234 - CAMPO GRANDE-MS|12|2|30.5|15.25|6,10|2026-12-01|101|Picanha|"
            "Resfriado|Mercado Externo|D|Rastreabilidade - Síntese de Desossa (Produção)|RASTREIO|5|500");
  EXPECT_EQ(row(r, 1),
            "Serviço de Inspeção Federal - SIF 1234 - CAMPO GRANDE-MS|NULL|1|8|8|2,00|2026-12-01|102|Alcatra|"
            "Resfriado|MI|D|Rastreabilidade - Síntese de Desossa (Produção)|RASTREIO|4|500");
  EXPECT_EQ(r.column(6).type, FieldType::DateTime);

  // The destination MI matches the item without a sales order only.
  exec({"INSERT INTO VORNA.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( 3 , 'MI' )"});
  RowSet mi = open(kMain, 0, 1);
  ASSERT_EQ(mi.rowCount(), 1u);
  EXPECT_EQ(mi.field(0, "CODIGO_PRODUTO").asInteger(), 102);
  // A piece type the family does not carry leaves nothing.
  exec({"INSERT INTO VORNA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 2 , 3 )"});
  EXPECT_EQ(open(kMain, 1, 0).rowCount(), 0u);
}

TEST_F(ReportStatements, EntriesStatementKeepsWeighingsWithoutSlaughterRecord) {
  RowSet r = open(kEntries);
  ASSERT_EQ(r.rowCount(), 2u);
  // Weighing 1 has no slaughter record: no destination, the lot's slaughter
  // date; weighing 2 reaches destination 1 through its record, and its
  // missing weight counts 0.
  EXPECT_EQ(row(r, 0), "101 - Picanha|1|NULL|1234|2026-11-29|Própria|NULL|NULL|500|1|5");
  EXPECT_EQ(row(r, 1), "102 - Alcatra|1|Mercado Externo|1234|2026-11-30|Própria|S|A|500|1|0");
  EXPECT_EQ(r.column(4).type, FieldType::DateTime);
}

TEST_F(ReportStatements, LineListAndPickers) {
  RowSet lines = [&] {
    Query q(*conn_);
    q.setSql(reports::toLines(reports::Q_LinhaProducaoSql));
    q.open();
    return q.takeRows();
  }();
  // Line 2 belongs to company 2, which the user may not see.
  ASSERT_EQ(lines.rowCount(), 2u);
  EXPECT_EQ(row(lines, 0) + ";" + row(lines, 1), "0|<Todas>;1|1 - Desossa");

  // The order picker compares the scheduled date with the dates as shown.
  Query picker(*conn_);
  picker.addLine(reports::ordemProducaoPickerSql("01/12/2026", "15/12/2026", 1));
  picker.open();
  EXPECT_EQ(picker.rows().rowCount(), 0u);  // order 500 is in key 1 already, 501 is on the 20th
  exec({"DELETE VORNA.CLAUSULA_IN WHERE CHAVE = 1"});
  picker.open();
  ASSERT_EQ(picker.rows().rowCount(), 1u);
  EXPECT_EQ(row(picker.rows(), 0), "0|500|Desossa dia 1");
  EXPECT_EQ(picker.rows().column(1).name, "Ordem de Produção");

  // The automatic order list, with the production dates bound.
  Query orders(*conn_);
  orders.setSql(reports::ordensProducaoLotesSql(1, true, false));
  orders.setDate("data_producao_inicial", TDateTime::fromDate(2026, 12, 5));
  orders.setDate("data_producao_final", TDateTime::fromDate(2026, 12, 5));
  orders.open();
  ASSERT_EQ(orders.rows().rowCount(), 1u);
  EXPECT_EQ(orders.rows().field(0, "ID_TABELA_PCP").asInteger(), 500);
}

}  // namespace
}  // namespace rs::db
