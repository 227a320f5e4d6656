#include "framework/find_dialog.h"

#include "framework/command_button.h"

namespace rs::framework {

TCF_Localizar::TCF_Localizar() : ui::Form("CF_Localizar") {
  setCaption("Localizar");
  setClientSize(320, 76);
  setPosition(ui::FormPosition::ScreenCenter);
  setBorderIcons(ui::BorderIcons{true, false, false});
  setKeyPreview(true);
  L_Texto = add<ui::Label>(nullptr, "L_Texto", "&Texto:");
  L_Texto->setBounds(8, 12, 40, 16);
  edtTexto = add<ui::Edit>(nullptr, "edtTexto");
  edtTexto->setBounds(52, 8, 260, 21);
  ToolBar1 = add<ui::ToolBar>(nullptr, "ToolBar1");
  ToolBar1->setBounds(150, 40, 162, 30);
  B_Localiza = add<ui::FlatButton>(ToolBar1, "B_Localiza", "&Localizar");
  B_Localiza->setBounds(0, 0, 80, 26);
  B_Cancela = add<ui::FlatButton>(ToolBar1, "B_Cancela", "&Cancela");
  B_Cancela->setBounds(0, 0, 80, 26);
  for (ui::FlatButton* b : {B_Localiza, B_Cancela}) b->setFont(commandFont());
  B_Localiza->OnClick = [this](ui::Component&) { setModalResult(ui::mrOk); };
  B_Cancela->OnClick = [this](ui::Component&) { setModalResult(ui::mrCancel); };
  OnKeyDown = [this](ui::Component&, ui::KeyCode& key, ui::Shift) {
    if (key == ui::vk::Return) {
      key = 0;
      setModalResult(ui::mrOk);
    } else if (key == ui::vk::Escape) {
      key = 0;
      setModalResult(ui::mrCancel);
    }
  };
}

bool InputSearchText(std::string& text) {
  auto dialog = ui::createForm<TCF_Localizar>();
  dialog->edtTexto->setText(text);
  dialog->setActiveControl(dialog->edtTexto);
  if (dialog->showModal() != ui::mrOk) return false;
  text = dialog->edtTexto->text();
  return !text.empty();
}

}  // namespace rs::framework
