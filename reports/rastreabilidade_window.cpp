#include "reports/rastreabilidade_window.h"

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "base/errors.h"
#include "db/database_error.h"
#include "db/query.h"
#include "framework/command_button.h"
#include "framework/glyph_button.h"
#include "lookup/lookup_dialogs.h"
#include "reports/report_output.h"
#include "reports/report_statements.h"
#include "session/database_routines.h"
#include "ui/application.h"
#include "ui/background_work.h"
#include "ui/backend.h"
#ifdef RS_REPORT_WORKBOOK
#include "reports/report_workbook.h"
#endif

namespace rs::reports {

DateRangeLook dateRangeLook(bool enabled) {
  return enabled ? DateRangeLook{true, ui::colors::white, 1} : DateRangeLook{false, ui::colors::btnFace, 0};
}

double lineKey(const db::Cell& key) {
  if (const auto* i = std::get_if<int64_t>(&key)) return double(*i);
  if (const auto* d = std::get_if<double>(&key)) return *d;
  return 0;
}

std::string progressText(std::string_view step, std::chrono::steady_clock::duration elapsed) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  return std::string(step) + "... " + std::to_string(seconds) + " s";
}

namespace {

// A run stopped between two steps because the user cancelled it.
struct RunCancelled : rs::Error {
  RunCancelled() : rs::Error(std::string(kExecucaoCancelada)) {}
};

// Oracle's answer to a statement stopped by a cancel request.
bool cancelledOnServer(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const RunCancelled&) {
    return true;
  } catch (const db::DatabaseError& d) {
    return d.code() == "ORA-01013";
  } catch (...) {
    return false;
  }
}

ui::Label* rowCaption(ui::Form& form, ui::Control* parent, std::string name, std::string caption, int top) {
  auto* l = form.add<ui::Label>(parent, std::move(name), std::move(caption));
  l->setBounds(8, top + 3, 100, 13);
  return l;
}

ui::DateEdit* dateEdit(ui::Form& form, ui::Control* parent, std::string name, int left, int top) {
  auto* d = form.add<ui::DateEdit>(parent, std::move(name));
  d->setBounds(left, top, 97, 21);
  return d;
}

ui::FlatButton* pickerButton(ui::Form& form, ui::Control* parent, std::string name, std::string hint, int left,
                             int top) {
  auto* b = form.add<framework::TGlyphButton>(parent, std::move(name), framework::Glyph::Search);
  b->setBounds(left, top, 23, 22);
  b->setHint(std::move(hint));
  b->setShowHint(true);
  return b;
}

ui::Label* memoCaption(ui::Form& form, ui::Control* parent, std::string name, std::string caption, int left, int top) {
  auto* l = form.add<ui::Label>(parent, std::move(name), std::move(caption));
  l->setBounds(left, top + 4, 80, 13);
  l->setFont(framework::commandFont());
  return l;
}

// The module's multi-select dialog, which lives from load to LibExit, for
// a picker of `window`. Refused, before anything of the dialog changes,
// while another modal state of the module runs or the dialog shows: the
// host's timer may have opened this window under the picker of another.
lookup::TF_PesquisaGlobal7Report& pesquisa(const ui::Form& window) {
  ui::application().checkMayOpenModal(window);
  if (!lookup::F_PesquisaGlobal7Report) throw rs::Error("The lookup dialog is not available");
  if (lookup::F_PesquisaGlobal7Report->showing()) throw rs::Error(std::string(ui::kOutraJanelaModal));
  return *lookup::F_PesquisaGlobal7Report;
}

}  // namespace

TF_RRastreabilidadeSinteseDesossa::TF_RRastreabilidadeSinteseDesossa(db::Connection& connection, std::string name)
    : TF_RRastreabilidadeSinteseDesossa([&connection]() -> db::Connection& { return connection; }, std::move(name)) {}

TF_RRastreabilidadeSinteseDesossa::TF_RRastreabilidadeSinteseDesossa(ConnectionSource connection, std::string name)
    : TCF_Print_Form7(std::move(name)), FConnection(std::move(connection)) {
  setCaption("Rastreabilidade Sintese da Desossa");
  setClientSize(507, 329);

  pnlFiltros = add<ui::Panel>(nullptr, "pnlFiltros");
  pnlFiltros->setBounds(0, 37, 507, 292);
  pnlFiltros->setAlign(ui::Align::Client);

  // Rows, top to bottom; the tab order is set at the end.
  lblLinhaProducao = rowCaption(*this, pnlFiltros, "lblLinhaProducao", "Linha Produção", 10);
  dblLinhaProducao = add<ui::LookupList>(pnlFiltros, "dblLinhaProducao");
  dblLinhaProducao->setBounds(112, 10, 377, 21);
  dblLinhaProducao->setListSource(&cds_LinhaProducao, "ID_LINHA_PRODUCAO", "DESCRICAO");

  lblDataProducao = rowCaption(*this, pnlFiltros, "lblDataProducao", "Data Produção", 40);
  dtDataInicio = dateEdit(*this, pnlFiltros, "dtDataInicio", 112, 40);
  lblAteProducao = add<ui::Label>(pnlFiltros, "lblAteProducao", "a");
  lblAteProducao->setBounds(214, 43, 8, 13);
  dtDataFim = dateEdit(*this, pnlFiltros, "dtDataFim", 226, 40);
  cbFiltrarDataProducao = add<ui::CheckBox>(pnlFiltros, "cbFiltrarDataProducao");
  cbFiltrarDataProducao->setBounds(330, 42, 17, 17);
  cbFiltrarDataProducao->setChecked(true);

  lblDataAbate = rowCaption(*this, pnlFiltros, "lblDataAbate", "Data Abate", 70);
  dtDataAbateInicio = dateEdit(*this, pnlFiltros, "dtDataAbateInicio", 112, 70);
  lblAteAbate = add<ui::Label>(pnlFiltros, "lblAteAbate", "a");
  lblAteAbate->setBounds(214, 73, 8, 13);
  dtDataAbateFim = dateEdit(*this, pnlFiltros, "dtDataAbateFim", 226, 70);
  cbFiltrarDataAbate = add<ui::CheckBox>(pnlFiltros, "cbFiltrarDataAbate");
  cbFiltrarDataAbate->setBounds(330, 72, 17, 17);
  cbFiltrarDataAbate->setChecked(false);

  lblTipoPeca = rowCaption(*this, pnlFiltros, "lblTipoPeca", "Tipo Peça", 100);
  cbTraseiro = add<ui::CheckBox>(pnlFiltros, "cbTraseiro", "Traseiro");
  cbTraseiro->setBounds(112, 101, 80, 17);
  cbPontaAgulha = add<ui::CheckBox>(pnlFiltros, "cbPontaAgulha", "Ponta de Agulha");
  cbPontaAgulha->setBounds(196, 101, 110, 17);
  cbDianteiro = add<ui::CheckBox>(pnlFiltros, "cbDianteiro", "Dianteiro");
  cbDianteiro->setBounds(310, 101, 80, 17);
  for (ui::CheckBox* c : {cbTraseiro, cbPontaAgulha, cbDianteiro}) c->setChecked(true);

  lblCaptionOrdemProducao = rowCaption(*this, pnlFiltros, "lblCaptionOrdemProducao", "Ordem de Produção", 128);
  edtOrdemProducao = add<ui::Memo>(pnlFiltros, "edtOrdemProducao");
  edtOrdemProducao->setBounds(112, 128, 250, 72);
  btnOrdemProducao = pickerButton(*this, pnlFiltros, "btnOrdemProducao", "Pesquisar ordens de produção (F3)", 366, 128);
  lblOrdemProducao = memoCaption(*this, pnlFiltros, "lblOrdemProducao", "<Todas>", 394, 128);

  lblCaptionDestino = rowCaption(*this, pnlFiltros, "lblCaptionDestino", "Destino", 208);
  edtDestinos = add<ui::Memo>(pnlFiltros, "edtDestinos");
  edtDestinos->setBounds(112, 208, 250, 72);
  b_pesquisaDestino = pickerButton(*this, pnlFiltros, "b_pesquisaDestino", "Pesquisar destinos (F3)", 366, 208);
  lblDestinos = memoCaption(*this, pnlFiltros, "lblDestinos", "<Todos>", 394, 208);

  // The progress display: right of the toolbar's buttons, hidden until a
  // run starts.
  pnlProgresso = add<ui::Panel>(ToolBar1, "pnlProgresso");
  pnlProgresso->setBounds(0, 0, 292, 30);
  pnlProgresso->setColor(ui::colors::white);
  pnlProgresso->setVisible(false);
  B_Cancela = framework::addCommandButton(*this, pnlProgresso, "B_Cancela", "&Cancela",
                                         "Cancelar a execução do relatório");
  B_Cancela->setBounds(0, 2, B_Cancela->width(), B_Cancela->height());
  lblProgresso = add<ui::Label>(pnlProgresso, "lblProgresso", "");
  lblProgresso->setBounds(70, 9, 222, 13);

  // What a screen reader reads for each control: an edit by its row's
  // caption; the two ends of a date range and the check boxes without
  // caption by names of their own.
  dblLinhaProducao->setLabelledBy(lblLinhaProducao);
  edtOrdemProducao->setLabelledBy(lblCaptionOrdemProducao);
  edtDestinos->setLabelledBy(lblCaptionDestino);
  dtDataInicio->setAccessibleName("Data Produção: início");
  dtDataFim->setAccessibleName("Data Produção: fim");
  cbFiltrarDataProducao->setAccessibleName("Filtrar pela Data Produção");
  dtDataAbateInicio->setAccessibleName("Data Abate: início");
  dtDataAbateFim->setAccessibleName("Data Abate: fim");
  cbFiltrarDataAbate->setAccessibleName("Filtrar pela Data Abate");

  int order = 0;
  for (ui::Control* c : std::vector<ui::Control*>{
           dblLinhaProducao, dtDataInicio, dtDataFim, edtOrdemProducao, dtDataAbateInicio, dtDataAbateFim, edtDestinos,
           cbTraseiro, cbPontaAgulha, cbDianteiro, cbFiltrarDataAbate, cbFiltrarDataProducao}) {
    c->setTabStop(true);
    c->setTabOrder(order++);
  }

  OnShow = [this](ui::Component& s) { FormShow(s); };
  cbFiltrarDataProducao->OnClick = [this](ui::Component& s) { cbFiltrarDataProducaoClick(s); };
  cbFiltrarDataAbate->OnClick = [this](ui::Component& s) { cbFiltrarDataAbateClick(s); };
  edtOrdemProducao->OnExit = [this](ui::Component& s) { edtOrdemProducaoExit(s); };
  edtDestinos->OnExit = [this](ui::Component& s) { edtDestinosExit(s); };
  edtOrdemProducao->OnKeyDown = [this](ui::Component& s, ui::KeyCode& k, ui::Shift sh) {
    edtOrdemProducaoKeyDown(s, k, sh);
  };
  edtDestinos->OnKeyDown = [this](ui::Component& s, ui::KeyCode& k, ui::Shift sh) { edtDestinosKeyDown(s, k, sh); };
  btnOrdemProducao->OnClick = [this](ui::Component& s) { btnOrdemProducaoClick(s); };
  b_pesquisaDestino->OnClick = [this](ui::Component& s) { b_pesquisaDestinoClick(s); };
  // One handler for both commands; the guard of the base wraps it.
  B_Visualiza->OnClick = [this](ui::Component& s) { B_VisualizaClick(s); };
  B_Imprime->OnClick = [this](ui::Component& s) { B_VisualizaClick(s); };
  B_Cancela->OnClick = [this](ui::Component& s) { B_CancelaClick(s); };
  OnCloseQuery = [this](ui::Component& s, bool& canClose) { FormCloseQuery(s, canClose); };

  FLogo.GetLogotipo = [this] { return session::GetLogotipo(conexao()); };
}

TF_RRastreabilidadeSinteseDesossa::~TF_RRastreabilidadeSinteseDesossa() = default;

void TF_RRastreabilidadeSinteseDesossa::CarregaLinhasProducao() {
  cds_LinhaProducao = db::RowSet();
  db::Query q(conexao());
  q.setSql(toLines(Q_LinhaProducaoSql));
  q.open();
  cds_LinhaProducao = q.takeRows();
  q.close();
  dblLinhaProducao->refresh();
}

void TF_RRastreabilidadeSinteseDesossa::FormShow(ui::Component&) {
  CarregaLinhasProducao();
  session::LimpaClausulaIn(conexao(), kChaveOrdensProducao);
  dblLinhaProducao->setKeyValue(db::Cell{int64_t{0}});

  const auto today = [this] { return TDateTime(std::floor(session::GetDataHoraServidor(conexao()).days())); };
  dtDataInicio->setDate(today());
  dtDataFim->setDate(today());
  dtDataAbateInicio->setDate(TDateTime(today().days() - 1));
  dtDataAbateFim->setDate(TDateTime(today().days() - 1));

  cbFiltrarDataAbateClick(*cbFiltrarDataAbate);
  cbFiltrarDataProducaoClick(*cbFiltrarDataProducao);
}

void TF_RRastreabilidadeSinteseDesossa::cbFiltrarDataProducaoClick(ui::Component&) {
  HabilitaDataProducao(cbFiltrarDataProducao->checked());
}

void TF_RRastreabilidadeSinteseDesossa::cbFiltrarDataAbateClick(ui::Component&) {
  HabilitaDataAbate(cbFiltrarDataAbate->checked());
}

void TF_RRastreabilidadeSinteseDesossa::HabilitaDataProducao(bool habilitado) {
  const DateRangeLook look = dateRangeLook(habilitado);
  for (ui::DateEdit* d : {dtDataInicio, dtDataFim}) {
    d->setEnabled(look.enabled);
    d->setColor(look.color);
  }
  FState.filtrarDataProducao = look.flag;
}

void TF_RRastreabilidadeSinteseDesossa::HabilitaDataAbate(bool habilitado) {
  const DateRangeLook look = dateRangeLook(habilitado);
  for (ui::DateEdit* d : {dtDataAbateInicio, dtDataAbateFim}) {
    d->setEnabled(look.enabled);
    d->setColor(look.color);
  }
  FState.filtrarDataAbate = look.flag;
}

void TF_RRastreabilidadeSinteseDesossa::edtOrdemProducaoExit(ui::Component&) {
  lblOrdemProducao->setCaption(memoCaptionAfterExit(edtOrdemProducao->text()));
}

void TF_RRastreabilidadeSinteseDesossa::edtDestinosExit(ui::Component&) {
  lblDestinos->setCaption(memoCaptionAfterExit(edtDestinos->text()));
}

void TF_RRastreabilidadeSinteseDesossa::edtOrdemProducaoKeyDown(ui::Component&, ui::KeyCode& key, ui::Shift) {
  if (opensPicker(key)) btnOrdemProducao->click();
}

void TF_RRastreabilidadeSinteseDesossa::edtDestinosKeyDown(ui::Component&, ui::KeyCode& key, ui::Shift) {
  if (opensPicker(key)) b_pesquisaDestino->click();
}

void TF_RRastreabilidadeSinteseDesossa::InsereOrdemProducao() {
  FState.ordensProducao = edtOrdemProducao->text();
  reports::InsereOrdemProducao(conexao(), FState);
}

void TF_RRastreabilidadeSinteseDesossa::btnOrdemProducaoClick(ui::Component&) {
  lookup::TF_PesquisaGlobal7Report& dialog = pesquisa(*this);
  InsereOrdemProducao();
  edtOrdemProducao->setFocus();
  dialog.parametrosPesquisa.Sql =
      ordemProducaoPickerSql(dtDataInicio->text(), dtDataFim->text(), lineKey(dblLinhaProducao->keyValue()));
  dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
  const auto ordens = dialog.Open();
  if (!ordens) return;
  for (const std::string& ordem : *ordens) edtOrdemProducao->addLine(ordem);
  edtOrdemProducao->setFocus();
  edtOrdemProducaoExit(*edtOrdemProducao);
}

void TF_RRastreabilidadeSinteseDesossa::b_pesquisaDestinoClick(ui::Component&) {
  lookup::TF_PesquisaGlobal7Report& dialog = pesquisa(*this);
  dialog.parametrosPesquisa.Sql = destinoPickerSql();
  dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
  const auto destinos = dialog.Open();
  if (!destinos) return;
  for (const std::string& destino : *destinos) {
    edtDestinos->addLine(destino);
    session::InsereClausulaIn(conexao(), kChaveDestinos, db::Value::unicodeString(destino));
  }
  edtDestinos->setFocus();
  edtDestinosExit(*edtDestinos);
}

void TF_RRastreabilidadeSinteseDesossa::LeControles() {
  FState.ordensProducao = edtOrdemProducao->text();
  FState.lblOrdemProducao = lblOrdemProducao->caption();
  FState.destinos = edtDestinos->text();
  FState.lblDestinos = lblDestinos->caption();
  FState.cbTraseiro = cbTraseiro->checked();
  FState.cbPontaAgulha = cbPontaAgulha->checked();
  FState.cbDianteiro = cbDianteiro->checked();
  FState.dtDataInicio = dtDataInicio->date();
  FState.dtDataFim = dtDataFim->date();
  FState.dtDataAbateInicio = dtDataAbateInicio->date();
  FState.dtDataAbateFim = dtDataAbateFim->date();
  FState.idLinhaProducao = lineKey(dblLinhaProducao->keyValue());
  FState.linhaProducao = dblLinhaProducao->text();
}

void TF_RRastreabilidadeSinteseDesossa::B_VisualizaClick(ui::Component& sender) {
  TCF_Print_Form7::B_VisualizaClick(sender);
  LeControles();
  // The document reads the rows it was built over: drop it before they go.
  FRelatorio.reset();
  FDados = ReportData{};
  TDateTime emissao;
  if (!ExecutaConsultas(conexao(), emissao)) return;
  FRelatorio = buildRelatorioDocument(FState, FDados.cds_Relatorio, FDados.cds_RelEntradas, FLogo);
  WorkbookWriter workbook;
#ifdef RS_REPORT_WORKBOOK
  workbook = [this, emissao](reporting::OutputFile& file) {
    ReportWorkbookOptions options;
    options.emissao = emissao;
    writeReportWorkbook(FDados, FState, file, options);
  };
#endif
  ImprimeOuVisualiza(&sender == B_Imprime ? kImprime : kVisualiza, *FRelatorio, relatorioPdfOptions(emissao), workbook);
}

bool TF_RRastreabilidadeSinteseDesossa::ExecutaConsultas(db::Connection& connection, TDateTime& emissao) {
  Execucao execucao(connection);
  // A cancel request left over from an earlier run must not stop this one.
  connection.clearCancel();

  // Up while the statements run: the progress display, the choices and
  // the other windows shut out; everything back as it was at the end.
  struct Display {
    TF_RRastreabilidadeSinteseDesossa& w;
    Execucao& execucao;
    std::unique_ptr<ui::ModalScope> othersShutOut;
    // Each choice is disabled too: Windows does not grey the children of a
    // disabled panel.
    std::vector<ui::Control*> choices;
    Display(TF_RRastreabilidadeSinteseDesossa& window, Execucao& e)
        : w(window), execucao(e), othersShutOut(ui::backend().shutOutOthers(window)) {
      w.FExecucao = &execucao;
      w.lblProgresso->setCaption(progressText(e.etapa, {}));
      w.pnlProgresso->setVisible(true);
      for (ui::Control* c : w.pnlFiltros->children())
        if (c->enabled()) choices.push_back(c);
      for (ui::Control* c : choices) c->setEnabled(false);
      w.pnlFiltros->setEnabled(false);
      w.B_Visualiza->setEnabled(false);
      w.B_Imprime->setEnabled(false);
    }
    ~Display() {
      othersShutOut.reset();
      w.B_Imprime->setEnabled(true);
      w.B_Visualiza->setEnabled(true);
      w.pnlFiltros->setEnabled(true);
      for (ui::Control* c : choices) c->setEnabled(true);
      w.pnlProgresso->setVisible(false);
      w.FExecucao = nullptr;
    }
  };
  std::exception_ptr failure;
  {
    Display display(*this, execucao);
    ui::BackgroundWorkDisplay progress;
    const auto mostra = [this, &execucao] {
      // A modal showing closed meanwhile (its loop ends once this command
      // returns): the run is not wanted any more.
      if (modalResult() != ui::mrNone) B_CancelaClick(*B_Cancela);
      if (!execucao.cancelada)
        lblProgresso->setCaption(progressText(execucao.etapa, std::chrono::steady_clock::now() - execucao.inicio));
    };
    progress.onStep = [&execucao, mostra](const std::string& etapa) {
      execucao.etapa = etapa;
      mostra();
    };
    progress.onTick = mostra;
    // The host's application is quitting: the run stops without a word,
    // and the quit request goes on to the loops that wait for it.
    progress.onQuit = [this, &execucao] {
      execucao.aplicacaoSaindo = true;
      B_CancelaClick(*B_Cancela);
    };
    // The progress display failed (or the application quits): the run is
    // not waited for to its end; its error reaches the user below.
    progress.onAbandon = [&execucao] {
      execucao.abandonada = true;
      execucao.connection.cancel();
    };
    try {
      ui::runInBackground(
          [this, &execucao, &connection, &emissao](const ui::StepReport& step) {
            const auto etapa = [&](std::string_view what) {
              step(what);
              if (execucao.cancelada || execucao.abandonada) throw RunCancelled();
            };
            FDados = runReport(connection, FState, etapa);
            etapa("Montando o relatório");
            emissao = session::GetDataHoraServidor(connection);
          },
          progress);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // A cancel or a close that came after the last statement (while the
  // worker was ending, before this loop saw it) finds no statement to stop:
  // it is honoured here all the same, and the request it left on the
  // session must not fail the session's next statement, whoever sends it.
  connection.clearCancel();
  const bool naoQuerida = execucao.cancelada || execucao.fecharAoTerminar || modalResult() != ui::mrNone;
  if (naoQuerida || (failure && cancelledOnServer(failure))) {
    FDados = ReportData{};
    if (execucao.aplicacaoSaindo)
      return false;
    if (execucao.fecharAoTerminar)
      close();
    else if (modalResult() == ui::mrNone)
      ui::showInformation(kExecucaoCancelada);
    return false;
  }
  if (failure) std::rethrow_exception(failure);
  return true;
}

void TF_RRastreabilidadeSinteseDesossa::B_CancelaClick(ui::Component&) {
  if (!FExecucao || FExecucao->cancelada) return;
  FExecucao->cancelada = true;
  lblProgresso->setCaption("Cancelando...");
  FExecucao->connection.cancel();
}

void TF_RRastreabilidadeSinteseDesossa::FormCloseQuery(ui::Component&, bool& canClose) {
  if (!FExecucao) return;
  // Closing during a run cancels it; the window closes once it has stopped.
  canClose = false;
  FExecucao->fecharAoTerminar = true;
  B_CancelaClick(*B_Cancela);
}

}  // namespace rs::reports
