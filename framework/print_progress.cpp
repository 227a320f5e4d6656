#include "framework/print_progress.h"

#include <string>

#include "framework/command_button.h"

namespace rs::framework {

TCF_PrintProgress::TCF_PrintProgress() : ui::Form("CF_PrintProgress") {
  setCaption("Imprimindo");
  setClientSize(300, 80);
  setPosition(ui::FormPosition::ScreenCenter);
  setBorderIcons(ui::BorderIcons{true, false, false});
  L_Progresso = add<ui::Label>(nullptr, "L_Progresso", "Preparando a impressão ...");
  L_Progresso->setBounds(12, 12, 276, 16);
  Panel_Botoes = add<ui::Panel>(nullptr, "Panel_Botoes");
  Panel_Botoes->setBounds(110, 40, 80, 30);
  ToolBar1 = add<ui::ToolBar>(Panel_Botoes, "ToolBar1");
  ToolBar1->setBounds(0, 0, 80, 30);
  B_Cancela = add<ui::FlatButton>(ToolBar1, "B_Cancela", "&Cancela");
  B_Cancela->setBounds(0, 0, 80, 26);
  B_Cancela->setFont(commandFont());
  B_Cancela->OnClick = [this](ui::Component&) { cancelled_ = true; };
  // Closing the window cancels too; the job closes it when done.
  OnCloseQuery = [this](ui::Component&, bool& canClose) {
    cancelled_ = true;
    canClose = false;
  };
}

void TCF_PrintProgress::SetProgress(int sheet, int sheets, int page) {
  L_Progresso->setCaption("Imprimindo a página " + std::to_string(page) + " (" + std::to_string(sheet) + " de " +
                          std::to_string(sheets) + ")");
}

}  // namespace rs::framework
