#pragma once
// TCF_Print_Form7: the base of the report parameter windows. Its toolbar
// has "&Visualiza" (preview), "&Imprime" (print) and "&Sair" (close). The
// preview and print buttons run the concrete window's handlers under a
// command guard: the guard first takes the focus away from the control
// being edited, so that its exit handling runs before the report does, and
// drops a press that arrives while an earlier one is still running (a
// handler that lets messages be processed can meet a second press).
//
// A concrete window attaches its own handlers to B_Visualiza->OnClick and
// B_Imprime->OnClick in its constructor, before FormCreate runs (at the
// first showing, or at once through ui::createForm); its handler calls the
// default B_VisualizaClick / B_ImprimeClick first. One handler may serve
// both buttons and tell them apart by the sender.
//
// The window's menu (Ctrl+I preview, Ctrl+P print, Ctrl+F4 close) is the
// form's popup menu, so its shortcuts work whichever control has the focus.
#include <functional>
#include <string>

#include "framework/global_form7.h"
#include "ui/popup_menu.h"

namespace rs::reporting {
struct Report;  // the report engine's document (reporting/document.h)
}

namespace rs::framework {

// Shows a report in the preview window and returns when the user closes
// it. The preview window sets this up; Preview fails while it is unset.
using PreviewWindowRunner = std::function<void(reporting::Report& report)>;
PreviewWindowRunner& previewWindowRunner();

class TCF_Print_Form7 : public TCF_Global_Form7 {
 public:
  explicit TCF_Print_Form7(std::string name = "CF_Print_Form7");

  ui::FlatButton* B_Visualiza;
  ui::FlatButton* B_Imprime;
  ui::ToolSeparator* Template_Separator2;
  ui::FlatButton* B_Sair;
  ui::PopupMenu* PopupMenu1;
  ui::MenuItem* Visualiza1;
  ui::MenuItem* Imprime1;
  ui::MenuItem* Sair1;

  // Default handlers: preview and print do nothing; Sair closes the window.
  void B_VisualizaClick(ui::Component& sender);
  void B_ImprimeClick(ui::Component& sender);
  void B_SairClick(ui::Component& sender);

  // Creates a preview window, shows `report` in it until the user closes
  // it, then disposes of the window.
  virtual void Preview(ui::Component& sender, reporting::Report& report);

  // True while a guarded command's handler runs.
  bool botaoClicado() const { return BotaoClicado; }

 protected:
  // Runs once, after the concrete window's constructor: keeps the handlers
  // attached to B_Visualiza and B_Imprime and puts the guard in their place.
  virtual void FormCreate(ui::Component& sender);
  void doCreate() override;

 private:
  void CommandGuard(ui::Component& sender, const ui::NotifyEvent& handler);

  bool BotaoClicado = false;
  ui::NotifyEvent EventoVisualizaFilho;
  ui::NotifyEvent EventoImprimeFilho;
};

}  // namespace rs::framework
