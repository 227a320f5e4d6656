#include "lookup/pesquisa_global7.h"

#include "base/errors.h"
#include "base/text_encoding.h"
#include "ui/application.h"

namespace rs::lookup {

namespace {
constexpr int kSearchBarHeight = 56;

bool isRowId(std::string_view name) { return asciiUpper(name) == "ROWID"; }
}  // namespace

TF_PesquisaGlobal7::TF_PesquisaGlobal7(db::Connection& connection)
    : TCF_Global_Form7("F_PesquisaGlobal7"), connection_(connection) {
  setCaption("Pesquisa ");
  setClientSize(506, 360);
  bar = buildSearchBar(*this, kSearchBarHeight);

  DBGrid1 = add<ui::Grid>(nullptr, "DBGrid1");
  DBGrid1->setAccessibleName("Registros");
  DBGrid1->setBounds(0, 37 + kSearchBarHeight, 506, 360 - 37 - kSearchBarHeight);
  DBGrid1->setAlign(ui::Align::Client);
  DBGrid1->setTabStop(true);
  DBGrid1->setReadOnly(true);
  DBGrid1->setRowIndicator(true);
  DBGrid1->setBoldTitles(true);
  DBGrid1->setRowSet(&cdsMain_.rows());
  DBGrid1->setRowOrder(&cdsMain_.order());

  bar.B_OK->OnClick = [this](ui::Component&) { setModalResult(ui::mrOk); };
  bar.B_Cancela->OnClick = [this](ui::Component&) { close(); };
  bar.B_Localiza->OnClick = [this](ui::Component&) { B_LocalizaClick(); };
  bar.OK1->OnClick = [this](ui::Component&) {
    if (activeControl() == bar.Word_Search) {
      if (B_LocalizaClick() == AfterSearch::Nothing && showing()) DBGrid1->setFocus();
    } else {
      setModalResult(ui::mrOk);
    }
  };
  bar.Cancela1->OnClick = [this](ui::Component&) { close(); };
  bar.Localizar1->OnClick = [this](ui::Component&) { B_LocalizaClick(); };
  bar.Word_Search->OnChange = [this](ui::Component&) { bar.updateLocalizaEnabled(); };
  DBGrid1->OnDblClick = [this](ui::Component&) { setModalResult(ui::mrOk); };
  DBGrid1->OnTitleClick = [this](ui::Grid&, int col) { DBGrid1TitleClick(col); };
  OnShow = [this](ui::Component&) { FormShow(); };
  bar.updateLocalizaEnabled();
}

std::string TF_PesquisaGlobal7::Predicado(std::string_view operador, std::string_view valor) {
  return lookup::Predicado(operador, valor);
}

db::Cell TF_PesquisaGlobal7::Open(const std::string& SQL, int32_t ResultField, int32_t DefaultField,
                                 int32_t DefaultOperator, pgStyle Style, const std::string& OrderField) {
  // Showing already (opened again from the host's code under its loop):
  // refused before its rows or its request change.
  if (showing()) throw rs::Error(std::string(ui::kOutraJanelaModal));
  struct CloseTable {
    TF_PesquisaGlobal7& d;
    ~CloseTable() {
      d.cdsMain_.clear();
      d.DBGrid1->dataChanged();
    }
  } closeTable{*this};
  cdsMain_.clear();
  style_ = Style;
  run(singlePickStatement(SQL, OrderField));
  bindGrid();

  const bool search = Style == pgStyle::pgWordSearch;
  bar.Panel1->setVisible(search);
  bar.B_Localiza->setVisible(search);
  bar.Localizar1->setEnabled(search);
  if (search) {
    // DefaultField counts every result column, ROWID included; the entry
    // stays chosen when ROWID leaves the list.
    std::vector<std::string> names = columnNames(cdsMain_.rows());
    std::string chosen = DefaultField >= 1 && static_cast<size_t>(DefaultField) <= names.size()
                             ? names[static_cast<size_t>(DefaultField - 1)]
                             : std::string();
    int index = -1;
    std::vector<std::string> list;
    for (const std::string& n : names) {
      if (isRowId(n)) continue;
      if (index < 0 && !chosen.empty() && n == chosen) index = static_cast<int>(list.size());
      list.push_back(n);
    }
    bar.ComboBox1->setItems(std::move(list));
    bar.ComboBox1->setItemIndex(index);
    bar.ComboBox2->setItemIndex(DefaultOperator - 1);
    bar.updateLocalizaEnabled();
    setActiveControl(bar.Word_Search);
  } else {
    setActiveControl(DBGrid1);
  }

  if (showModal() != ui::mrOk || cdsMain_.empty()) return {};
  const int row = DBGrid1->dataRow(DBGrid1->currentRow());
  const db::RowSet& r = cdsMain_.rows();
  if (ResultField < 1 || static_cast<size_t>(ResultField) > r.columnCount())
    throw Error("Field index out of range (" + std::to_string(ResultField) + ")");
  return r.cell(static_cast<size_t>(row < 0 ? 0 : row), static_cast<size_t>(ResultField - 1));
}

void TF_PesquisaGlobal7::run(std::vector<std::string> lines) {
  // A failing statement leaves the rows, and the statement they came from,
  // as they were.
  db::RowSet fetched = fetchRows(connection_, lines);
  query_ = std::move(lines);
  cdsMain_.assign(std::move(fetched));
  DBGrid1->dataChanged();
  DBGrid1->setCurrentRow(0);
}

void TF_PesquisaGlobal7::bindGrid() {
  std::vector<ui::GridColumn> cols;
  const db::RowSet& rows = cdsMain_.rows();
  for (size_t i = 0; i < rows.columnCount(); ++i) {
    ui::GridColumn c;
    c.fieldName = rows.column(i).name;
    c.visible = !isRowId(c.fieldName);
    c.width = fitWidth(rows, i, c.fieldName);
    cols.push_back(std::move(c));
  }
  DBGrid1->setColumns(std::move(cols));
}

void TF_PesquisaGlobal7::FormShow() {
  if (style_ == pgStyle::pgWordSearch) bar.Word_Search->selectAll();
}

AfterSearch TF_PesquisaGlobal7::B_LocalizaClick() {
  if (style_ != pgStyle::pgWordSearch) return AfterSearch::Refused;
  std::vector<std::string> lines = query_;
  replaceSearchCondition(lines, searchConditionLine(bar.term()));
  run(std::move(lines));
  const AfterSearch next = afterSearch(cdsMain_.size(), false, false);
  if (next == AfterSearch::Accept) setModalResult(ui::mrOk);
  return next;
}

void TF_PesquisaGlobal7::DBGrid1TitleClick(int col) {
  if (col < 0 || col >= DBGrid1->columnCount()) return;
  std::vector<std::string> lines = query_;
  replaceOrderBy(lines, DBGrid1->shownColumn(col).fieldName);
  run(std::move(lines));
}

}  // namespace rs::lookup
