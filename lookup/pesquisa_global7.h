#pragma once
// TF_PesquisaGlobal7: the single-pick lookup dialog. Open runs the caller's
// SELECT wrapped in an outer select, shows its rows, lets the user search
// on one column (pgWordSearch) and order by a column header, and returns
// one value of the accepted row:
//
//   db::Cell v = F_PesquisaGlobal7->Open(sql, 1, 2, 3, pgStyle::pgWordSearch, "Descrição");
//   // null (std::monostate): cancelled, or OK on an empty result
//
// A search replaces only the statement's condition line and an order only
// its ORDER BY line, so each keeps the other. One instance lives as long
// as the module; its native window is created the first time it is shown.
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/row_set.h"
#include "framework/global_form7.h"
#include "lookup/lookup_rows.h"
#include "lookup/multi_select_rules.h"
#include "lookup/parametros_pesquisa.h"
#include "lookup/search_bar.h"
#include "ui/grid.h"

namespace rs::lookup {

class TF_PesquisaGlobal7 : public framework::TCF_Global_Form7 {
 public:
  explicit TF_PesquisaGlobal7(db::Connection& connection);

  // `resultField`: 1-based column whose value is returned. `defaultField`:
  // 1-based column preselected for searching, a ROWID column counted.
  // `defaultOperator`: 1-based in the operator list. `orderField`: the
  // column to order by at first, empty for the statement's order. Errors
  // outside the dialog's own commands reach the caller.
  db::Cell Open(const std::string& SQL, int32_t ResultField, int32_t DefaultField, int32_t DefaultOperator,
                pgStyle Style, const std::string& OrderField);

  // The predicate text of a condition line (the multi-select dialog's).
  static std::string Predicado(std::string_view operador, std::string_view valor);

  // The search of "&Localizar": AfterSearch::Nothing when the command goes on.
  AfterSearch B_LocalizaClick();
  // Orders the rows by the shown grid column `col`.
  void DBGrid1TitleClick(int col);

  ui::Grid* DBGrid1;
  SearchBar bar;

  const LookupRows& rows() const { return cdsMain_; }
  const std::vector<std::string>& statement() const { return query_; }

 private:
  void run(std::vector<std::string> lines);
  void bindGrid();
  void FormShow();

  db::Connection& connection_;
  LookupRows cdsMain_;
  std::vector<std::string> query_;
  pgStyle style_ = pgStyle::pgWordSearch;
};

}  // namespace rs::lookup
