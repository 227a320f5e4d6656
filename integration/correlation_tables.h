#pragma once
// Unit U_IntegracaoEcoTraceCorrelacionamento: the eight
// correlation tables that pair the column names of the ERP's datasets with
// the field names and types of the ECOTRACE service's JSON records. They are
// built by the module's load sequence (buildCorrelationTables) and freed by
// its unload sequence (releaseCorrelationTables); nothing in the module looks
// them up in between. All of this runs on the host's UI thread only.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "integration/json_field_mapping.h"
#include "integration/json_value.h"

namespace rs::integration {

// The dataset column of a row that names a service field no dataset column
// feeds: a single blank (not an empty text). Such rows are entries like all
// others, the blank as their key.
inline constexpr std::string_view kSemColunaDataSet = " ";

// One entry: a key text and the correlation the table owns. The tables built
// here use the correlation's NomeColunaDataSet as the key.
struct CorrelationEntry {
  std::string key;
  std::unique_ptr<TDeDadosParaJSON> value;
};

// An ordered list of entries. Keys may repeat; insertion order is kept.
// The table owns its correlations; destroying or clearing it frees them in
// insertion order. Freeing cannot fail (destructors do not throw), so every
// entry is always freed.
class CorrelationTable {
 public:
  using const_iterator = std::vector<CorrelationEntry>::const_iterator;

  CorrelationTable() = default;
  ~CorrelationTable();
  CorrelationTable(CorrelationTable&&) noexcept = default;
  CorrelationTable& operator=(CorrelationTable&& other) noexcept;
  CorrelationTable(const CorrelationTable&) = delete;
  CorrelationTable& operator=(const CorrelationTable&) = delete;

  // Appends an entry and takes ownership of `value`. A null `value` throws
  // std::invalid_argument and leaves the table as it was; if the append
  // itself fails, `value` is freed and the table is unchanged.
  void add(std::string key, std::unique_ptr<TDeDadosParaJSON> value);

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  // Entry at a 0-based position; throws std::out_of_range past the end.
  const CorrelationEntry& at(std::size_t index) const { return entries_.at(index); }
  const CorrelationEntry& operator[](std::size_t index) const { return entries_[index]; }
  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }

  // Lookup by key, exact and case-sensitive. `find` gives the first entry's
  // correlation or null; `findAll` every matching one, in insertion order.
  const TDeDadosParaJSON* find(std::string_view key) const noexcept;
  std::vector<const TDeDadosParaJSON*> findAll(std::string_view key) const;

  // Frees every correlation, first to last, and empties the table.
  void clear() noexcept;

 private:
  std::vector<CorrelationEntry> entries_;
};

// The eight tables, in the order in which they are built.
enum class CorrelationTableId : int {
  LoteAbate,
  NotaFiscalProdutor,
  ClassificacaoCarcaca,
  PesoCarcacaLote,
  PesoCarcaca,
  CarcacaLote,
  NotasFornecedorLote,
  LadoCarcaca,
};
inline constexpr std::size_t kCorrelationTableCount = 8;
inline constexpr std::array<CorrelationTableId, kCorrelationTableCount> kCorrelationTableIds = {
    CorrelationTableId::LoteAbate,
    CorrelationTableId::NotaFiscalProdutor,
    CorrelationTableId::ClassificacaoCarcaca,
    CorrelationTableId::PesoCarcacaLote,
    CorrelationTableId::PesoCarcaca,
    CorrelationTableId::CarcacaLote,
    CorrelationTableId::NotasFornecedorLote,
    CorrelationTableId::LadoCarcaca,
};

// The table's name ("CorrelacaoLoteAbate" ...).
std::string_view correlationTableName(CorrelationTableId id) noexcept;

// The lifetime object: the JSON constants and the eight tables. The
// constructor creates the constants, then builds the tables in the listed
// order, each row in order; if anything fails, whatever was built is freed
// and the exception propagates. The destructor frees the tables in the same
// order (each one's entries first to last), then the constants; it never
// throws.
class CorrelationTables {
 public:
  CorrelationTables();
  ~CorrelationTables();
  CorrelationTables(const CorrelationTables&) = delete;
  CorrelationTables& operator=(const CorrelationTables&) = delete;

  const CorrelationTable& table(CorrelationTableId id) const noexcept {
    return tables_[static_cast<std::size_t>(id)];
  }
  const CorrelationTable& CorrelacaoLoteAbate() const noexcept {
    return table(CorrelationTableId::LoteAbate);
  }
  const CorrelationTable& CorrelacaoNotaFiscalProdutor() const noexcept {
    return table(CorrelationTableId::NotaFiscalProdutor);
  }
  const CorrelationTable& CorrelacaoClassificacaoCarcaca() const noexcept {
    return table(CorrelationTableId::ClassificacaoCarcaca);
  }
  const CorrelationTable& CorrelacaoPesoCarcacaLote() const noexcept {
    return table(CorrelationTableId::PesoCarcacaLote);
  }
  const CorrelationTable& CorrelacaoPesoCarcaca() const noexcept {
    return table(CorrelationTableId::PesoCarcaca);
  }
  const CorrelationTable& CorrelacaoCarcacaLote() const noexcept {
    return table(CorrelationTableId::CarcacaLote);
  }
  const CorrelationTable& CorrelacaoNotasFornecedorLote() const noexcept {
    return table(CorrelationTableId::NotasFornecedorLote);
  }
  const CorrelationTable& CorrelacaoLadoCarcaca() const noexcept {
    return table(CorrelationTableId::LadoCarcaca);
  }

  const JsonLiteral& jsonFalse() const noexcept { return json_.False; }
  const JsonLiteral& jsonTrue() const noexcept { return json_.True; }
  const JsonLiteral& jsonNull() const noexcept { return json_.Null; }

 private:
  JsonConstants json_;  // declared first: created before the tables, freed after them
  std::array<CorrelationTable, kCorrelationTableCount> tables_;
};

// Module-wide instance, for the load and unload sequences (module/).
// buildCorrelationTables builds it; when it already exists the call does
// nothing (the tables a caller may hold stay valid). On failure nothing is
// left built and the exception propagates to the load sequence.
// releaseCorrelationTables frees it; when nothing is built it does nothing.
void buildCorrelationTables();
void releaseCorrelationTables() noexcept;

// The module-wide instance and its tables and constants; null while not
// built (before load, after unload).
const CorrelationTables* correlationTables() noexcept;
const CorrelationTable* correlationTable(CorrelationTableId id) noexcept;
const CorrelationTable* CorrelacaoLoteAbate() noexcept;
const CorrelationTable* CorrelacaoNotaFiscalProdutor() noexcept;
const CorrelationTable* CorrelacaoClassificacaoCarcaca() noexcept;
const CorrelationTable* CorrelacaoPesoCarcacaLote() noexcept;
const CorrelationTable* CorrelacaoPesoCarcaca() noexcept;
const CorrelationTable* CorrelacaoCarcacaLote() noexcept;
const CorrelationTable* CorrelacaoNotasFornecedorLote() noexcept;
const CorrelationTable* CorrelacaoLadoCarcaca() noexcept;
const JsonLiteral* jsonFalse() noexcept;
const JsonLiteral* jsonTrue() noexcept;
const JsonLiteral* jsonNull() noexcept;

}  // namespace rs::integration
