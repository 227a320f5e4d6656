#include "lookup/pesquisa_global7_report.h"

#include "base/errors.h"
#include "framework/glyph_button.h"
#include "ui/application.h"

namespace rs::lookup {

namespace {

constexpr int kSearchBarHeight = 56;
constexpr ui::Color kCurrentRowBackground = ui::Color::rgb(10, 36, 106);

ui::FlatButton* markButton(ui::Form& form, ui::Control* parent, std::string name, framework::Glyph glyph,
                           std::string caption, int left) {
  auto* b = form.add<framework::TGlyphButton>(parent, std::move(name), glyph, caption);
  b->setBounds(left, 3, 120, 25);
  b->setHint(std::move(caption));
  b->setShowHint(true);
  return b;
}

}  // namespace

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(db::Connection& connection)
    : TCF_Global_Form7("F_PesquisaGlobal7Report"), connection_(connection) {
  setCaption("Pesquisa ");
  setClientSize(526, 380);
  bar = buildSearchBar(*this, kSearchBarHeight);

  pnlAtivo = add<ui::Panel>(bar.Panel1, "pnlAtivo");
  pnlAtivo->setBounds(300, 29, 160, 22);
  chkAtivos = add<ui::CheckBox>(pnlAtivo, "chkAtivos", "Ativos");
  chkAtivos->setBounds(4, 3, 70, 17);
  chkAtivos->setTabStop(true);
  chkInativos = add<ui::CheckBox>(pnlAtivo, "chkInativos", "Inativos");
  chkInativos->setBounds(80, 3, 76, 17);
  chkInativos->setTabStop(true);

  pnlMultiplasSelecao = add<ui::Panel>(nullptr, "pnlMultiplasSelecao");
  pnlMultiplasSelecao->setBounds(0, 348, 526, 32);
  pnlMultiplasSelecao->setAlign(ui::Align::Bottom);
  using framework::Glyph;
  b_SelecionarTodos =
      markButton(*this, pnlMultiplasSelecao, "b_SelecionarTodos", Glyph::MarkAll, "Selecionar Todos", 6);
  b_DesmarcarTodos =
      markButton(*this, pnlMultiplasSelecao, "b_DesmarcarTodos", Glyph::ClearAll, "Desmarcar Todos", 130);
  b_InverterSelecao =
      markButton(*this, pnlMultiplasSelecao, "b_InverterSelecao", Glyph::InvertMarks, "Inverter Seleção", 254);

  cxGrid1 = add<ui::Grid>(nullptr, "cxGrid1");
  cxGrid1->setAccessibleName("Registros");
  cxGrid1->setBounds(0, 37 + kSearchBarHeight, 526, 380 - 37 - kSearchBarHeight - 32);
  cxGrid1->setAlign(ui::Align::Client);
  cxGrid1->setTabStop(true);
  cxGrid1->setRowSet(&cdsMain_.rows());
  cxGrid1->setRowOrder(&cdsMain_.order());

  bar.B_OK->OnClick = [this](ui::Component&) { accept(); };
  bar.B_Cancela->OnClick = [this](ui::Component&) { close(); };
  bar.B_Localiza->OnClick = [this](ui::Component&) { B_LocalizaClick(); };
  bar.OK1->OnClick = [this](ui::Component&) {
    // Enter: in the search box it searches (and, when the command goes on,
    // moves to the grid); anywhere else it accepts.
    if (activeControl() == bar.Word_Search) {
      if (B_LocalizaClick() == AfterSearch::Nothing && showing()) cxGrid1->setFocus();
    } else {
      accept();
    }
  };
  bar.Cancela1->OnClick = [this](ui::Component&) { close(); };
  bar.Localizar1->OnClick = [this](ui::Component&) { B_LocalizaClick(); };
  bar.Word_Search->OnChange = [this](ui::Component&) { bar.updateLocalizaEnabled(); };
  chkAtivos->OnClick = [this](ui::Component&) { stateBoxClick(); };
  chkInativos->OnClick = [this](ui::Component&) { stateBoxClick(); };
  b_SelecionarTodos->OnClick = [this](ui::Component&) { b_SelecionarTodosClick(); };
  b_DesmarcarTodos->OnClick = [this](ui::Component&) { b_DesmarcarTodosClick(); };
  b_InverterSelecao->OnClick = [this](ui::Component&) { b_InverterSelecaoClick(); };
  cxGrid1->OnDblClick = [this](ui::Component&) { gridDblClick(); };
  cxGrid1->OnTitleClick = [this](ui::Grid&, int col) { gridTitleClick(col); };
  cxGrid1->OnKeyDown = [this](ui::Component&, ui::KeyCode& key, ui::Shift shift) { gridKeyDown(key, shift); };
  cxGrid1->OnDrawCell = [this](ui::Grid&, int row, int, bool current, ui::CellStyle& style) {
    drawCell(row, current, style);
  };
  OnShow = [this](ui::Component&) { FormShow(); };
  OnCloseQuery = [this](ui::Component&, bool& canClose) { FormCloseQuery(canClose); };
  bar.updateLocalizaEnabled();
}

void TF_PesquisaGlobal7Report::doCreate() {
  InicializaParametros(parametrosPesquisa);  // FormCreate
  TCF_Global_Form7::doCreate();
}

std::optional<std::vector<std::string>> TF_PesquisaGlobal7Report::Open() {
  // Showing already (opened again from the host's code under its loop):
  // refused before its rows or its request change.
  if (showing()) throw rs::Error(std::string(ui::kOutraJanelaModal));
  struct CloseTable {
    TF_PesquisaGlobal7Report& d;
    ~CloseTable() {
      d.cdsMain_.clear();
      d.cxGrid1->dataChanged();
    }
  } closeTable{*this};
  cdsMain_.clear();
  try {
    prepare();
  } catch (const std::exception& e) {
    // The caller's statement could not be run: the picker opens nothing and
    // the user is told why.
    InicializaParametros(parametrosPesquisa);
    ui::application().showException(e);
    return std::nullopt;
  }
  // However the showing ends (OK, a close query, the application quitting,
  // the window destroyed, an error), the next call starts from a reset
  // request.
  struct ResetRequest {
    TParametrosPesquisa& p;
    ~ResetRequest() { InicializaParametros(p); }
  } resetRequest{parametrosPesquisa};
  if (showModal() != ui::mrOk) return std::nullopt;
  std::vector<std::string> keys;
  try {
    buildAnswer(cdsMain_, parametrosPesquisa.utilizaMultiplasSelecao, ResultField, plan_.selColumn, currentDataRow(),
                keys);
  } catch (const std::exception&) {
    // What was gathered before the error is the answer.
  }
  return keys;
}

void TF_PesquisaGlobal7Report::prepare() {
  const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
  pnlMultiplasSelecao->setVisible(multi);
  if (parametrosPesquisa.nomeCampoAtivo.empty())
    parametrosPesquisa.nomeCampoAtivo = detectActiveFlagColumn(parametrosPesquisa.Sql);
  pnlAtivo->setVisible(flagMode());
  MontaSqlBase();
  bar.Panel1->setVisible(true);
  bar.B_Localiza->setVisible(true);
  bar.Localizar1->setEnabled(true);
  plan_ = planSlots(columnNames(cdsMain_.rows()), multi, parametrosPesquisa.nomeCampoAtivo);
  bindGrid();
  bar.ComboBox1->setItems(plan_.searchColumns);
  bar.ComboBox1->setItemIndex(parametrosPesquisa.DefaultField - 1);
  bar.ComboBox2->setItemIndex(parametrosPesquisa.DefaultOperator - 1);
  bar.updateLocalizaEnabled();
  setActiveControl(bar.Word_Search);
}

void TF_PesquisaGlobal7Report::MontaSqlBase() {
  std::vector<std::string> lines = lookup::MontaSqlBase(parametrosPesquisa.Sql);
  db::RowSet fetched = fetchRows(connection_, lines);
  query_ = std::move(lines);
  cdsMain_.assign(std::move(fetched));
  cxGrid1->dataChanged();
}

void TF_PesquisaGlobal7Report::bindGrid() {
  const db::RowSet& rows = cdsMain_.rows();
  const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
  std::vector<ui::GridColumn> cols(kSlotCount);
  size_t dataShown = 0;
  for (size_t slot = 1; slot < kFlagSlot; ++slot) dataShown += plan_.visible[slot] ? 1 : 0;
  const int shared = sharedWidth(clientWidth(), multi ? kMarkColumnWidth : 0, dataShown);
  for (size_t slot = 0; slot < kSlotCount; ++slot) {
    ui::GridColumn& c = cols[slot];
    const int field = plan_.column[slot];
    if (field >= 0) c.fieldName = rows.column(static_cast<size_t>(field)).name;
    c.visible = plan_.visible[slot];
    c.titleAlignment = ui::Alignment::Center;
    if (slot == kMarkSlot) {
      c.checkBox = true;
      c.readOnly = false;
      c.width = kMarkColumnWidth;
      c.title = multi ? " " : std::string();
    } else if (field >= 0 && slot != kFlagSlot) {
      c.minWidth = slot == 1 ? kFirstDataColumnMinWidth : 0;
      c.width = plan_.shareWidth() ? shared : fitWidth(rows, static_cast<size_t>(field), c.fieldName);
    }
  }
  cxGrid1->setColumns(std::move(cols));
  cxGrid1->dataChanged();
}

AfterSearch TF_PesquisaGlobal7Report::B_LocalizaClick() {
  const bool first = firstSearch_;
  firstSearch_ = false;
  if (flagMode() && !chkAtivos->checked() && !chkInativos->checked()) {
    ui::showInformation(kMensagemSituacao);
    return AfterSearch::Refused;
  }
  std::vector<std::string> lines = multiSelectSearchStatement(parametrosPesquisa.Sql, bar.term(),
                                                              parametrosPesquisa.nomeCampoAtivo,
                                                              chkAtivos->checked(), chkInativos->checked());
  // A failing statement leaves the rows (and their marks) as they were.
  db::RowSet fetched = fetchRows(connection_, lines);
  query_ = std::move(lines);
  cdsMain_.assign(std::move(fetched));
  cxGrid1->dataChanged();
  cxGrid1->setCurrentRow(0);
  const AfterSearch next = afterSearch(cdsMain_.size(), vAtualizandoCheck, first);
  if (next == AfterSearch::Accept) accept();
  return next;
}

void TF_PesquisaGlobal7Report::markAll(MarkAction action) {
  if (cdsMain_.empty() || plan_.selColumn < 0) return;
  const int current = cxGrid1->currentRow();
  cdsMain_.markAll(static_cast<size_t>(plan_.selColumn), action);
  cxGrid1->invalidate();
  cxGrid1->setCurrentRow(current);
}

void TF_PesquisaGlobal7Report::b_SelecionarTodosClick() { markAll(MarkAction::Mark); }
void TF_PesquisaGlobal7Report::b_DesmarcarTodosClick() { markAll(MarkAction::Clear); }
void TF_PesquisaGlobal7Report::b_InverterSelecaoClick() { markAll(MarkAction::Invert); }

void TF_PesquisaGlobal7Report::setBoxesQuietly(bool ativos, bool inativos) {
  adjustingBoxes_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{adjustingBoxes_};
  chkAtivos->setChecked(ativos);
  chkInativos->setChecked(inativos);
}

void TF_PesquisaGlobal7Report::stateBoxClick() {
  if (adjustingBoxes_) return;
  vAtualizandoCheck = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{vAtualizandoCheck};
  B_LocalizaClick();
}

void TF_PesquisaGlobal7Report::FormShow() {
  vAtualizandoCheck = false;
  setBoxesQuietly(true, false);
  bar.Word_Search->setFocus();
  bar.Word_Search->selectAll();
  // The first search narrows the rows by what the box kept from the last
  // call, but never ends the dialog by itself. Its error is shown and the
  // dialog stays with the rows of the base statement.
  firstSearch_ = true;
  ui::application().guarded([this] { B_LocalizaClick(); });
  firstSearch_ = false;
}

void TF_PesquisaGlobal7Report::FormCloseQuery(bool&) {
  if (modalResult() != ui::mrOk) InicializaParametros(parametrosPesquisa);
}

void TF_PesquisaGlobal7Report::accept() { setModalResult(ui::mrOk); }

std::optional<uint32_t> TF_PesquisaGlobal7Report::currentDataRow() const {
  const int row = cxGrid1->dataRow(cxGrid1->currentRow());
  if (row < 0) return std::nullopt;
  return static_cast<uint32_t>(row);
}

void TF_PesquisaGlobal7Report::gridDblClick() {
  if (cdsMain_.empty()) return;
  if (parametrosPesquisa.utilizaMultiplasSelecao && plan_.selColumn >= 0)
    if (auto row = currentDataRow()) cdsMain_.setMark(*row, static_cast<size_t>(plan_.selColumn), true);
  accept();
}

void TF_PesquisaGlobal7Report::gridTitleClick(int col) {
  if (col < 0 || col >= cxGrid1->columnCount()) return;
  const ui::GridColumn& shown = cxGrid1->shownColumn(col);
  if (shown.checkBox) return;  // the mark column keeps the shown order
  const int field = cdsMain_.rows().findColumn(shown.fieldName);
  if (field < 0) return;
  // The same header again turns the order round.
  const bool ascending = cdsMain_.sortColumn() == field ? !cdsMain_.sortAscending() : true;
  const std::optional<uint32_t> current = currentDataRow();
  cdsMain_.sortBy(static_cast<size_t>(field), ascending);
  cxGrid1->dataChanged();
  if (current) cxGrid1->setCurrentRow(static_cast<int>(cdsMain_.shownPosition(*current)));
}

void TF_PesquisaGlobal7Report::gridKeyDown(ui::KeyCode& key, ui::Shift shift) {
  // Space marks or unmarks the current row whichever column has the focus.
  if (key != ui::vk::Space || shift != ui::Shift::None) return;
  if (!parametrosPesquisa.utilizaMultiplasSelecao || plan_.selColumn < 0) return;
  if (auto row = currentDataRow()) {
    const auto sel = static_cast<size_t>(plan_.selColumn);
    cdsMain_.setMark(*row, sel, !cdsMain_.marked(*row, sel));
    cxGrid1->invalidate();
  }
  key = 0;
}

void TF_PesquisaGlobal7Report::drawCell(int row, bool current, ui::CellStyle& style) const {
  if (current) {
    style = {ui::colors::white, kCurrentRowBackground};
    return;
  }
  style = {ui::colors::black, ui::colors::window};
  if (!flagMode() || plan_.flagColumn < 0) return;
  const int data = cxGrid1->dataRow(row);
  if (data >= 0 && !isOne(cdsMain_.rows().cell(static_cast<size_t>(data), static_cast<size_t>(plan_.flagColumn))))
    style.text = ui::colors::red;
}

}  // namespace rs::lookup
