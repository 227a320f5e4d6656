#pragma once
// The preview's "Localizar" dialog: one text box and two buttons. Enter
// searches, Esc cancels.
#include <string>

#include "ui/edit.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/toolbar.h"

namespace rs::framework {

class TCF_Localizar : public ui::Form {
 public:
  TCF_Localizar();
  ui::Label* L_Texto;
  ui::Edit* edtTexto;
  ui::ToolBar* ToolBar1;
  ui::FlatButton* B_Localiza;
  ui::FlatButton* B_Cancela;
};

// Asks for the text to find, starting from `text`; false when cancelled
// or when the text is empty.
bool InputSearchText(std::string& text);

}  // namespace rs::framework
