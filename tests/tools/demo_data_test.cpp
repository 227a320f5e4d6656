// The demo plant generator: the same seed and day give the same rows, the
// table sizes follow the scale, and even the smallest plant holds every kind
// of row the report has a rule for.
#include "tools/demo_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/sha256.h"
#include "db/embedded/embedded_database.h"
#include "db/embedded/sqlite_handles.h"
#include "support/temp_dir.h"

namespace rs::tools {
namespace {

const TDateTime kToday = TDateTime::fromDate(2026, 3, 10);

struct DemoDatabase {
  explicit DemoDatabase(int64_t lots, uint64_t seed = 7, TDateTime today = kToday)
      : admin(db::embedded::EmbeddedAdmin::create({dir.file("demo.db"), "planta", "senha-demo", "DEMOROLE1"})) {
    counts = generateDemoData(admin.handle(), {lots, seed, today});
  }
  int64_t count(const std::string& sql) {
    db::embedded::SqliteStatement s = db::embedded::prepare(admin.handle(), sql);
    EXPECT_EQ(sqlite3_step(s.get()), SQLITE_ROW) << sql;
    return sqlite3_column_int64(s.get(), 0);
  }
  // Every ERP table's rows, in key order, as one digest.
  std::string digest() {
    std::string all;
    db::embedded::SqliteStatement tables = db::embedded::prepare(
        admin.handle(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'VORNA%' ORDER BY name");
    while (sqlite3_step(tables.get()) == SQLITE_ROW) {
      const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0));
      db::embedded::SqliteStatement rows = db::embedded::prepare(admin.handle(), "SELECT * FROM " + table + " ORDER BY 1");
      all += table + "\n";
      while (sqlite3_step(rows.get()) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(rows.get()); ++c) {
          const unsigned char* v = sqlite3_column_text(rows.get(), c);
          all += v ? reinterpret_cast<const char*>(v) : "(null)";
          all += '|';
        }
        all += '\n';
      }
    }
    return sha256Hex(all);
  }

  test::TempDir dir;
  db::embedded::EmbeddedAdmin admin;
  DemoCounts counts;
};

TEST(DemoDataTest, SameSeedAndDaySameRows) {
  DemoDatabase a(2000, 42), b(2000, 42), c(2000, 43), d(2000, 42, TDateTime(kToday.days() + 1));
  EXPECT_EQ(a.digest(), b.digest());
  EXPECT_NE(a.digest(), c.digest());
  EXPECT_NE(a.digest(), d.digest());  // dates follow the day
}

class DemoScaleTest : public ::testing::TestWithParam<int64_t> {};

TEST_P(DemoScaleTest, TableSizesFollowTheScale) {
  const int64_t lots = GetParam();
  DemoDatabase db(lots);
  EXPECT_EQ(db.count("SELECT COUNT(*) FROM VORNA_PCP__LOTE_ENTRADA"), lots);
  EXPECT_EQ(db.count("SELECT COUNT(*) FROM VORNA_PCP__TABELA_PCP"), std::max<int64_t>(4, lots / 200));
  EXPECT_EQ(db.count("SELECT COUNT(*) FROM VORNA_VEN__ORDEM_VENDA"), std::max<int64_t>(4, lots / 500));
  EXPECT_EQ(db.count("SELECT COUNT(*) FROM VORNA_PEC__REGISTRO_ABATE"), std::max<int64_t>(20, lots / 20));
  EXPECT_EQ(db.count("SELECT COUNT(*) FROM VORNA_VEN__RECEPCAO_PRODUTO"), std::max<int64_t>(2, lots / 1000));
  // The summary the tool prints is what the tables hold.
  for (const auto& [table, rows] : db.counts) {
    if (table != "VORNA_FIS__EMPRESA") {
      EXPECT_EQ(db.count("SELECT COUNT(*) FROM " + table), rows) << table;
    }
  }
  // Every order has lots; the weighings are about half a lot each.
  EXPECT_EQ(db.count("SELECT COUNT(*) FROM VORNA_PCP__TABELA_PCP T WHERE NOT EXISTS "
                     "(SELECT 1 FROM VORNA_PCP__LOTE_ENTRADA L WHERE L.ID_TABELA_PCP = T.ID_TABELA_PCP)"),
            0);
  const int64_t weighings = db.count("SELECT COUNT(*) FROM VORNA_PEC__PESAGEM_DESOSSA");
  EXPECT_GT(weighings, lots / 5);
  EXPECT_LT(weighings, lots);
}

INSTANTIATE_TEST_SUITE_P(Scales, DemoScaleTest, ::testing::Values(100, 1000, 20000));

struct Feature {
  const char* what;
  const char* sql;  // counts the rows that show it
};

// Each kind of row a rule of the report statements depends on, already in
// the smallest plant.
TEST(DemoDataTest, TheSmallestPlantHasEveryKindOfRow) {
  DemoDatabase db(100);
  const double today = kToday.days();
  const Feature features[] = {
      {"company 2, not permitted", "SELECT COUNT(*) FROM VORNA_FIS__EMPRESA WHERE CODIGO_EMPRESA = 2 AND CODIGO_EMPRESA "
                                   "NOT IN (SELECT CODIGO_EMPRESA FROM VORNA__EMPRESAS_USUARIOS)"},
      {"inactive line", "SELECT COUNT(*) FROM VORNA_PCP__LINHA_PRODUCAO WHERE ATIVA = 0"},
      {"deboning line without SIF", "SELECT COUNT(*) FROM VORNA_PCP__LINHA_PRODUCAO WHERE TIPO_PROCESSO = 'D' AND SIF IS NULL"},
      {"line with SIF and place", "SELECT COUNT(*) FROM VORNA_PCP__LINHA_PRODUCAO WHERE SIF IS NOT NULL AND LOCAL_PRODUCAO IS NOT NULL"},
      {"line with SIF, no place", "SELECT COUNT(*) FROM VORNA_PCP__LINHA_PRODUCAO WHERE SIF IS NOT NULL AND LOCAL_PRODUCAO IS NULL"},
      {"offal line", "SELECT COUNT(*) FROM VORNA_PCP__LINHA_PRODUCAO WHERE TIPO_PROCESSO = 'M'"},
      {"line of another process type", "SELECT COUNT(*) FROM VORNA_PCP__LINHA_PRODUCAO WHERE TIPO_PROCESSO NOT IN ('D', 'M')"},
      {"family reference 1", "SELECT COUNT(*) FROM VORNA_PCP__FAMILIA WHERE REFERENCIA_RASTREABILIDADE = 1"},
      {"family reference 2", "SELECT COUNT(*) FROM VORNA_PCP__FAMILIA WHERE REFERENCIA_RASTREABILIDADE = 2"},
      {"family reference 3", "SELECT COUNT(*) FROM VORNA_PCP__FAMILIA WHERE REFERENCIA_RASTREABILIDADE = 3"},
      {"family without reference", "SELECT COUNT(*) FROM VORNA_PCP__FAMILIA WHERE REFERENCIA_RASTREABILIDADE IS NULL"},
      {"conservation without a name", "SELECT COUNT(*) FROM VORNA_VEN__TIPO_CONSERVACAO WHERE DESCRICAO IS NULL"},
      {"product without conservation type", "SELECT COUNT(*) FROM VORNA_VEN__PRODUTO WHERE ID_TIPO_CONSERVACAO IS NULL"},
      {"inactive destination", "SELECT COUNT(*) FROM VORNA_PEC__DESTINO_ABATE WHERE ATIVO = 0 AND TIPO_DESTINO = 'D'"},
      {"sales order with destination", "SELECT COUNT(*) FROM VORNA_VEN__ORDEM_VENDA WHERE ID_DESTINO_ABATE IS NOT NULL"},
      {"sales order without destination", "SELECT COUNT(*) FROM VORNA_VEN__ORDEM_VENDA WHERE ID_DESTINO_ABATE IS NULL"},
      {"item without sales order", "SELECT COUNT(*) FROM VORNA_PCP__ITEM_TABELA_PCP WHERE ID_ORDEM_VENDA IS NULL"},
      {"item sold to an order without destination",
       "SELECT COUNT(*) FROM VORNA_PCP__ITEM_TABELA_PCP I JOIN VORNA_VEN__ORDEM_VENDA O USING (ID_ORDEM_VENDA) "
       "WHERE O.ID_DESTINO_ABATE IS NULL"},
      {"item without traceability code", "SELECT COUNT(*) FROM VORNA_PCP__ITEM_TABELA_PCP WHERE RASTREABILIDADE IS NULL"},
      {"item with traceability code", "SELECT COUNT(*) FROM VORNA_PCP__ITEM_TABELA_PCP WHERE RASTREABILIDADE IS NOT NULL"},
      {"planned order with family", "SELECT COUNT(*) FROM VORNA_PCP__TABELA_PCP WHERE ORIGEM = 'P' AND ID_FAMILIA IS NOT NULL"},
      {"order of another origin", "SELECT COUNT(*) FROM VORNA_PCP__TABELA_PCP WHERE ORIGEM <> 'P'"},
      {"order without family", "SELECT COUNT(*) FROM VORNA_PCP__TABELA_PCP WHERE ID_FAMILIA IS NULL"},
      {"order of company 2's line", "SELECT COUNT(*) FROM VORNA_PCP__TABELA_PCP WHERE ID_LINHA_PRODUCAO IN (7, 8)"},
      {"return", "SELECT COUNT(*) FROM VORNA_PCP__LOTE_ENTRADA WHERE ID_ITEM_LOTE_DEVOLUCAO IS NOT NULL"},
      {"return movement without return",
       "SELECT COUNT(*) FROM VORNA_PCP__LOTE_ENTRADA WHERE ESPECIE_MOVIMENTO = 'DEV' AND ID_ITEM_LOTE_DEVOLUCAO IS NULL"},
      {"product reception", "SELECT COUNT(*) FROM VORNA_PCP__LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL"},
      {"lot without order", "SELECT COUNT(*) FROM VORNA_PCP__LOTE_ENTRADA WHERE ID_TABELA_PCP IS NULL"},
      {"lot without pieces", "SELECT COUNT(*) FROM VORNA_PCP__LOTE_ENTRADA WHERE QUANTIDADE = 0"},
      {"weighing without slaughter record", "SELECT COUNT(*) FROM VORNA_PEC__PESAGEM_DESOSSA WHERE ID_REGISTRO_ABATE IS NULL"},
      {"weighing with slaughter record", "SELECT COUNT(*) FROM VORNA_PEC__PESAGEM_DESOSSA WHERE ID_REGISTRO_ABATE IS NOT NULL"},
      {"weighing without weight", "SELECT COUNT(*) FROM VORNA_PEC__PESAGEM_DESOSSA WHERE PESO IS NULL"},
      {"quartering", "SELECT COUNT(*) FROM VORNA_PCP__QUARTEIO"},
      {"slaughter record with final destination",
       "SELECT COUNT(*) FROM VORNA_PEC__REGISTRO_ABATE WHERE PROCEDENCIA_FINAL IS NOT NULL"},
      {"slaughter record without final destination",
       "SELECT COUNT(*) FROM VORNA_PEC__REGISTRO_ABATE WHERE PROCEDENCIA_FINAL IS NULL"},
      {"traced reception item", "SELECT COUNT(*) FROM VORNA_VEN__ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_ITEM_RASTREADO IS NOT NULL"},
      {"reception item without traced origin",
       "SELECT COUNT(*) FROM VORNA_VEN__ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_ITEM_RASTREADO IS NULL"},
  };
  for (const Feature& f : features) EXPECT_GT(db.count(f.sql), 0) << f.what;

  // Dates lie in the last weeks up to today, with lots made today and yesterday.
  auto lotsOn = [&](int offset) {
    return db.count("SELECT COUNT(*) FROM VORNA_PCP__LOTE_ENTRADA WHERE DATA_PRODUCAO = " +
                    std::to_string(static_cast<int64_t>(today) + offset));
  };
  EXPECT_GT(lotsOn(0), 0);
  EXPECT_EQ(db.count("SELECT COUNT(*) FROM VORNA_PCP__LOTE_ENTRADA WHERE DATA_PRODUCAO > " + std::to_string(today) +
                     " OR DATA_PRODUCAO < " + std::to_string(today - 49)),
            0);
}

TEST(DemoDataTest, RefusesOutOfRangeScalesAndASecondFill) {
  test::TempDir dir;
  auto admin = db::embedded::EmbeddedAdmin::create({dir.file("x.db"), "planta", "senha-demo", "DEMOROLE1"});
  EXPECT_THROW(generateDemoData(admin.handle(), {99, 1, kToday}), Error);
  EXPECT_THROW(generateDemoData(admin.handle(), {1000001, 1, kToday}), Error);
  generateDemoData(admin.handle(), {100, 1, kToday});
  EXPECT_THROW(generateDemoData(admin.handle(), {100, 1, kToday}), Error);
}

}  // namespace
}  // namespace rs::tools
