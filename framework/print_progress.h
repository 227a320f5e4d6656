#pragma once
// The progress window of a print job: which page goes to the printer, and
// a button that cancels the job. Shown without waiting while the pages are
// sent; the job asks cancelled() after each page, having let the window's
// messages be handled.
#include "ui/form.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/toolbar.h"

namespace rs::framework {

class TCF_PrintProgress : public ui::Form {
 public:
  TCF_PrintProgress();

  ui::Label* L_Progresso;
  ui::Panel* Panel_Botoes;
  ui::ToolBar* ToolBar1;
  ui::FlatButton* B_Cancela;

  // "Imprimindo a página n (s de t)"
  void SetProgress(int sheet, int sheets, int page);
  bool cancelled() const { return cancelled_; }

 private:
  bool cancelled_ = false;
};

}  // namespace rs::framework
