#include "framework/print_form7.h"

#include "base/errors.h"
#include "framework/command_button.h"
#include "ui/application.h"

namespace rs::framework {

PreviewWindowRunner& previewWindowRunner() {
  static PreviewWindowRunner runner;
  return runner;
}

TCF_Print_Form7::TCF_Print_Form7(std::string name) : TCF_Global_Form7(std::move(name)) {
  setCaption("Relatorio");
  setClientSize(481, 199);
  setBorderIcons(ui::BorderIcons{true, false, false});

  B_Visualiza = addCommandButton(*this, ToolBar1, "B_Visualiza", "&Visualiza", "Exibir o relatório em vídeo");
  B_Imprime = addCommandButton(*this, ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório");
  Template_Separator2 = add<ui::ToolSeparator>(ToolBar1, "Template_Separator2", 8, true);
  B_Sair = addCommandButton(*this, ToolBar1, "B_Sair", "&Sair", "Fechar a janela");

  B_Visualiza->OnClick = [this](ui::Component& s) { B_VisualizaClick(s); };
  B_Imprime->OnClick = [this](ui::Component& s) { B_ImprimeClick(s); };
  B_Sair->OnClick = [this](ui::Component& s) { B_SairClick(s); };

  PopupMenu1 = addMenu<ui::PopupMenu>("PopupMenu1");
  Visualiza1 = PopupMenu1->add("Visualiza1", "&Visualiza", ui::ctrl('I'));
  Imprime1 = PopupMenu1->add("Imprime1", "&Imprime", ui::ctrl('P'));
  PopupMenu1->addSeparator();
  Sair1 = PopupMenu1->add("Sair1", "&Sair", ui::ctrl(ui::vk::F4));
  Visualiza1->OnClick = [this](ui::Component&) { B_Visualiza->click(); };
  Imprime1->OnClick = [this](ui::Component&) { B_Imprime->click(); };
  Sair1->OnClick = [this](ui::Component&) { B_Sair->click(); };
  setPopupMenu(PopupMenu1);
}

void TCF_Print_Form7::doCreate() {
  FormCreate(*this);
  TCF_Global_Form7::doCreate();
}

void TCF_Print_Form7::FormCreate(ui::Component&) {
  ui::application().processMessages();
  EventoVisualizaFilho = B_Visualiza->OnClick;
  EventoImprimeFilho = B_Imprime->OnClick;
  B_Visualiza->OnClick = [this](ui::Component& s) { CommandGuard(s, EventoVisualizaFilho); };
  B_Imprime->OnClick = [this](ui::Component& s) { CommandGuard(s, EventoImprimeFilho); };
  BotaoClicado = false;
}

void TCF_Print_Form7::CommandGuard(ui::Component& sender, const ui::NotifyEvent& handler) {
  // The edited control's exit handling runs now, before the report.
  setActiveControl(nullptr);
  if (BotaoClicado) return;  // a run is still going: drop the press silently
  BotaoClicado = true;
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{BotaoClicado};
  if (handler) handler(sender);
}

void TCF_Print_Form7::B_VisualizaClick(ui::Component&) {}
void TCF_Print_Form7::B_ImprimeClick(ui::Component&) {}
void TCF_Print_Form7::B_SairClick(ui::Component&) { close(); }

void TCF_Print_Form7::Preview(ui::Component&, reporting::Report& report) {
  const PreviewWindowRunner& runner = previewWindowRunner();
  if (!runner) throw rs::Error("The preview window is not available");
  runner(report);
}

}  // namespace rs::framework
