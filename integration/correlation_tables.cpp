#include "integration/correlation_tables.h"

#include <span>
#include <stdexcept>
#include <utility>

namespace rs::integration {

// ---------------------------------------------------------------------------
// CorrelationTable

CorrelationTable::~CorrelationTable() { clear(); }

CorrelationTable& CorrelationTable::operator=(CorrelationTable&& other) noexcept {
  if (this != &other) {
    clear();
    entries_ = std::move(other.entries_);
    other.entries_.clear();
  }
  return *this;
}

void CorrelationTable::add(std::string key, std::unique_ptr<TDeDadosParaJSON> value) {
  if (!value) throw std::invalid_argument("CorrelationTable::add: null correlation");
  // If push_back throws, the vector is unchanged and the temporary entry,
  // now owning `value`, frees it on unwinding.
  entries_.push_back(CorrelationEntry{std::move(key), std::move(value)});
}

const TDeDadosParaJSON* CorrelationTable::find(std::string_view key) const noexcept {
  for (const CorrelationEntry& e : entries_)
    if (e.key == key) return e.value.get();
  return nullptr;
}

std::vector<const TDeDadosParaJSON*> CorrelationTable::findAll(std::string_view key) const {
  std::vector<const TDeDadosParaJSON*> found;
  for (const CorrelationEntry& e : entries_)
    if (e.key == key) found.push_back(e.value.get());
  return found;
}

void CorrelationTable::clear() noexcept {
  // First to last, as the unload sequence frees them. A destructor cannot
  // fail, so "go on with the next entry when freeing one fails" holds.
  for (CorrelationEntry& e : entries_) e.value.reset();
  entries_.clear();
}

// ---------------------------------------------------------------------------
// The table data, one row per line:
// { NomeColunaDataSet (also the key), NomeColunaAPI, TipoDoCampoJSON }.

namespace {

struct CorrelationRow {
  std::string_view nomeColunaDataSet;
  std::string_view nomeColunaAPI;
  TJSONTipoCampo tipo;
};

using enum TJSONTipoCampo;
constexpr std::string_view kBlank = kSemColunaDataSet;  // a single blank

// Table 1: slaughter lot.
constexpr CorrelationRow kLoteAbate[] = {
    {"NUMERO_ORDEM_PRODUCAO", "nr_op", tpString},                  //  1
    {"DATA_ABATE", "dt_abate", tpDate},                            //  2
    {"CNPJ_FRIGORIFICO", "cnpj_emp_destino", tpString},            //  3
    {"PROPRIEDADE_RURAL", "faz_nome", tpString},                   //  4
    {"NUMERO_CAR", "faz_num_car", tpString},                       //  5
    {"INCRA", "faz_num_incra", tpString},                          //  6
    {kBlank, "faz_num_lar_lau", tpString},                         //  7
    {kBlank, "faz_num_licenca_ambiental", tpString},               //  8
    {kBlank, "faz_num_licenca_operacao", tpString},                //  9
    {"NIRF", "faz_num_nirf", tpString},                            // 10
    {kBlank, "faz_num_sisbov", tpString},                          // 11
    {"PROPRIEDADE_ENDERECO", "faz_endereco", tpString},            // 12
    {"PROPRIEDADE_CIDADE", "faz_cidade", tpString},                // 13
    {"PROPRIEDADE_ESTADO", "faz_estado", tpString},                // 14
    {"PROPRIEDADE_CEP", "faz_cep", tpString},                      // 15
    {"ID_LOTE_ECOTRACE", "nr_lote_abate", tpString},               // 16
    {"SEQUENCIA", "nr_escala_abate", tpString},                    // 17
    {"SEQUENCIA_INICIAL_LOTE", "nr_seq_abate", tpString},          // 18
    {"CURRAIS", "nr_currais", tpString},                           // 19
    {"SIGLA", "mercado", tpString},                                // 20
    {"QUANTIDADE", "qtde", tpInteger},                             // 21
    {"ESPECIE", "tipo_animal", tpString},                          // 22
    {"GTAS", "gtas", tpString},                                    // 23
    {"NOME_PRODUTOR", "prod_nome_razaosocial", tpString},          // 24
    {"CNPJ_PROPRIEDADE", "prod_cpf_cnpj", tpString},               // 25
    {"INSCRICAO_PRODUTOR", "prod_num_ie", tpString},               // 26
    {"NUMERO_RG", "prod_rg", tpString},                            // 27
    {"RG_ORGAO_EMISSOR", "prod_rg_orgaoemissor", tpString},        // 28
    {"DATA_NASCIMENTO_FORNECEDOR", "prod_dt_nascimento", tpDate},  // 29
    {"ENDERECO", "prod_endereco", tpString},                       // 30
    {"CIDADE", "prod_cidade", tpString},                           // 31
    {"UF", "prod_estado", tpString},                               // 32
    {"CEP", "prod_cep", tpString},                                 // 33
    {"E_MAIL", "prod_email", tpString},                            // 34
    {kBlank, "dt_alteracao_escala", tpDate},                       // 35
    {"NUMERO_MONITORAMENTO_TAC", "id_monitoramento", tpString},    // 36
};

// Table 2: producer invoice.
constexpr CorrelationRow kNotaFiscalProdutor[] = {
    {"CHAVE_ACESSO", "chave", tpString},                  // 1
    {"NUMERO_NOTA_FISCAL_PRODUTOR", "numero", tpString},  // 2
    {"SERIE", "serie", tpString},                         // 3
};

// Table 3: carcass classification.
constexpr CorrelationRow kClassificacaoCarcaca[] = {
    {"id_acabamento", "in_id_acabamento", tpInteger},                //  1
    {"id_conformacao", "in_id_conformacao", tpInteger},              //  2
    {"id_contusao", "in_flag_contusao", tpInteger},                  //  3
    {"data_abate", "in_dt_abate", tpDate},                           //  4
    {"id_destino_abate", "in_id_destino_abate", tpInteger},          //  5
    {"id_destino_mercado", "in_id_destino_mercado", tpNumeric},      //  6
    {"st_genero_animal", "in_st_genero_animal", tpString},           //  7
    {"st_forn_cpf_cnpj", "in_st_forn_cpf_cnpj", tpString},           //  8
    {"id_escala_abate", "in_nr_escala_abate", tpInteger},            //  9
    {"id_empresa_abate", "in_id_empresa_abate", tpString},           // 10
    {"st_forn_ie", "in_st_forn_ie", tpString},                       // 11
    {"id_status_integracao", "in_id_status_integracao", tpInteger},  // 12
    {"nr_banda", "in_nr_banda", tpInteger},                          // 13
    {"id_maturidade", "in_id_maturidade", tpInteger},                // 14
    {"nr_lote_abate", "in_nr_lote_abate", tpString},                 // 15
    {"id_raca", "in_id_raca", tpInteger},                            // 16
    {"nr_sequencial", "in_nr_sequencial", tpInteger},                // 17
    {"nr_sequencial_final", "in_nr_sequencial_final", tpInteger},    // 18
    {"st_sisbov", "in_st_sisbov", tpString},                         // 19
    {"st_chip", "in_st_chip", tpString},                             // 20
    {"peso", "in_peso", tpNumeric},                                  // 21
    {"in_dif", "in_dif", tpString},                                  // 22
    {"cod_barra_ind", "in_cod_barra_ind", tpString},                 // 23
};

// Table 4: carcass weight with its lot.
constexpr CorrelationRow kPesoCarcacaLote[] = {
    {"DATA_ABATE", "in_dt_abate", tpDate},               // 1
    {"SEQUENCIA", "in_nr_sequencial", tpInteger},        // 2
    {"CARCACA", "in_nr_banda", tpInteger},               // 3
    {"PESO", "in_peso", tpNumeric},                      // 4
    {"ID_LOTE_ECOTRACE", "in_nr_lote_abate", tpString},  // 5
};

// Table 5: carcass weight.
constexpr CorrelationRow kPesoCarcaca[] = {
    {"DATA_ABATE", "in_dt_abate", tpDate},         // 1
    {"SEQUENCIA", "in_nr_sequencial", tpInteger},  // 2
    {"CARCACA", "in_nr_banda", tpInteger},         // 3
    {"PESO", "in_peso", tpNumeric},                // 4
};

// Table 6: carcass with its lot, without weight.
constexpr CorrelationRow kCarcacaLote[] = {
    {"DATA_ABATE", "in_dt_abate", tpDate},               // 1
    {"SEQUENCIA", "in_nr_sequencial", tpInteger},        // 2
    {"CARCACA", "in_nr_banda", tpInteger},               // 3
    {"ID_LOTE_ECOTRACE", "in_nr_lote_abate", tpString},  // 4
};

// Table 7: supplier invoices of a lot.
constexpr CorrelationRow kNotasFornecedorLote[] = {
    {"data_abate", "v_dt_abate", tpDate},                         // 1
    {"st_forn_cpf_cnpj", "v_forn_cpf_cnpj", tpString},            // 2
    {"st_forn_ie", "v_forn_ie", tpString},                        // 3
    {"forn_nfs", "v_forn_nfes", tpString},                        // 4
    {"nr_lote_abate", "v_nr_lote_abate", tpString},               // 5
    {"nr_sequencial", "v_nr_sequencial", tpInteger},              // 6
    {"nr_sequencial_final", "v_nr_sequencial_final", tpInteger},  // 7
    {"id_escala_abate", "v_nr_escala_abate", tpInteger},          // 8
};

// Table 8: carcass side.
constexpr CorrelationRow kLadoCarcaca[] = {
    {"dt_abate", "in_dt_abate", tpDate},               // 1
    {"nr_sequencial", "in_nr_sequencial", tpInteger},  // 2
    {"nr_lote_abate", "in_nr_lote_abate", tpString},   // 3
    {"nr_lado", "in_nr_lado", tpInteger},              // 4
};

struct TableDefinition {
  std::string_view name;
  std::span<const CorrelationRow> rows;
};

// Indexed by CorrelationTableId, i.e. in the order of building.
constexpr std::array<TableDefinition, kCorrelationTableCount> kTables = {{
    {"CorrelacaoLoteAbate", kLoteAbate},
    {"CorrelacaoNotaFiscalProdutor", kNotaFiscalProdutor},
    {"CorrelacaoClassificacaoCarcaca", kClassificacaoCarcaca},
    {"CorrelacaoPesoCarcacaLote", kPesoCarcacaLote},
    {"CorrelacaoPesoCarcaca", kPesoCarcaca},
    {"CorrelacaoCarcacaLote", kCarcacaLote},
    {"CorrelacaoNotasFornecedorLote", kNotasFornecedorLote},
    {"CorrelacaoLadoCarcaca", kLadoCarcaca},
}};

void fillTable(CorrelationTable& table, std::span<const CorrelationRow> rows) {
  for (const CorrelationRow& row : rows) {
    std::string key(row.nomeColunaDataSet);
    auto value = std::make_unique<TDeDadosParaJSON>(std::string(row.nomeColunaDataSet),
                                                    std::string(row.nomeColunaAPI), row.tipo);
    table.add(std::move(key), std::move(value));
  }
}

}  // namespace

std::string_view correlationTableName(CorrelationTableId id) noexcept {
  const auto index = static_cast<std::size_t>(id);
  return index < kTables.size() ? kTables[index].name : std::string_view("?");
}

// ---------------------------------------------------------------------------
// CorrelationTables

CorrelationTables::CorrelationTables() {
  // json_ is already constructed (first member). Should a fill throw, the
  // members are destroyed on unwinding, freeing every correlation made so far.
  for (std::size_t i = 0; i < kTables.size(); ++i) fillTable(tables_[i], kTables[i].rows);
}

CorrelationTables::~CorrelationTables() {
  // In the order of building; the constants go afterwards with json_.
  for (CorrelationTable& t : tables_) t.clear();
}

// ---------------------------------------------------------------------------
// Module-wide instance

namespace {
// A plain pointer, not an owner with a destructor: the C++ runtime would
// destroy such an owner at exit in an order of its own, possibly before
// the module's unload sequence releases the tables (which then frees them
// twice). Only build and release touch it; a process that ends without
// the unload sequence leaves the tables to the system.
constinit CorrelationTables* gTables = nullptr;
}  // namespace

void buildCorrelationTables() {
  if (gTables) return;
  gTables = new CorrelationTables();
}

void releaseCorrelationTables() noexcept { delete std::exchange(gTables, nullptr); }

const CorrelationTables* correlationTables() noexcept { return gTables; }

const CorrelationTable* correlationTable(CorrelationTableId id) noexcept {
  const auto index = static_cast<std::size_t>(id);
  if (!gTables || index >= kCorrelationTableCount) return nullptr;
  return &gTables->table(id);
}

const CorrelationTable* CorrelacaoLoteAbate() noexcept {
  return correlationTable(CorrelationTableId::LoteAbate);
}
const CorrelationTable* CorrelacaoNotaFiscalProdutor() noexcept {
  return correlationTable(CorrelationTableId::NotaFiscalProdutor);
}
const CorrelationTable* CorrelacaoClassificacaoCarcaca() noexcept {
  return correlationTable(CorrelationTableId::ClassificacaoCarcaca);
}
const CorrelationTable* CorrelacaoPesoCarcacaLote() noexcept {
  return correlationTable(CorrelationTableId::PesoCarcacaLote);
}
const CorrelationTable* CorrelacaoPesoCarcaca() noexcept {
  return correlationTable(CorrelationTableId::PesoCarcaca);
}
const CorrelationTable* CorrelacaoCarcacaLote() noexcept {
  return correlationTable(CorrelationTableId::CarcacaLote);
}
const CorrelationTable* CorrelacaoNotasFornecedorLote() noexcept {
  return correlationTable(CorrelationTableId::NotasFornecedorLote);
}
const CorrelationTable* CorrelacaoLadoCarcaca() noexcept {
  return correlationTable(CorrelationTableId::LadoCarcaca);
}

const JsonLiteral* jsonFalse() noexcept { return gTables ? &gTables->jsonFalse() : nullptr; }
const JsonLiteral* jsonTrue() noexcept { return gTables ? &gTables->jsonTrue() : nullptr; }
const JsonLiteral* jsonNull() noexcept { return gTables ? &gTables->jsonNull() : nullptr; }

}  // namespace rs::integration
