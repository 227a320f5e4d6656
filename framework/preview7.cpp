#include "framework/preview7.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "base/clock.h"
#include "base/format_settings.h"
#include "base/number_text.h"
#include "framework/command_button.h"
#include "framework/find_dialog.h"
#include "framework/report_printer.h"
#include "ui/application.h"

namespace rs::framework {

namespace {

// A number as its shortest decimal text: fifteen significant digits, no
// thousands separators, the locale's decimal separator, and an exponent
// ("1E20") only where fixed notation would not do.
std::string shortestDecimalText(double value, char decimalSeparator) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  std::string out;
  for (const char* p = buf; *p; ++p) {
    if (*p == '.') {
      out.push_back(decimalSeparator);
    } else if (*p == 'e') {
      out.push_back('E');
      ++p;
      if (*p == '-') out.push_back('-');
      while (p[1] == '0') ++p;  // "1e+020" -> "1E20"
    } else {
      out.push_back(*p);
    }
  }
  return out;
}

}  // namespace

TCF_Preview7::TCF_Preview7() : ui::Form("CF_Preview7") {
  setCaption("Visualização");
  setClientSize(784, 536);
  setPosition(ui::FormPosition::ScreenCenter);
  setStartMaximized(true);
  setFont(ui::Font{"MS Sans Serif", 8, false, false, ui::colors::black});

  Panel_ToolBar = add<ui::Panel>(nullptr, "Panel_ToolBar");
  Panel_ToolBar->setBounds(0, 0, 784, 55);
  Panel_ToolBar->setAlign(ui::Align::Top);

  ToolBar1 = add<ui::ToolBar>(Panel_ToolBar, "ToolBar1");
  ToolBar1->setBounds(0, 0, 784, 52);
  ToolBar1->setAlign(ui::Align::Top);

  B_Sair = add<TGlyphButton>(ToolBar1, "B_Sair", Glyph::Exit, "&Sair");
  B_Sair->setBounds(0, 0, 65, 50);
  B_Sair->setFont(commandFont());
  B_Sair->setHint("Fechar a janela");
  B_Imprime = add<TGlyphButton>(ToolBar1, "B_Imprime", Glyph::Print, "&Imprime");
  B_Imprime->setBounds(0, 0, 65, 50);
  B_Imprime->setFont(commandFont());
  B_Imprime->setHint("Imprimir o relatório");
  ToolButton7 = add<ui::ToolSeparator>(ToolBar1, "ToolButton7", 8, true);

  // The group "Paginação": its heading above the page buttons and the box.
  Panel_Paginacao = add<ui::Panel>(ToolBar1, "Panel_Paginacao");
  Panel_Paginacao->setBounds(0, 0, 150, 52);
  L_Paginacao = add<ui::Label>(Panel_Paginacao, "L_Paginacao", "Paginação");
  L_Paginacao->setBounds(4, 3, 142, 14);
  L_Paginacao->setAlignment(ui::Alignment::Center);
  SpeedButton3 = add<TGlyphButton>(Panel_Paginacao, "SpeedButton3", Glyph::First);
  SpeedButton3->setBounds(4, 20, 25, 25);
  SpeedButton3->setHint("Primeira página");
  SpeedButton4 = add<TGlyphButton>(Panel_Paginacao, "SpeedButton4", Glyph::Prior);
  SpeedButton4->setBounds(29, 20, 25, 25);
  SpeedButton4->setHint("Página anterior");
  NumEdit1 = add<TNumEdit>(Panel_Paginacao, "NumEdit1");
  NumEdit1->setBounds(57, 21, 34, 23);
  NumEdit1->SetAlignment(taCenter);
  NumEdit1->SetDecimals(0);
  NumEdit1->SetShowSeparator(true);
  NumEdit1->setFont(ui::Font{"MS Sans Serif", 10, true, false, ui::colors::black});
  NumEdit1->SetValue(1);
  NumEdit1->setHint("Ir para a página ...");
  SpeedButton5 = add<TGlyphButton>(Panel_Paginacao, "SpeedButton5", Glyph::Next);
  SpeedButton5->setBounds(94, 20, 25, 25);
  SpeedButton5->setHint("Próxima página");
  SpeedButton6 = add<TGlyphButton>(Panel_Paginacao, "SpeedButton6", Glyph::Last);
  SpeedButton6->setBounds(119, 20, 25, 25);
  SpeedButton6->setHint("Última página");

  // The group "Zoom".
  Panel_Zoom = add<ui::Panel>(ToolBar1, "Panel_Zoom");
  Panel_Zoom->setBounds(0, 0, 140, 52);
  L_Zoom = add<ui::Label>(Panel_Zoom, "L_Zoom", "Zoom");
  L_Zoom->setBounds(4, 3, 132, 14);
  L_Zoom->setAlignment(ui::Alignment::Center);
  AdrockComboBox1 = add<ui::ComboBox>(Panel_Zoom, "AdrockComboBox1");
  AdrockComboBox1->setBounds(4, 21, 132, 21);
  AdrockComboBox1->setItems(std::vector<std::string>(std::begin(kZoomEntries), std::end(kZoomEntries)));
  AdrockComboBox1->setDropDownCount(9);
  AdrockComboBox1->setHint("Zoom");

  for (ui::Control* c : std::initializer_list<ui::Control*>{B_Sair, B_Imprime, SpeedButton3, SpeedButton4, NumEdit1,
                                                            SpeedButton5, SpeedButton6, AdrockComboBox1})
    c->setShowHint(true);

  Bevel_ToolBar = add<ui::Bevel>(Panel_ToolBar, "Bevel_ToolBar");
  Bevel_ToolBar->setBounds(0, 52, 784, 3);
  Bevel_ToolBar->setAlign(ui::Align::Bottom);
  Bevel_ToolBar->setShape(ui::BevelShape::BottomLine);

  Panel_Status = add<ui::Panel>(nullptr, "Panel_Status");
  Panel_Status->setBounds(0, 521, 784, 15);
  Panel_Status->setAlign(ui::Align::Bottom);
  L_Status = add<ui::Label>(Panel_Status, "L_Status", "...");
  L_Status->setBounds(4, 1, 600, 13);
  L_Status->setFont(ui::Font{"MS Sans Serif", 8, true, false, ui::colors::black});

  ppViewer1 = add<TPageViewer>(nullptr, "ppViewer1");
  ppViewer1->setAlign(ui::Align::Client);

  PopupMenu1 = addMenu<ui::PopupMenu>("PopupMenu1");
  Imprime1 = PopupMenu1->add("Imprime1", "Imprime", ui::ctrl('P'));
  PopupMenu1->addSeparator();
  IrParaPagina1 = PopupMenu1->add("IrParaPagina1", "Ir para página ...", ui::ctrl('G'));
  Zoom1 = PopupMenu1->add("Zoom1", "Zoom", ui::ctrl('Z'));
  PopupMenu1->addSeparator();
  Sair1 = PopupMenu1->add("Sair1", "Sair", ui::ShortCut{ui::vk::Escape, ui::Shift::None});
  PopupMenu1->addSeparator();
  Localizar1 = PopupMenu1->add("Localizar1", "Localizar ...", ui::ctrl('F'));
  LocalizarProxima1 = PopupMenu1->add("LocalizarProxima1", "Localizar próxima", ui::ShortCut{ui::vk::F3, ui::Shift::None});
  setPopupMenu(PopupMenu1);

  B_Sair->OnClick = [this](ui::Component& s) { B_SairClick(s); };
  B_Imprime->OnClick = [this](ui::Component& s) { B_ImprimeClick(s); };
  SpeedButton3->OnClick = [this](ui::Component&) { ppViewer1->model().firstPage(); };
  SpeedButton4->OnClick = [this](ui::Component&) { ppViewer1->model().priorPage(); };
  SpeedButton5->OnClick = [this](ui::Component&) { ppViewer1->model().nextPage(); };
  SpeedButton6->OnClick = [this](ui::Component&) { ppViewer1->model().lastPage(); };
  NumEdit1->OnEnter = [this](ui::Component& s) { NumEdit1Enter(s); };
  NumEdit1->OnExit = [this](ui::Component& s) { NumEdit1Exit(s); };
  NumEdit1->OnKeyDown = [this](ui::Component& s, ui::KeyCode& k, ui::Shift sh) { NumEdit1KeyDown(s, k, sh); };
  AdrockComboBox1->OnChange = [this](ui::Component& s) { AdrockComboBox1Change(s); };
  // A pick from the open list applies its entry even when the list showed
  // it already (the zoom may have moved since, by Ctrl+wheel).
  AdrockComboBox1->OnSelect = [this](ui::Component& s) { AdrockComboBox1Change(s); };
  Imprime1->OnClick = [this](ui::Component&) { B_Imprime->click(); };
  IrParaPagina1->OnClick = [this](ui::Component&) { NumEdit1->setFocus(); };
  Zoom1->OnClick = [this](ui::Component&) { AdrockComboBox1->setFocus(); };
  Sair1->OnClick = [this](ui::Component&) { B_Sair->click(); };
  Localizar1->OnClick = [this](ui::Component& s) { Localizar1Click(s); };
  LocalizarProxima1->OnClick = [this](ui::Component& s) { LocalizarProxima1Click(s); };
  OnShow = [this](ui::Component& s) { FormShow(s); };

  ppViewer1->model().OnPageChange = [this] { ppViewer1PageChange(); };
  ppViewer1->model().OnStatusChange = [this] { ppViewer1StatusChange(); };
  ppViewer1->model().OnZoomChange = [this] { ppViewer1ZoomChange(); };

  layoutOptions.format = userFormatSettings();  // dates without a display format: the user's short date
}

void TCF_Preview7::Execute(reporting::Report& report) {
  Attach(report);
  showModal();
}

void TCF_Preview7::Attach(reporting::Report& report) {
  FReport = &report;
  ppViewer1->model().attach([this](reporting::PageSink& sink, int first, int last, bool countPages) {
    return LayoutRange(sink, first, last, countPages);
  });
  setActiveControl(NumEdit1);
}

int TCF_Preview7::LayoutRange(reporting::PageSink& sink, int first, int last, bool countPages) {
  reporting::LayoutOptions o = layoutOptions;
  o.clock = [now = FNow] { return now; };
  return reporting::layoutRangeOf(*FReport, o)(sink, first, last, countPages);
}

void TCF_Preview7::FormShow(ui::Component&) {
  FExecuted = false;
  // Each showing starts at the page width, the zoom list's first entry
  // (the viewer would otherwise keep the last showing's zoom under it).
  ppViewer1->model().setZoomSetting(reporting::ZoomSetting::PageWidth);
  AdrockComboBox1->setItemIndex(0);
}

void TCF_Preview7::Generate() {
  FNow = layoutOptions.clock ? layoutOptions.clock() : localNow();
  ++FGenerations;
  ppViewer1->syncViewSize();
  ppViewer1->model().generate();
}

void TCF_Preview7::NumEdit1Enter(ui::Component&) {
  if (FExecuted || !FReport) return;
  // Set before generating: a failed generation is not tried again at each
  // visit of the box; the error goes to the standard error box.
  FExecuted = true;
  ui::WaitCursor wait;
  Generate();
}

void TCF_Preview7::NumEdit1Exit(ui::Component&) { GoToTypedPage(); }

void TCF_Preview7::GoToTypedPage() {
  const std::string text = shortestDecimalText(NumEdit1->Value(), moduleFormatSettings().decimalSeparator);
  const int32_t page = strToInt(text);
  ppViewer1->model().goToPage(page);
}

void TCF_Preview7::NumEdit1KeyDown(ui::Component&, ui::KeyCode& key, ui::Shift shift) {
  reporting::PageViewerModel& v = ppViewer1->model();
  ppViewer1->syncViewSize();
  const bool ctrlAlone = shift == ui::Shift::Ctrl;
  const int step = v.smallStep();
  const int bottom = v.verticalRange() - v.visibleHeight();
  switch (key) {
    case ui::vk::Return: GoToTypedPage(); break;
    case ui::vk::Prior:
      if (v.verticalPosition() != 0) {
        v.setVerticalPosition(v.verticalPosition() - 10 * step);
      } else {
        v.priorPage();
        v.setVerticalPosition(v.verticalRange() - v.visibleHeight());
      }
      break;
    case ui::vk::Next:
      if (v.verticalPosition() == std::max(0, bottom)) {
        v.nextPage();
        v.setVerticalPosition(0);
      } else {
        v.setVerticalPosition(v.verticalPosition() + 10 * step);
      }
      break;
    case ui::vk::End:
      if (ctrlAlone)
        v.lastPage();
      else
        v.setVerticalPosition(bottom);
      break;
    case ui::vk::Home:
      if (ctrlAlone)
        v.firstPage();
      else
        v.setVerticalPosition(0);
      break;
    case ui::vk::Up: v.setVerticalPosition(v.verticalPosition() - step); break;
    case ui::vk::Down: v.setVerticalPosition(v.verticalPosition() + step); break;
    case ui::vk::Left: v.setHorizontalPosition(v.horizontalPosition() - step); break;
    case ui::vk::Right: v.setHorizontalPosition(v.horizontalPosition() + step); break;
    default: break;
  }
}

void TCF_Preview7::AdrockComboBox1Change(ui::Component&) {
  reporting::PageViewerModel& v = ppViewer1->model();
  const std::string entry = AdrockComboBox1->text();
  if (entry == "Largura da Página") {
    v.setZoomSetting(reporting::ZoomSetting::PageWidth);
  } else if (entry == "Página Inteira") {
    v.setZoomSetting(reporting::ZoomSetting::WholePage);
  } else if (entry == "Tamanho Normal") {
    v.setZoomPercentage(100);
  } else if (!entry.empty() && entry.back() == '%') {
    v.setZoomPercentage(strToInt(entry.substr(0, entry.size() - 1)));
  }
  NumEdit1->setFocus();
}

namespace {

// Whether the zoom list's entry denotes the viewer's zoom in effect.
bool zoomEntryInEffect(const std::string& entry, const reporting::PageViewerModel& v) {
  using reporting::ZoomSetting;
  if (entry == "Largura da Página") return v.zoomSetting() == ZoomSetting::PageWidth;
  if (entry == "Página Inteira") return v.zoomSetting() == ZoomSetting::WholePage;
  if (v.zoomSetting() != ZoomSetting::Percentage) return false;
  if (entry == "Tamanho Normal") return v.zoomPercentage() == 100;
  return entry == std::to_string(v.zoomPercentage()) + "%";
}

}  // namespace

void TCF_Preview7::ppViewer1ZoomChange() {
  const reporting::PageViewerModel& v = ppViewer1->model();
  // "Tamanho Normal" and "100%" are the same zoom: the one shown stays.
  if (zoomEntryInEffect(AdrockComboBox1->text(), v)) return;
  // Searched from the end: a percentage shows as "N%".
  int shown = -1;  // a zoom no entry names (Ctrl+wheel between them): none
  for (int i = int(std::size(kZoomEntries)) - 1; i >= 0; --i)
    if (zoomEntryInEffect(kZoomEntries[i], v)) {
      shown = i;
      break;
    }
  AdrockComboBox1->setItemIndex(shown);
}

void TCF_Preview7::ppViewer1PageChange() { NumEdit1->SetValue(ppViewer1->model().currentPage()); }

void TCF_Preview7::ppViewer1StatusChange() { L_Status->setCaption(ppViewer1->model().statusText()); }

void TCF_Preview7::B_SairClick(ui::Component&) { close(); }

void TCF_Preview7::B_ImprimeClick(ui::Component&) {
  if (!FReport || FPrinting) return;
  FPrinting = true;
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{FPrinting};
  ReportPrintJob job{*FReport, layoutOptions, pdfOptions};
  job.workbook = workbook;
  if (!layoutOptions.clock) job.layout.clock = [now = localNow()] { return now; };
  printReport(job);
}

void TCF_Preview7::Localizar1Click(ui::Component&) {
  if (!ppViewer1->model().generated()) return;
  if (!InputSearchText(FSearchText)) return;
  ui::WaitCursor wait;
  const int hits = ppViewer1->model().find(FSearchText);
  if (hits == 0) ui::showInformation("Texto não encontrado: \"" + FSearchText + "\"");
}

void TCF_Preview7::LocalizarProxima1Click(ui::Component& sender) {
  if (ppViewer1->model().hits().empty()) {
    Localizar1Click(sender);
    return;
  }
  ppViewer1->model().findNext();
}

}  // namespace rs::framework
