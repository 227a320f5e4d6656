// The eight correlation tables built at load and freed at unload. Expectations are written out by hand from the ERP's field lists, not taken
// from the implementation's data arrays.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "integration/correlation_tables.h"

namespace rs::integration {
namespace {

using enum TJSONTipoCampo;
using Id = CorrelationTableId;

constexpr std::size_t kTotalCorrelations = 36 + 3 + 23 + 5 + 4 + 4 + 8 + 4;  // 87

// Every test starts and ends with the module unloaded.
class CorrelationTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    releaseCorrelationTables();
    ASSERT_EQ(TDeDadosParaJSON::liveCount(), 0u);
  }
  void TearDown() override { releaseCorrelationTables(); }

  static const CorrelationTable& built(Id id) {
    const CorrelationTable* t = correlationTable(id);
    if (t == nullptr) throw std::logic_error("tables not built");
    return *t;
  }
};

// --- sizes, order, names -----------------------------------------------------

TEST_F(CorrelationTablesTest, EightTablesInBuildOrderWithTheirSizesAndNames) {
  buildCorrelationTables();
  struct Expected {
    Id id;
    const char* name;
    std::size_t size;
    const CorrelationTable* (*accessor)();
  };
  const Expected expected[] = {
      {Id::LoteAbate, "CorrelacaoLoteAbate", 36, &CorrelacaoLoteAbate},
      {Id::NotaFiscalProdutor, "CorrelacaoNotaFiscalProdutor", 3, &CorrelacaoNotaFiscalProdutor},
      {Id::ClassificacaoCarcaca, "CorrelacaoClassificacaoCarcaca", 23, &CorrelacaoClassificacaoCarcaca},
      {Id::PesoCarcacaLote, "CorrelacaoPesoCarcacaLote", 5, &CorrelacaoPesoCarcacaLote},
      {Id::PesoCarcaca, "CorrelacaoPesoCarcaca", 4, &CorrelacaoPesoCarcaca},
      {Id::CarcacaLote, "CorrelacaoCarcacaLote", 4, &CorrelacaoCarcacaLote},
      {Id::NotasFornecedorLote, "CorrelacaoNotasFornecedorLote", 8, &CorrelacaoNotasFornecedorLote},
      {Id::LadoCarcaca, "CorrelacaoLadoCarcaca", 4, &CorrelacaoLadoCarcaca},
  };
  ASSERT_EQ(kCorrelationTableIds.size(), std::size(expected));
  const CorrelationTables* all = correlationTables();
  ASSERT_NE(all, nullptr);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(kCorrelationTableIds[i], e.id);
    EXPECT_EQ(static_cast<std::size_t>(e.id), i);
    EXPECT_EQ(correlationTableName(e.id), e.name);
    const CorrelationTable* t = e.accessor();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, correlationTable(e.id));
    EXPECT_EQ(t, &all->table(e.id));
    EXPECT_EQ(t->size(), e.size);
  }
  // The lifetime object's named accessors give the same tables.
  EXPECT_EQ(&all->CorrelacaoLoteAbate(), CorrelacaoLoteAbate());
  EXPECT_EQ(&all->CorrelacaoNotaFiscalProdutor(), CorrelacaoNotaFiscalProdutor());
  EXPECT_EQ(&all->CorrelacaoClassificacaoCarcaca(), CorrelacaoClassificacaoCarcaca());
  EXPECT_EQ(&all->CorrelacaoPesoCarcacaLote(), CorrelacaoPesoCarcacaLote());
  EXPECT_EQ(&all->CorrelacaoPesoCarcaca(), CorrelacaoPesoCarcaca());
  EXPECT_EQ(&all->CorrelacaoCarcacaLote(), CorrelacaoCarcacaLote());
  EXPECT_EQ(&all->CorrelacaoNotasFornecedorLote(), CorrelacaoNotasFornecedorLote());
  EXPECT_EQ(&all->CorrelacaoLadoCarcaca(), CorrelacaoLadoCarcaca());
  EXPECT_EQ(TDeDadosParaJSON::liveCount(), kTotalCorrelations);
}

// --- table 1's blank keys ------------------------------------------------------

TEST_F(CorrelationTablesTest, LoteAbateHasExactlyFiveSingleBlankKeysAt7_8_9_11_35) {
  buildCorrelationTables();
  const CorrelationTable& t = built(Id::LoteAbate);
  ASSERT_EQ(t.size(), 36u);
  std::vector<std::size_t> blankPositions;  // 1-based, as the field lists count
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].key == " ") blankPositions.push_back(i + 1);
    // Nothing else is empty or padded: a blank is exactly one space.
    EXPECT_FALSE(t[i].key.empty()) << "row " << i + 1;
    if (t[i].key != " ") {
      EXPECT_NE(t[i].key.front(), ' ') << "row " << i + 1;
      EXPECT_NE(t[i].key.back(), ' ') << "row " << i + 1;
    }
  }
  EXPECT_EQ(blankPositions, (std::vector<std::size_t>{7, 8, 9, 11, 35}));
  EXPECT_EQ(t.findAll(" ").size(), 5u);
  EXPECT_EQ(t.find(""), nullptr);
  EXPECT_EQ(kSemColunaDataSet, " ");
}

TEST_F(CorrelationTablesTest, NoOtherTableHasABlankKey) {
  buildCorrelationTables();
  for (Id id : kCorrelationTableIds) {
    if (id == Id::LoteAbate) continue;
    for (const CorrelationEntry& e : built(id))
      EXPECT_NE(e.key, " ") << correlationTableName(id);
  }
}

// --- keys ----------------------------------------------------------------------

bool hasLower(const std::string& s) {
  for (unsigned char c : s)
    if (std::islower(c)) return true;
  return false;
}
bool hasUpper(const std::string& s) {
  for (unsigned char c : s)
    if (std::isupper(c)) return true;
  return false;
}
// A-Z, a-z, 0-9 and '_' only: no stray blank, tab or other character.
bool isIdentifier(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!std::isalnum(c) && c != '_') return false;
  return true;
}

TEST_F(CorrelationTablesTest, EveryKeyEqualsItsNomeColunaDataSetWithCaseKept) {
  buildCorrelationTables();
  for (Id id : kCorrelationTableIds) {
    const CorrelationTable& t = built(id);
    // Tables 3, 7 and 8 use lower-case dataset names; the others upper case.
    const bool lowerCaseTable =
        id == Id::ClassificacaoCarcaca || id == Id::NotasFornecedorLote || id == Id::LadoCarcaca;
    for (std::size_t i = 0; i < t.size(); ++i) {
      SCOPED_TRACE(std::string(correlationTableName(id)) + " row " + std::to_string(i + 1));
      ASSERT_NE(t[i].value, nullptr);
      EXPECT_EQ(t[i].key, t[i].value->NomeColunaDataSet());
      if (lowerCaseTable) {
        EXPECT_FALSE(hasUpper(t[i].key)) << t[i].key;
        EXPECT_TRUE(hasLower(t[i].key)) << t[i].key;
      } else {
        EXPECT_FALSE(hasLower(t[i].key)) << t[i].key;
      }
      if (t[i].key != " ") {
        EXPECT_TRUE(isIdentifier(t[i].key)) << '"' << t[i].key << '"';
      }
      // The service's field names are lower-case identifiers, never blank.
      EXPECT_TRUE(isIdentifier(t[i].value->NomeColunaAPI())) << '"' << t[i].value->NomeColunaAPI() << '"';
      EXPECT_FALSE(hasUpper(t[i].value->NomeColunaAPI())) << t[i].value->NomeColunaAPI();
    }
  }
}

TEST_F(CorrelationTablesTest, OnlyTheBlankKeyRepeatsAndServiceFieldsAreDistinctPerTable) {
  buildCorrelationTables();
  for (Id id : kCorrelationTableIds) {
    SCOPED_TRACE(correlationTableName(id));
    std::set<std::string> keys, apis;
    for (const CorrelationEntry& e : built(id)) {
      if (e.key != " ") {
        EXPECT_TRUE(keys.insert(e.key).second) << "repeated key " << e.key;
      }
      EXPECT_TRUE(apis.insert(e.value->NomeColunaAPI()).second)
          << "repeated service field " << e.value->NomeColunaAPI();
    }
  }
}

// --- types per table -------------------------------------------------------------

TEST_F(CorrelationTablesTest, TypeCountsPerTable) {
  buildCorrelationTables();
  using Counts = std::map<TJSONTipoCampo, int>;
  const std::pair<Id, Counts> expected[] = {
      {Id::LoteAbate, {{tpString, 32}, {tpInteger, 1}, {tpDate, 3}}},
      {Id::NotaFiscalProdutor, {{tpString, 3}}},
      {Id::ClassificacaoCarcaca, {{tpString, 9}, {tpNumeric, 2}, {tpInteger, 11}, {tpDate, 1}}},
      {Id::PesoCarcacaLote, {{tpString, 1}, {tpNumeric, 1}, {tpInteger, 2}, {tpDate, 1}}},
      {Id::PesoCarcaca, {{tpNumeric, 1}, {tpInteger, 2}, {tpDate, 1}}},
      {Id::CarcacaLote, {{tpString, 1}, {tpInteger, 2}, {tpDate, 1}}},
      {Id::NotasFornecedorLote, {{tpString, 4}, {tpInteger, 3}, {tpDate, 1}}},
      {Id::LadoCarcaca, {{tpString, 1}, {tpInteger, 2}, {tpDate, 1}}},
  };
  for (const auto& [id, counts] : expected) {
    Counts actual;
    for (const CorrelationEntry& e : built(id)) ++actual[e.value->TipoDoCampoJSON()];
    EXPECT_EQ(actual, counts) << correlationTableName(id);
  }
}

// --- every row, table-driven ---------------------------------------------------------
// All 87 rows, as the field lists give them (a single blank written as " "). The
// type counts and invariants above catch slips of a kind; this catches any.

struct ExpectedRow {
  Id table;
  std::size_t position;  // 1-based, as the field lists number the rows
  const char* nomeColunaDataSet;
  const char* nomeColunaAPI;
  TJSONTipoCampo tipo;
};

void PrintTo(const ExpectedRow& r, std::ostream* os) {
  *os << correlationTableName(r.table) << " #" << r.position;
}

class CorrelationRowTest : public ::testing::TestWithParam<ExpectedRow> {
 protected:
  static void SetUpTestSuite() { buildCorrelationTables(); }
  static void TearDownTestSuite() { releaseCorrelationTables(); }
};

TEST_P(CorrelationRowTest, RowMatchesTheFieldList) {
  const ExpectedRow& r = GetParam();
  const CorrelationTable* t = correlationTable(r.table);
  ASSERT_NE(t, nullptr);
  ASSERT_LE(r.position, t->size());
  const CorrelationEntry& e = t->at(r.position - 1);
  ASSERT_NE(e.value, nullptr);
  EXPECT_EQ(e.key, r.nomeColunaDataSet);
  EXPECT_EQ(e.value->NomeColunaDataSet(), r.nomeColunaDataSet);
  EXPECT_EQ(e.value->NomeColunaAPI(), r.nomeColunaAPI);
  EXPECT_EQ(e.value->TipoDoCampoJSON(), r.tipo)
      << jsonTipoCampoName(e.value->TipoDoCampoJSON()) << " instead of " << jsonTipoCampoName(r.tipo);
}

const ExpectedRow kExpectedRows[] = {
    // Table 1.
    {Id::LoteAbate, 1, "NUMERO_ORDEM_PRODUCAO", "nr_op", tpString},
    {Id::LoteAbate, 2, "DATA_ABATE", "dt_abate", tpDate},
    {Id::LoteAbate, 3, "CNPJ_FRIGORIFICO", "cnpj_emp_destino", tpString},
    {Id::LoteAbate, 4, "PROPRIEDADE_RURAL", "faz_nome", tpString},
    {Id::LoteAbate, 5, "NUMERO_CAR", "faz_num_car", tpString},
    {Id::LoteAbate, 6, "INCRA", "faz_num_incra", tpString},
    {Id::LoteAbate, 7, " ", "faz_num_lar_lau", tpString},
    {Id::LoteAbate, 8, " ", "faz_num_licenca_ambiental", tpString},
    {Id::LoteAbate, 9, " ", "faz_num_licenca_operacao", tpString},
    {Id::LoteAbate, 10, "NIRF", "faz_num_nirf", tpString},
    {Id::LoteAbate, 11, " ", "faz_num_sisbov", tpString},
    {Id::LoteAbate, 12, "PROPRIEDADE_ENDERECO", "faz_endereco", tpString},
    {Id::LoteAbate, 13, "PROPRIEDADE_CIDADE", "faz_cidade", tpString},
    {Id::LoteAbate, 14, "PROPRIEDADE_ESTADO", "faz_estado", tpString},
    {Id::LoteAbate, 15, "PROPRIEDADE_CEP", "faz_cep", tpString},
    {Id::LoteAbate, 16, "ID_LOTE_ECOTRACE", "nr_lote_abate", tpString},
    {Id::LoteAbate, 17, "SEQUENCIA", "nr_escala_abate", tpString},
    {Id::LoteAbate, 18, "SEQUENCIA_INICIAL_LOTE", "nr_seq_abate", tpString},
    {Id::LoteAbate, 19, "CURRAIS", "nr_currais", tpString},
    {Id::LoteAbate, 20, "SIGLA", "mercado", tpString},
    {Id::LoteAbate, 21, "QUANTIDADE", "qtde", tpInteger},
    {Id::LoteAbate, 22, "ESPECIE", "tipo_animal", tpString},
    {Id::LoteAbate, 23, "GTAS", "gtas", tpString},
    {Id::LoteAbate, 24, "NOME_PRODUTOR", "prod_nome_razaosocial", tpString},
    {Id::LoteAbate, 25, "CNPJ_PROPRIEDADE", "prod_cpf_cnpj", tpString},
    {Id::LoteAbate, 26, "INSCRICAO_PRODUTOR", "prod_num_ie", tpString},
    {Id::LoteAbate, 27, "NUMERO_RG", "prod_rg", tpString},
    {Id::LoteAbate, 28, "RG_ORGAO_EMISSOR", "prod_rg_orgaoemissor", tpString},
    {Id::LoteAbate, 29, "DATA_NASCIMENTO_FORNECEDOR", "prod_dt_nascimento", tpDate},
    {Id::LoteAbate, 30, "ENDERECO", "prod_endereco", tpString},
    {Id::LoteAbate, 31, "CIDADE", "prod_cidade", tpString},
    {Id::LoteAbate, 32, "UF", "prod_estado", tpString},
    {Id::LoteAbate, 33, "CEP", "prod_cep", tpString},
    {Id::LoteAbate, 34, "E_MAIL", "prod_email", tpString},
    {Id::LoteAbate, 35, " ", "dt_alteracao_escala", tpDate},
    {Id::LoteAbate, 36, "NUMERO_MONITORAMENTO_TAC", "id_monitoramento", tpString},
    // Table 2.
    {Id::NotaFiscalProdutor, 1, "CHAVE_ACESSO", "chave", tpString},
    {Id::NotaFiscalProdutor, 2, "NUMERO_NOTA_FISCAL_PRODUTOR", "numero", tpString},
    {Id::NotaFiscalProdutor, 3, "SERIE", "serie", tpString},
    // Table 3.
    {Id::ClassificacaoCarcaca, 1, "id_acabamento", "in_id_acabamento", tpInteger},
    {Id::ClassificacaoCarcaca, 2, "id_conformacao", "in_id_conformacao", tpInteger},
    {Id::ClassificacaoCarcaca, 3, "id_contusao", "in_flag_contusao", tpInteger},
    {Id::ClassificacaoCarcaca, 4, "data_abate", "in_dt_abate", tpDate},
    {Id::ClassificacaoCarcaca, 5, "id_destino_abate", "in_id_destino_abate", tpInteger},
    {Id::ClassificacaoCarcaca, 6, "id_destino_mercado", "in_id_destino_mercado", tpNumeric},
    {Id::ClassificacaoCarcaca, 7, "st_genero_animal", "in_st_genero_animal", tpString},
    {Id::ClassificacaoCarcaca, 8, "st_forn_cpf_cnpj", "in_st_forn_cpf_cnpj", tpString},
    {Id::ClassificacaoCarcaca, 9, "id_escala_abate", "in_nr_escala_abate", tpInteger},
    {Id::ClassificacaoCarcaca, 10, "id_empresa_abate", "in_id_empresa_abate", tpString},
    {Id::ClassificacaoCarcaca, 11, "st_forn_ie", "in_st_forn_ie", tpString},
    {Id::ClassificacaoCarcaca, 12, "id_status_integracao", "in_id_status_integracao", tpInteger},
    {Id::ClassificacaoCarcaca, 13, "nr_banda", "in_nr_banda", tpInteger},
    {Id::ClassificacaoCarcaca, 14, "id_maturidade", "in_id_maturidade", tpInteger},
    {Id::ClassificacaoCarcaca, 15, "nr_lote_abate", "in_nr_lote_abate", tpString},
    {Id::ClassificacaoCarcaca, 16, "id_raca", "in_id_raca", tpInteger},
    {Id::ClassificacaoCarcaca, 17, "nr_sequencial", "in_nr_sequencial", tpInteger},
    {Id::ClassificacaoCarcaca, 18, "nr_sequencial_final", "in_nr_sequencial_final", tpInteger},
    {Id::ClassificacaoCarcaca, 19, "st_sisbov", "in_st_sisbov", tpString},
    {Id::ClassificacaoCarcaca, 20, "st_chip", "in_st_chip", tpString},
    {Id::ClassificacaoCarcaca, 21, "peso", "in_peso", tpNumeric},
    {Id::ClassificacaoCarcaca, 22, "in_dif", "in_dif", tpString},
    {Id::ClassificacaoCarcaca, 23, "cod_barra_ind", "in_cod_barra_ind", tpString},
    // Table 4.
    {Id::PesoCarcacaLote, 1, "DATA_ABATE", "in_dt_abate", tpDate},
    {Id::PesoCarcacaLote, 2, "SEQUENCIA", "in_nr_sequencial", tpInteger},
    {Id::PesoCarcacaLote, 3, "CARCACA", "in_nr_banda", tpInteger},
    {Id::PesoCarcacaLote, 4, "PESO", "in_peso", tpNumeric},
    {Id::PesoCarcacaLote, 5, "ID_LOTE_ECOTRACE", "in_nr_lote_abate", tpString},
    // Table 5.
    {Id::PesoCarcaca, 1, "DATA_ABATE", "in_dt_abate", tpDate},
    {Id::PesoCarcaca, 2, "SEQUENCIA", "in_nr_sequencial", tpInteger},
    {Id::PesoCarcaca, 3, "CARCACA", "in_nr_banda", tpInteger},
    {Id::PesoCarcaca, 4, "PESO", "in_peso", tpNumeric},
    // Table 6.
    {Id::CarcacaLote, 1, "DATA_ABATE", "in_dt_abate", tpDate},
    {Id::CarcacaLote, 2, "SEQUENCIA", "in_nr_sequencial", tpInteger},
    {Id::CarcacaLote, 3, "CARCACA", "in_nr_banda", tpInteger},
    {Id::CarcacaLote, 4, "ID_LOTE_ECOTRACE", "in_nr_lote_abate", tpString},
    // Table 7.
    {Id::NotasFornecedorLote, 1, "data_abate", "v_dt_abate", tpDate},
    {Id::NotasFornecedorLote, 2, "st_forn_cpf_cnpj", "v_forn_cpf_cnpj", tpString},
    {Id::NotasFornecedorLote, 3, "st_forn_ie", "v_forn_ie", tpString},
    {Id::NotasFornecedorLote, 4, "forn_nfs", "v_forn_nfes", tpString},
    {Id::NotasFornecedorLote, 5, "nr_lote_abate", "v_nr_lote_abate", tpString},
    {Id::NotasFornecedorLote, 6, "nr_sequencial", "v_nr_sequencial", tpInteger},
    {Id::NotasFornecedorLote, 7, "nr_sequencial_final", "v_nr_sequencial_final", tpInteger},
    {Id::NotasFornecedorLote, 8, "id_escala_abate", "v_nr_escala_abate", tpInteger},
    // Table 8.
    {Id::LadoCarcaca, 1, "dt_abate", "in_dt_abate", tpDate},
    {Id::LadoCarcaca, 2, "nr_sequencial", "in_nr_sequencial", tpInteger},
    {Id::LadoCarcaca, 3, "nr_lote_abate", "in_nr_lote_abate", tpString},
    {Id::LadoCarcaca, 4, "nr_lado", "in_nr_lado", tpInteger},
};

INSTANTIATE_TEST_SUITE_P(FieldLists, CorrelationRowTest, ::testing::ValuesIn(kExpectedRows),
                         [](const ::testing::TestParamInfo<ExpectedRow>& row) {
                           return std::string(correlationTableName(row.param.table)) + "_" +
                                  std::to_string(row.param.position);
                         });

// --- JSON constants ---------------------------------------------------------------

TEST_F(CorrelationTablesTest, JsonConstantsLiveFromLoadToUnload) {
  EXPECT_EQ(jsonFalse(), nullptr);
  EXPECT_EQ(jsonTrue(), nullptr);
  EXPECT_EQ(jsonNull(), nullptr);
  EXPECT_EQ(JsonLiteral::liveCount(), 0u);
  buildCorrelationTables();
  ASSERT_NE(jsonFalse(), nullptr);
  ASSERT_NE(jsonTrue(), nullptr);
  ASSERT_NE(jsonNull(), nullptr);
  EXPECT_EQ(jsonFalse()->toJSON(), "false");
  EXPECT_EQ(jsonTrue()->toJSON(), "true");
  EXPECT_EQ(jsonNull()->toJSON(), "null");
  EXPECT_EQ(JsonLiteral::liveCount(), 3u);
  releaseCorrelationTables();
  EXPECT_EQ(jsonFalse(), nullptr);
  EXPECT_EQ(jsonTrue(), nullptr);
  EXPECT_EQ(jsonNull(), nullptr);
  EXPECT_EQ(JsonLiteral::liveCount(), 0u);
}

// --- lifetime ----------------------------------------------------------------------

void expectNothingBuilt() {
  EXPECT_EQ(correlationTables(), nullptr);
  for (Id id : kCorrelationTableIds) EXPECT_EQ(correlationTable(id), nullptr) << correlationTableName(id);
  EXPECT_EQ(CorrelacaoLoteAbate(), nullptr);
  EXPECT_EQ(CorrelacaoNotaFiscalProdutor(), nullptr);
  EXPECT_EQ(CorrelacaoClassificacaoCarcaca(), nullptr);
  EXPECT_EQ(CorrelacaoPesoCarcacaLote(), nullptr);
  EXPECT_EQ(CorrelacaoPesoCarcaca(), nullptr);
  EXPECT_EQ(CorrelacaoCarcacaLote(), nullptr);
  EXPECT_EQ(CorrelacaoNotasFornecedorLote(), nullptr);
  EXPECT_EQ(CorrelacaoLadoCarcaca(), nullptr);
  EXPECT_EQ(TDeDadosParaJSON::liveCount(), 0u);
  EXPECT_EQ(JsonLiteral::liveCount(), 0u);
}

TEST_F(CorrelationTablesTest, AfterReleaseNoTableAndNoCorrelationIsLeft) {
  static_assert(noexcept(releaseCorrelationTables()));
  static_assert(std::is_nothrow_destructible_v<CorrelationTables>);
  expectNothingBuilt();
  buildCorrelationTables();
  EXPECT_NE(correlationTables(), nullptr);
  EXPECT_EQ(TDeDadosParaJSON::liveCount(), kTotalCorrelations);
  releaseCorrelationTables();
  expectNothingBuilt();
  releaseCorrelationTables();  // a second release does nothing
  expectNothingBuilt();
}

TEST_F(CorrelationTablesTest, BuildAgainAfterReleaseGivesTheSameTables) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    buildCorrelationTables();
    ASSERT_NE(correlationTables(), nullptr);
    EXPECT_EQ(TDeDadosParaJSON::liveCount(), kTotalCorrelations);
    const CorrelationTable& t1 = built(Id::LoteAbate);
    ASSERT_EQ(t1.size(), 36u);
    EXPECT_EQ(t1[0].key, "NUMERO_ORDEM_PRODUCAO");
    EXPECT_EQ(t1[6].key, " ");
    EXPECT_EQ(t1[35].value->NomeColunaAPI(), "id_monitoramento");
    EXPECT_EQ(built(Id::LadoCarcaca)[3].key, "nr_lado");
    releaseCorrelationTables();
    expectNothingBuilt();
  }
}

TEST_F(CorrelationTablesTest, BuildingWhileBuiltKeepsTheExistingTables) {
  buildCorrelationTables();
  const CorrelationTables* first = correlationTables();
  const CorrelationTable* lote = CorrelacaoLoteAbate();
  buildCorrelationTables();
  EXPECT_EQ(correlationTables(), first);
  EXPECT_EQ(CorrelacaoLoteAbate(), lote);
  EXPECT_EQ(TDeDadosParaJSON::liveCount(), kTotalCorrelations);
  EXPECT_EQ(JsonLiteral::liveCount(), 3u);
}

TEST_F(CorrelationTablesTest, AStandaloneLifetimeObjectIsIndependentOfTheModuleInstance) {
  {
    const CorrelationTables local;
    EXPECT_EQ(correlationTables(), nullptr);
    EXPECT_EQ(local.CorrelacaoClassificacaoCarcaca().size(), 23u);
    EXPECT_EQ(TDeDadosParaJSON::liveCount(), kTotalCorrelations);
  }
  EXPECT_EQ(TDeDadosParaJSON::liveCount(), 0u);
  EXPECT_EQ(JsonLiteral::liveCount(), 0u);
}

}  // namespace
}  // namespace rs::integration
