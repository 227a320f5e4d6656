// TDeDadosParaJSON, TJSONTipoCampo, the JSON constants and the generic
// correlation table.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <type_traits>

#include "integration/correlation_tables.h"
#include "integration/json_field_mapping.h"
#include "integration/json_value.h"

namespace rs::integration {
namespace {

TEST(TJSONTipoCampo, OrdinalsFollowTheDeclaredOrderFromZero) {
  static_assert(static_cast<int>(TJSONTipoCampo::tpString) == 0);
  static_assert(static_cast<int>(TJSONTipoCampo::tpNumeric) == 1);
  static_assert(static_cast<int>(TJSONTipoCampo::tpInteger) == 2);
  static_assert(static_cast<int>(TJSONTipoCampo::tpBoolean) == 3);
  static_assert(static_cast<int>(TJSONTipoCampo::tpDate) == 4);
  static_assert(static_cast<int>(TJSONTipoCampo::tpDateTime) == 5);
  static_assert(static_cast<int>(TJSONTipoCampo::tpMoney) == 6);
  EXPECT_EQ(jsonTipoCampoName(TJSONTipoCampo::tpString), "tpString");
  EXPECT_EQ(jsonTipoCampoName(TJSONTipoCampo::tpNumeric), "tpNumeric");
  EXPECT_EQ(jsonTipoCampoName(TJSONTipoCampo::tpInteger), "tpInteger");
  EXPECT_EQ(jsonTipoCampoName(TJSONTipoCampo::tpBoolean), "tpBoolean");
  EXPECT_EQ(jsonTipoCampoName(TJSONTipoCampo::tpDate), "tpDate");
  EXPECT_EQ(jsonTipoCampoName(TJSONTipoCampo::tpDateTime), "tpDateTime");
  EXPECT_EQ(jsonTipoCampoName(TJSONTipoCampo::tpMoney), "tpMoney");
  EXPECT_EQ(jsonTipoCampoName(static_cast<TJSONTipoCampo>(7)), "?");
}

TEST(TDeDadosParaJSON, ConstructorStoresItsArgumentsInOrder) {
  const TDeDadosParaJSON d("DATA_ABATE", "dt_abate", TJSONTipoCampo::tpDate);
  EXPECT_EQ(d.NomeColunaDataSet(), "DATA_ABATE");
  EXPECT_EQ(d.NomeColunaAPI(), "dt_abate");
  EXPECT_EQ(d.TipoDoCampoJSON(), TJSONTipoCampo::tpDate);
}

TEST(TDeDadosParaJSON, SettersStoreTheNewValueAndKeepTextAsIs) {
  TDeDadosParaJSON d(" ", "faz_num_sisbov", TJSONTipoCampo::tpString);
  EXPECT_EQ(d.NomeColunaDataSet(), " ");
  d.setNomeColunaDataSet("Situa\xC3\xA7\xC3\xA3o");  // UTF-8 "Situação", kept byte for byte
  d.setNomeColunaAPI("in_Peso");
  d.setTipoDoCampoJSON(TJSONTipoCampo::tpMoney);
  EXPECT_EQ(d.NomeColunaDataSet(), "Situa\xC3\xA7\xC3\xA3o");
  EXPECT_EQ(d.NomeColunaAPI(), "in_Peso");
  EXPECT_EQ(d.TipoDoCampoJSON(), TJSONTipoCampo::tpMoney);
}

TEST(TDeDadosParaJSON, LiveCountFollowsConstructionAndDestruction) {
  static_assert(std::is_nothrow_destructible_v<TDeDadosParaJSON>);
  const std::size_t before = TDeDadosParaJSON::liveCount();
  {
    auto a = std::make_unique<TDeDadosParaJSON>("A", "a", TJSONTipoCampo::tpString);
    TDeDadosParaJSON b("B", "b", TJSONTipoCampo::tpInteger);
    EXPECT_EQ(TDeDadosParaJSON::liveCount(), before + 2);
    a.reset();
    EXPECT_EQ(TDeDadosParaJSON::liveCount(), before + 1);
  }
  EXPECT_EQ(TDeDadosParaJSON::liveCount(), before);
}

TEST(JsonLiteral, TheThreeConstantsWriteTheirJsonText) {
  const std::size_t before = JsonLiteral::liveCount();
  {
    const JsonConstants c;
    EXPECT_EQ(JsonLiteral::liveCount(), before + 3);
    EXPECT_EQ(c.False.kind(), JsonLiteralKind::False);
    EXPECT_EQ(c.True.kind(), JsonLiteralKind::True);
    EXPECT_EQ(c.Null.kind(), JsonLiteralKind::Null);
    EXPECT_EQ(c.False.toJSON(), "false");
    EXPECT_EQ(c.True.toJSON(), "true");
    EXPECT_EQ(c.Null.toJSON(), "null");
  }
  EXPECT_EQ(JsonLiteral::liveCount(), before);
}

std::unique_ptr<TDeDadosParaJSON> make(const char* dataset, const char* api,
                                       TJSONTipoCampo tipo = TJSONTipoCampo::tpString) {
  return std::make_unique<TDeDadosParaJSON>(dataset, api, tipo);
}

TEST(CorrelationTable, KeepsInsertionOrderAndRepeatedKeys) {
  CorrelationTable t;
  EXPECT_TRUE(t.empty());
  t.add("B", make("B", "b1"));
  t.add(" ", make(" ", "blank1"));
  t.add("A", make("A", "a"));
  t.add(" ", make(" ", "blank2"));
  t.add("B", make("B", "b2"));
  ASSERT_EQ(t.size(), 5u);
  const char* keys[] = {"B", " ", "A", " ", "B"};
  const char* apis[] = {"b1", "blank1", "a", "blank2", "b2"};
  std::size_t i = 0;
  for (const CorrelationEntry& e : t) {
    EXPECT_EQ(e.key, keys[i]) << i;
    EXPECT_EQ(e.value->NomeColunaAPI(), apis[i]) << i;
    ++i;
  }
  EXPECT_EQ(i, 5u);
  EXPECT_EQ(t.at(2).key, "A");
  EXPECT_THROW((void)t.at(5), std::out_of_range);
}

TEST(CorrelationTable, LookupByKeyIsExactAndCaseSensitive) {
  CorrelationTable t;
  t.add("DATA_ABATE", make("DATA_ABATE", "first"));
  t.add("data_abate", make("data_abate", "lower"));
  t.add("DATA_ABATE", make("DATA_ABATE", "second"));

  const auto all = t.findAll("DATA_ABATE");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->NomeColunaAPI(), "first");
  EXPECT_EQ(all[1]->NomeColunaAPI(), "second");
  ASSERT_NE(t.find("DATA_ABATE"), nullptr);
  EXPECT_EQ(t.find("DATA_ABATE")->NomeColunaAPI(), "first");
  ASSERT_NE(t.find("data_abate"), nullptr);
  EXPECT_EQ(t.find("data_abate")->NomeColunaAPI(), "lower");
  EXPECT_EQ(t.find("Data_Abate"), nullptr);
  EXPECT_EQ(t.find("DATA_ABATE "), nullptr);
  EXPECT_EQ(t.find(""), nullptr);
  EXPECT_TRUE(t.findAll("PESO").empty());
}

TEST(CorrelationTable, OwnsItsCorrelationsAndFreesThemAll) {
  static_assert(std::is_nothrow_destructible_v<CorrelationTable>);
  const std::size_t before = TDeDadosParaJSON::liveCount();
  {
    CorrelationTable t;
    t.add("A", make("A", "a"));
    t.add("A", make("A", "a"));
    t.add("B", make("B", "b"));
    EXPECT_EQ(TDeDadosParaJSON::liveCount(), before + 3);

    CorrelationTable other;
    other.add("C", make("C", "c"));
    t = std::move(other);  // t's three are freed, other's one is taken over
    EXPECT_EQ(TDeDadosParaJSON::liveCount(), before + 1);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].key, "C");

    t.clear();
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(TDeDadosParaJSON::liveCount(), before);
    t.add("D", make("D", "d"));
  }
  EXPECT_EQ(TDeDadosParaJSON::liveCount(), before);
}

TEST(CorrelationTable, RejectsANullCorrelationAndStaysUnchanged) {
  CorrelationTable t;
  t.add("A", make("A", "a"));
  EXPECT_THROW(t.add("B", nullptr), std::invalid_argument);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].key, "A");
}

}  // namespace
}  // namespace rs::integration
