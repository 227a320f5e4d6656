#pragma once
// The display formats of the deboning traceability summary, shared by its
// printed document and its workbook: counts, weights, the production date
// and the traceability code's mask, in the report engine's notation, and the
// Excel number formats that show the same.
namespace rs::reports {

inline constexpr const char* kFormatInteiro = "#,0;-#,0";
inline constexpr const char* kFormatPeso = "#,0.000;-#,0.000";
inline constexpr const char* kFormatDataProducao = "dd/mm/yyyy";
inline constexpr const char* kFormatRastreabilidade = "0000\\-00\\/00\\/00\\-00\\-0\\-0;0;";

inline constexpr const char* kExcelInteiro = "#,##0";
inline constexpr const char* kExcelPeso = "#,##0.000";
inline constexpr const char* kExcelDataProducao = "dd/mm/yyyy";

}  // namespace rs::reports
