#pragma once
// Unit UDeDadosParaJSON: one correlation between a column of
// an ERP dataset and a field of a record of the ECOTRACE traceability
// service, with the type of that field.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace rs::integration {

// The type of a field of the service's JSON record. The ordinal values are
// part of the contract (tpString = 0 ... tpMoney = 6).
enum class TJSONTipoCampo : int {
  tpString = 0,
  tpNumeric = 1,
  tpInteger = 2,
  tpBoolean = 3,
  tpDate = 4,
  tpDateTime = 5,
  tpMoney = 6,
};

// The enumerator's name ("tpString" ...), for messages and test output;
// "?" for a value outside the enumeration.
std::string_view jsonTipoCampoName(TJSONTipoCampo tipo) noexcept;

// One correlation. Objects have identity (a table owns each one through a
// std::unique_ptr), so they are neither copied nor moved. Every live object
// is counted, so that a test can prove that unloading left none behind.
class TDeDadosParaJSON {
 public:
  TDeDadosParaJSON(std::string ANomeColunaDataSet, std::string ANomeColunaAPI,
                   TJSONTipoCampo ATipoDoCampoJSon);
  ~TDeDadosParaJSON();

  TDeDadosParaJSON(const TDeDadosParaJSON&) = delete;
  TDeDadosParaJSON& operator=(const TDeDadosParaJSON&) = delete;

  // The column name in the ERP's dataset (UTF-8).
  const std::string& NomeColunaDataSet() const noexcept { return FNomeColunaDataSet; }
  void setNomeColunaDataSet(std::string value) { FNomeColunaDataSet = std::move(value); }

  // The field name in the service's JSON record (UTF-8).
  const std::string& NomeColunaAPI() const noexcept { return FNomeColunaAPI; }
  void setNomeColunaAPI(std::string value) { FNomeColunaAPI = std::move(value); }

  // The type of the service's field.
  TJSONTipoCampo TipoDoCampoJSON() const noexcept { return FTipoDoCampoJSON; }
  void setTipoDoCampoJSON(TJSONTipoCampo value) noexcept { FTipoDoCampoJSON = value; }

  // How many TDeDadosParaJSON objects exist right now.
  static std::size_t liveCount() noexcept;

 private:
  std::string FNomeColunaDataSet;
  std::string FNomeColunaAPI;
  TJSONTipoCampo FTipoDoCampoJSON;
};

}  // namespace rs::integration
