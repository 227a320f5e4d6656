#pragma once
// TF_RRastreabilidadeSinteseDesossa: the parameter window of the deboning
// traceability summary. The user chooses a production line, a production
// and a slaughter date range (each switched on by its check box), the piece
// types, production orders and destinations (typed one per line, or picked
// through the module's multi-select lookup dialog), then previews or prints
// the report from the toolbar.
//
// The window keeps its choices in a ReportState and runs the report through
// runReport, the path the command-line tool takes too; the output step
// (ImprimeOuVisualiza) then shows the preview or the print dialog.
//
// The run's statements go to the server from a worker thread while the
// window shows what is being done and for how long, with "&Cancela": the
// statement running is stopped on the server, the window says the run was
// cancelled and is ready for the next one. Meanwhile the window's choices
// and the thread's other windows (the host's, other report windows) take no
// input.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/row_set.h"
#include "framework/print_form7.h"
#include "reporting/document.h"
#include "reports/report_document.h"
#include "reports/report_run.h"
#include "reports/report_state.h"
#include "ui/check_box.h"
#include "ui/combo_box.h"
#include "ui/date_edit.h"
#include "ui/edit.h"
#include "ui/keys.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/toolbar.h"

namespace rs::reports {

// ---- the window's rules, without the window

// How a date range looks: enabled on a white background, or disabled on the
// button face; the flag it sets is 1 or 0.
struct DateRangeLook {
  bool enabled;
  ui::Color color;
  int16_t flag;
};
DateRangeLook dateRangeLook(bool enabled);

// Whether a key going down in a memo opens its picker (F3, whatever the
// modifiers).
inline bool opensPicker(ui::KeyCode key) { return key == ui::vk::F3; }

// What the window says when the user cancelled a run.
inline constexpr std::string_view kExecucaoCancelada = "A execução do relatório foi cancelada.";

// The progress line of a run: the step and the whole seconds since the run
// began ("Lendo as caixas produzidas... 12 s").
std::string progressText(std::string_view step, std::chrono::steady_clock::duration elapsed);

// A production line's key as the list holds it (0 when none is chosen).
double lineKey(const db::Cell& key);

// ---- the window

// Where the window finds the session's connection each time it needs it.
// The module's windows outlive its session (LibExit leaves them alone), so
// they ask for it rather than keep it; the answer throws once it is gone.
using ConnectionSource = std::function<db::Connection&()>;

class TF_RRastreabilidadeSinteseDesossa : public framework::TCF_Print_Form7 {
 public:
  // The pickers use the module's multi-select dialog
  // (lookup::F_PesquisaGlobal7Report).
  explicit TF_RRastreabilidadeSinteseDesossa(ConnectionSource connection,
                                             std::string name = "F_RRastreabilidadeSinteseDesossa");
  // `connection` must outlive the window.
  explicit TF_RRastreabilidadeSinteseDesossa(db::Connection& connection,
                                             std::string name = "F_RRastreabilidadeSinteseDesossa");
  ~TF_RRastreabilidadeSinteseDesossa() override;

  ui::Panel* pnlFiltros;
  ui::Label* lblLinhaProducao;
  ui::LookupList* dblLinhaProducao;
  ui::Label* lblDataProducao;
  ui::DateEdit* dtDataInicio;
  ui::Label* lblAteProducao;
  ui::DateEdit* dtDataFim;
  ui::CheckBox* cbFiltrarDataProducao;
  ui::Label* lblDataAbate;
  ui::DateEdit* dtDataAbateInicio;
  ui::Label* lblAteAbate;
  ui::DateEdit* dtDataAbateFim;
  ui::CheckBox* cbFiltrarDataAbate;
  ui::Label* lblTipoPeca;
  ui::CheckBox* cbTraseiro;
  ui::CheckBox* cbPontaAgulha;
  ui::CheckBox* cbDianteiro;
  ui::Label* lblCaptionOrdemProducao;
  ui::Memo* edtOrdemProducao;
  ui::FlatButton* btnOrdemProducao;
  ui::Label* lblOrdemProducao;
  ui::Label* lblCaptionDestino;
  ui::Memo* edtDestinos;
  ui::FlatButton* b_pesquisaDestino;
  ui::Label* lblDestinos;
  // The progress display in the toolbar, shown while a run goes on.
  ui::Panel* pnlProgresso;
  ui::FlatButton* B_Cancela;
  ui::Label* lblProgresso;

  // The production lines (Q_LinhaProducao), read by dblLinhaProducao.
  db::RowSet cds_LinhaProducao;

  // The window's choices as the run and the report's header read them; the
  // two date flags follow the check boxes, the run sets the other three.
  const ReportState& state() const { return FState; }
  // The rows of the last run (empty before the first).
  const ReportData& dados() const { return FDados; }
  // The report document of the last run (null before the first).
  reporting::Report* relatorio() { return FRelatorio.get(); }

  // Handlers.
  void FormShow(ui::Component& sender);
  void cbFiltrarDataProducaoClick(ui::Component& sender);
  void cbFiltrarDataAbateClick(ui::Component& sender);
  void HabilitaDataProducao(bool habilitado);
  void HabilitaDataAbate(bool habilitado);
  void edtOrdemProducaoExit(ui::Component& sender);
  void edtDestinosExit(ui::Component& sender);
  void edtOrdemProducaoKeyDown(ui::Component& sender, ui::KeyCode& key, ui::Shift shift);
  void edtDestinosKeyDown(ui::Component& sender, ui::KeyCode& key, ui::Shift shift);
  void btnOrdemProducaoClick(ui::Component& sender);
  void b_pesquisaDestinoClick(ui::Component& sender);
  // Refills filter list key 1 from the order memo.
  void InsereOrdemProducao();
  // The report run of both commands; the sender tells them apart.
  void B_VisualizaClick(ui::Component& sender);
  // Stops the run going on (the statement running on the server too).
  void B_CancelaClick(ui::Component& sender);
  // Whether a run's statements are going on now.
  bool executando() const { return FExecucao != nullptr; }

 private:
  // Copies what the controls show into FState.
  void LeControles();
  void CarregaLinhasProducao();
  // Runs the statements off this thread with the progress display up; the
  // data and the report's issue time land in FDados and `emissao`. False
  // when the user cancelled the run (it has said so); errors reach the
  // caller.
  bool ExecutaConsultas(db::Connection& connection, TDateTime& emissao);
  void FormCloseQuery(ui::Component& sender, bool& canClose);

  // The run going on: its connection (to cancel it), what the user asked.
  struct Execucao {
    explicit Execucao(db::Connection& c) : connection(c) {}
    db::Connection& connection;
    std::atomic<bool> cancelada{false};
    // The waiting for the run ended before it did (the application quitting,
    // the progress display failing): the statements are stopped, quietly.
    std::atomic<bool> abandonada{false};
    bool fecharAoTerminar = false;
    // The application is quitting (a quit request came during the run).
    bool aplicacaoSaindo = false;
    std::chrono::steady_clock::time_point inicio = std::chrono::steady_clock::now();
    std::string etapa = "Iniciando";
  };
  Execucao* FExecucao = nullptr;

  db::Connection& conexao() { return FConnection(); }

  ConnectionSource FConnection;
  ReportState FState;
  ReportData FDados;
  LogoCache FLogo;
  std::unique_ptr<reporting::Report> FRelatorio;
};

}  // namespace rs::reports
