#include "integration/json_field_mapping.h"

#include <atomic>
#include <utility>

namespace rs::integration {

namespace {
// The module runs on one thread, but a relaxed atomic costs nothing and keeps
// the count right should a tool or test ever create correlations elsewhere.
std::atomic<std::size_t> gLiveCorrelations{0};
}  // namespace

std::string_view jsonTipoCampoName(TJSONTipoCampo tipo) noexcept {
  switch (tipo) {
    case TJSONTipoCampo::tpString: return "tpString";
    case TJSONTipoCampo::tpNumeric: return "tpNumeric";
    case TJSONTipoCampo::tpInteger: return "tpInteger";
    case TJSONTipoCampo::tpBoolean: return "tpBoolean";
    case TJSONTipoCampo::tpDate: return "tpDate";
    case TJSONTipoCampo::tpDateTime: return "tpDateTime";
    case TJSONTipoCampo::tpMoney: return "tpMoney";
  }
  return "?";
}

TDeDadosParaJSON::TDeDadosParaJSON(std::string ANomeColunaDataSet, std::string ANomeColunaAPI,
                                   TJSONTipoCampo ATipoDoCampoJSon)
    : FNomeColunaDataSet(std::move(ANomeColunaDataSet)),
      FNomeColunaAPI(std::move(ANomeColunaAPI)),
      FTipoDoCampoJSON(ATipoDoCampoJSon) {
  // Counted last: if a member initialiser throws, no object exists to count.
  gLiveCorrelations.fetch_add(1, std::memory_order_relaxed);
}

TDeDadosParaJSON::~TDeDadosParaJSON() { gLiveCorrelations.fetch_sub(1, std::memory_order_relaxed); }

std::size_t TDeDadosParaJSON::liveCount() noexcept {
  return gLiveCorrelations.load(std::memory_order_relaxed);
}

}  // namespace rs::integration
