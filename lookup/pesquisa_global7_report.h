#pragma once
// TF_PesquisaGlobal7Report: the multi-select lookup dialog. The caller fills
// parametrosPesquisa (statement, multi-select mode, optionally the active
// flag column and the preselections) and calls Open, which shows the rows
// of the statement, lets the user search, sort, mark and accept, and
// returns the chosen keys:
//
//   F_PesquisaGlobal7Report->parametrosPesquisa.Sql = "select 0 SEL, d.sigla \"Destino\", ...";
//   F_PesquisaGlobal7Report->parametrosPesquisa.utilizaMultiplasSelecao = true;
//   if (auto keys = F_PesquisaGlobal7Report->Open()) ... // nothing: cancelled
//
// The rows, the marks, the shown order and the answer are LookupRows and
// the rules of multi_select_rules.h; this class is the window on top.
// One instance lives as long as the module; its native window is created
// the first time it is shown.
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "framework/global_form7.h"
#include "lookup/lookup_rows.h"
#include "lookup/multi_select_rules.h"
#include "lookup/parametros_pesquisa.h"
#include "lookup/search_bar.h"
#include "ui/grid.h"

namespace rs::lookup {

class TF_PesquisaGlobal7Report : public framework::TCF_Global_Form7 {
 public:
  // Every statement runs on `connection` (the module's DBXConnection).
  explicit TF_PesquisaGlobal7Report(db::Connection& connection);

  TParametrosPesquisa parametrosPesquisa;
  // Zero-based position of the returned column, counted from the column
  // after SEL in multi-select mode and from the first otherwise.
  int32_t ResultField = 0;
  // True only while a search runs on behalf of "Ativos" / "Inativos".
  bool vAtualizandoCheck = false;

  // Shows the dialog for the request; the request is reset afterwards.
  // Nothing: cancelled, or the statement could not be run (its error is
  // shown). Otherwise the keys (see buildAnswer).
  std::optional<std::vector<std::string>> Open();

  // Builds the five base lines from the request and fetches them.
  void MontaSqlBase();
  // The search of the "&Localizar" command; the result tells the caller
  // whether its command goes on.
  AfterSearch B_LocalizaClick();
  void b_SelecionarTodosClick();
  void b_DesmarcarTodosClick();
  void b_InverterSelecaoClick();

  // The text shown when neither state box is ticked.
  static constexpr const char* kMensagemSituacao = "Informe uma das situações, \"Ativo\" ou \"Inativo\" !";

  ui::Panel* pnlAtivo;
  ui::CheckBox* chkAtivos;
  ui::CheckBox* chkInativos;
  ui::Panel* pnlMultiplasSelecao;
  ui::FlatButton* b_SelecionarTodos;
  ui::FlatButton* b_DesmarcarTodos;
  ui::FlatButton* b_InverterSelecao;
  ui::Grid* cxGrid1;
  SearchBar bar;

  // The rows shown (the in-memory table) and the statement last run.
  const LookupRows& rows() const { return cdsMain_; }
  const std::vector<std::string>& statement() const { return query_; }
  const SlotPlan& slots() const { return plan_; }

 protected:
  void doCreate() override;

 private:
  void prepare();
  void bindGrid();
  void markAll(MarkAction action);
  void search(bool firstSearch);
  void setBoxesQuietly(bool ativos, bool inativos);
  void stateBoxClick();
  void FormShow();
  void FormCloseQuery(bool& canClose);
  void accept();
  void gridDblClick();
  void gridTitleClick(int col);
  void gridKeyDown(ui::KeyCode& key, ui::Shift shift);
  void drawCell(int row, bool current, ui::CellStyle& style) const;
  std::optional<uint32_t> currentDataRow() const;
  bool flagMode() const { return !parametrosPesquisa.nomeCampoAtivo.empty(); }

  db::Connection& connection_;
  LookupRows cdsMain_;
  std::vector<std::string> query_;
  SlotPlan plan_{};
  bool adjustingBoxes_ = false;
  bool firstSearch_ = false;
};

}  // namespace rs::lookup
