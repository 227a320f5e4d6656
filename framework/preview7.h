#pragma once
// TCF_Preview7: the preview window. It shows a report's pages (ppViewer1),
// lets the user page through them with the four page buttons, the page box
// (NumEdit1) and the paging keys, zoom with the zoom list (which shows the
// zoom in effect, Ctrl+wheel's too, or no entry when none names it), search a text
// (Ctrl+F, F3), print (the print dialog, with printing to a file) and close.
//
// Execute attaches a report and shows the window modally, maximised. The
// report is generated once per showing, when the page box first receives
// the focus (Executed); each showing starts at the page width. The page
// box follows the viewer's page, the status line the viewer's status;
// Enter in the page box, or leaving it, goes to the typed page.
#include <string>

#include "framework/glyph_button.h"
#include "framework/num_edit.h"
#include "framework/page_viewer.h"
#include "reporting/layout.h"
#include "reporting/pdf_writer.h"
#include "ui/combo_box.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/popup_menu.h"
#include "ui/toolbar.h"

namespace rs::framework {

// The zoom list's entries, in order.
inline const char* const kZoomEntries[] = {"Largura da Página", "Página Inteira", "Tamanho Normal", "10%",
                                           "25%", "50%", "75%", "100%", "150%"};

class TCF_Preview7 : public ui::Form {
 public:
  TCF_Preview7();

  ui::Panel* Panel_ToolBar;
  ui::ToolBar* ToolBar1;
  TGlyphButton* B_Sair;
  TGlyphButton* B_Imprime;
  ui::ToolSeparator* ToolButton7;
  ui::Panel* Panel_Paginacao;
  ui::Label* L_Paginacao;
  TGlyphButton* SpeedButton3;
  TGlyphButton* SpeedButton4;
  TNumEdit* NumEdit1;
  TGlyphButton* SpeedButton5;
  TGlyphButton* SpeedButton6;
  ui::Panel* Panel_Zoom;
  ui::Label* L_Zoom;
  ui::ComboBox* AdrockComboBox1;
  ui::Bevel* Bevel_ToolBar;
  ui::Panel* Panel_Status;
  ui::Label* L_Status;
  TPageViewer* ppViewer1;
  ui::PopupMenu* PopupMenu1;
  ui::MenuItem* Imprime1;
  ui::MenuItem* IrParaPagina1;
  ui::MenuItem* Zoom1;
  ui::MenuItem* Sair1;
  ui::MenuItem* Localizar1;
  ui::MenuItem* LocalizarProxima1;

  // How the report is laid out for the screen, the printer and files
  // (format settings; the clock is fixed at each generation so that every
  // page shows the same date), and the properties of a PDF printed to a
  // file, and the writer of the report's data as a workbook file (empty:
  // none). Set before Execute.
  reporting::LayoutOptions layoutOptions;
  reporting::PdfOptions pdfOptions;
  std::function<void(reporting::OutputFile&)> workbook;

  // Attaches `report` to the viewer and shows the window modally; returns
  // when it closes. The report stays the caller's.
  void Execute(reporting::Report& report);
  // The first half of Execute: attaches the report without showing.
  void Attach(reporting::Report& report);
  bool Executed() const { return FExecuted; }
  int generations() const { return FGenerations; }

  // Handlers.
  void FormShow(ui::Component& sender);
  void B_SairClick(ui::Component& sender);
  void B_ImprimeClick(ui::Component& sender);
  void NumEdit1Enter(ui::Component& sender);
  void NumEdit1Exit(ui::Component& sender);
  void NumEdit1KeyDown(ui::Component& sender, ui::KeyCode& key, ui::Shift shift);
  void AdrockComboBox1Change(ui::Component& sender);
  void ppViewer1PageChange();
  void ppViewer1StatusChange();
  // Shows the zoom in effect in the zoom list, whatever changed it.
  void ppViewer1ZoomChange();
  void Localizar1Click(ui::Component& sender);
  void LocalizarProxima1Click(ui::Component& sender);

 private:
  void GoToTypedPage();
  void Generate();
  int LayoutRange(reporting::PageSink& sink, int first, int last, bool countPages);

  reporting::Report* FReport = nullptr;
  bool FExecuted = false;
  bool FPrinting = false;
  int FGenerations = 0;
  TDateTime FNow;
  std::string FSearchText;
};

}  // namespace rs::framework
