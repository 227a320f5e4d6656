// The preview window: its controls, generation once per showing, the page
// box and the key table, the zoom list, the menu, printing from the
// preview (the print dialog scripted, since the headless backend has no
// printer), search and what the viewer paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/errors.h"
#include "base/format_settings.h"
#include "framework/preview7.h"
#include "framework/report_printer.h"
#include "reporting/numbered_pages.h"
#include "support/temp_dir.h"
#include "ui/application.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"

namespace rs::framework {
namespace {

using namespace ui::headless;
using reporting::PageViewerModel;

class Preview7Test : public ::testing::Test {
 protected:
  void SetUp() override {
    resetScreen();
    savedFormat = moduleFormatSettings();
    moduleFormatSettings().decimalSeparator = ',';
    moduleFormatSettings().thousandSeparator = '.';
    preview = ui::createForm<TCF_Preview7>();
    preview->layoutOptions.clock = [] { return TDateTime::fromDate(2025, 3, 14); };
    preview->pdfOptions.creationDate = TDateTime::fromDate(2025, 3, 14);
    preview->Attach(*doc.report);
    preview->show();
  }
  void TearDown() override {
    moduleFormatSettings() = savedFormat;
    printDialogRunner() = showSystemPrintDialog;
  }
  PageViewerModel& viewer() { return preview->ppViewer1->model(); }
  int pageBox() { return static_cast<int>(preview->NumEdit1->Value()); }

  FormatSettings savedFormat;
  reporting::test::NumberedPages doc = reporting::test::numberedPages(12);
  std::unique_ptr<TCF_Preview7> preview;
};

TEST_F(Preview7Test, OpensWithTheReportGeneratedOnceInTheFocusedPageBox) {
  TCF_Preview7& p = *preview;
  EXPECT_EQ(p.caption(), "Visualização");
  EXPECT_TRUE(p.startMaximized());
  EXPECT_EQ(p.AdrockComboBox1->items(), std::vector<std::string>(std::begin(kZoomEntries), std::end(kZoomEntries)));
  EXPECT_EQ(p.AdrockComboBox1->text(), "Largura da Página");
  EXPECT_EQ(p.activeControl(), p.NumEdit1);
  EXPECT_TRUE(p.Executed());
  EXPECT_EQ(p.generations(), 1);
  EXPECT_EQ(p.L_Status->caption(), "Página 1 de 12");
  EXPECT_EQ(pageBox(), 1);
  EXPECT_EQ(p.NumEdit1->selection(), (ui::TextSelection{0, 1})) << "the box's text is selected";
  // Leaving the page box and coming back does not generate again.
  pressKey(p, 'Z', ui::Shift::Ctrl);
  EXPECT_EQ(p.activeControl(), p.AdrockComboBox1);
  pressKey(p, 'G', ui::Shift::Ctrl);
  EXPECT_EQ(p.activeControl(), p.NumEdit1);
  EXPECT_EQ(p.generations(), 1);
  // Each showing generates once.
  pressKey(p, ui::vk::Escape);
  EXPECT_FALSE(p.showing());
  p.show();
  EXPECT_EQ(p.generations(), 2);

  struct Entry {
    ui::MenuItem* item;
    const char* caption;
    ui::ShortCut shortCut;
  };
  for (const Entry& e : {Entry{p.Imprime1, "Imprime", ui::ctrl('P')}, Entry{p.IrParaPagina1, "Ir para página ...", ui::ctrl('G')},
                         Entry{p.Zoom1, "Zoom", ui::ctrl('Z')}, Entry{p.Sair1, "Sair", {ui::vk::Escape, ui::Shift::None}}}) {
    EXPECT_EQ(e.item->caption(), e.caption);
    EXPECT_EQ(e.item->shortCut(), e.shortCut);
  }
  EXPECT_EQ(p.popupMenu(), p.PopupMenu1);
}

// With the whole page in view there is nothing to scroll: Page Down and
// Page Up go to the next and the prior page, shown from their top. The
// page fills the view's height ("Página Inteira") or stays well inside it
// (25%, where the bottom of the scroll range lies above the top).
TEST_F(Preview7Test, PageUpAndPageDownTurnThePageWhenItFitsTheView) {
  for (int zoomEntry : {1, 4}) {
    SCOPED_TRACE(kZoomEntries[zoomEntry]);
    pick(*preview->AdrockComboBox1, zoomEntry);
    ASSERT_LE(viewer().verticalRange(), viewer().visibleHeight());
    viewer().goToPage(3);
    const struct {
      ui::KeyCode key;
      int page;
    } steps[] = {{ui::vk::Next, 4}, {ui::vk::Next, 5}, {ui::vk::Prior, 4}, {ui::vk::Prior, 3}};
    for (const auto& s : steps) {
      pressKey(*preview, s.key);
      EXPECT_EQ(viewer().currentPage(), s.page);
      EXPECT_EQ(viewer().verticalPosition(), 0);
      EXPECT_EQ(pageBox(), s.page);
    }
  }
  EXPECT_LT(viewer().verticalRange(), viewer().visibleHeight()) << "at 25% the page is shorter than the view";
}

// A report that fails to generate says so once, when the page box first
// takes the focus; coming back to the box does not try again.
TEST_F(Preview7Test, AGenerationErrorIsShownOnceOnTheFirstFocus) {
  preview.reset();
  resetScreen();
  reporting::Sum broken;
  broken.field = "NOME";
  broken.resetGroup = "no such group";
  broken.box = {0, 0, 40, 0};
  doc.report->pageFooter.add(broken);
  preview = ui::createForm<TCF_Preview7>();
  preview->Attach(*doc.report);
  // The first focus comes through the window's messages, whose errors go
  // to the error box.
  ui::application().guarded([&] { preview->show(); });
  ASSERT_EQ(screen().messages.size(), 1u);
  EXPECT_EQ(screen().messages[0].kind, ui::MessageKind::Error);
  EXPECT_NE(screen().messages[0].text.find("no such group"), std::string::npos) << screen().messages[0].text;
  EXPECT_EQ(preview->activeControl(), preview->NumEdit1);
  pressKey(*preview, 'Z', ui::Shift::Ctrl);
  pressKey(*preview, 'G', ui::Shift::Ctrl);
  EXPECT_EQ(preview->activeControl(), preview->NumEdit1);
  EXPECT_EQ(screen().messages.size(), 1u);
  EXPECT_EQ(preview->generations(), 1);
  EXPECT_FALSE(viewer().generated());
}

TEST_F(Preview7Test, EscClosesTheWindowFromTheZoomList) {
  pressKey(*preview, 'Z', ui::Shift::Ctrl);
  ASSERT_EQ(preview->activeControl(), preview->AdrockComboBox1);
  pressKey(*preview, ui::vk::Escape);
  EXPECT_FALSE(preview->showing());
}

// One row of the key table: where the view is, the key, where it goes.
enum : int { kTop = 0, kBottom = -1 };
struct KeyCase {
  const char* name;
  int page, position;  // position: pixels, or kTop / kBottom
  ui::KeyCode key;
  ui::Shift shift;
  int expectedPage, expectedPosition;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class PreviewKeys : public Preview7Test, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PreviewKeys, MoveTheViewAndThePageBoxFollows) {
  const KeyCase& c = GetParam();
  // At 150% a page is taller than the view, so it scrolls.
  pick(*preview->AdrockComboBox1, 8);
  ASSERT_EQ(preview->activeControl(), preview->NumEdit1);
  viewer().goToPage(c.page);
  const int bottom = viewer().verticalRange() - viewer().visibleHeight();
  ASSERT_GT(bottom, 400);
  viewer().setVerticalPosition(c.position == kBottom ? bottom : c.position);
  pressKey(*preview, c.key, c.shift);
  EXPECT_EQ(viewer().currentPage(), c.expectedPage);
  EXPECT_EQ(viewer().verticalPosition(), c.expectedPosition == kBottom ? bottom : c.expectedPosition);
  EXPECT_EQ(pageBox(), c.expectedPage);
  EXPECT_EQ(preview->activeControl(), preview->NumEdit1);
}

constexpr int kStep = PageViewerModel::kSmallStep;
INSTANTIATE_TEST_SUITE_P(
    KeyTable, PreviewKeys,
    ::testing::Values(
        KeyCase{"PageUpInsideThePage", 3, 400, ui::vk::Prior, ui::Shift::None, 3, 400 - 10 * kStep},
        KeyCase{"PageUpNearTheTopStopsAtTheTop", 3, 50, ui::vk::Prior, ui::Shift::None, 3, kTop},
        KeyCase{"PageUpAtTheTopShowsTheBottomOfThePriorPage", 3, kTop, ui::vk::Prior, ui::Shift::None, 2, kBottom},
        KeyCase{"PageUpAtTheTopOfTheFirstPageShowsItsBottom", 1, kTop, ui::vk::Prior, ui::Shift::None, 1, kBottom},
        KeyCase{"PageDownInsideThePage", 3, kTop, ui::vk::Next, ui::Shift::None, 3, 10 * kStep},
        KeyCase{"PageDownAtTheBottomShowsTheTopOfTheNextPage", 3, kBottom, ui::vk::Next, ui::Shift::None, 4, kTop},
        KeyCase{"PageDownAtTheBottomOfTheLastPageShowsItsTop", 12, kBottom, ui::vk::Next, ui::Shift::None, 12, kTop},
        KeyCase{"CtrlEndGoesToTheLastPage", 3, 200, ui::vk::End, ui::Shift::Ctrl, 12, kTop},
        KeyCase{"EndGoesToTheBottom", 3, 200, ui::vk::End, ui::Shift::None, 3, kBottom},
        KeyCase{"CtrlShiftEndOnlyScrolls", 3, 200, ui::vk::End, ui::Shift::Ctrl | ui::Shift::Shift, 3, kBottom},
        KeyCase{"CtrlHomeGoesToTheFirstPage", 5, 200, ui::vk::Home, ui::Shift::Ctrl, 1, kTop},
        KeyCase{"CtrlShiftHomeOnlyScrollsToTheTop", 5, 200, ui::vk::Home, ui::Shift::Ctrl | ui::Shift::Shift, 5, kTop},
        KeyCase{"CtrlAltHomeOnlyScrollsToTheTop", 5, 200, ui::vk::Home, ui::Shift::Ctrl | ui::Shift::Alt, 5, kTop},
        KeyCase{"HomeGoesToTheTop", 5, 200, ui::vk::Home, ui::Shift::None, 5, kTop},
        KeyCase{"UpOneStep", 5, 200, ui::vk::Up, ui::Shift::None, 5, 200 - kStep},
        KeyCase{"DownOneStep", 5, 200, ui::vk::Down, ui::Shift::None, 5, 200 + kStep},
        KeyCase{"UpAtTheTopStays", 5, kTop, ui::vk::Up, ui::Shift::None, 5, kTop}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Preview7Test, LeftAndRightScrollSideways) {
  pick(*preview->AdrockComboBox1, 8);
  pressKey(*preview, ui::vk::Right);
  pressKey(*preview, ui::vk::Right);
  EXPECT_EQ(viewer().horizontalPosition(), 2 * kStep);
  pressKey(*preview, ui::vk::Left);
  EXPECT_EQ(viewer().horizontalPosition(), kStep);
}

TEST_F(Preview7Test, TheWheelOverThePageScrollsAndWithCtrlZoomsButNotOverTheToolbar) {
  pick(*preview->AdrockComboBox1, 2);  // "Tamanho Normal": the page is taller than the view
  ASSERT_EQ(viewer().verticalPosition(), 0);
  turnWheel(*preview->ppViewer1, -2);  // two notches towards the user: down
  EXPECT_EQ(viewer().verticalPosition(), 2 * 3 * kStep);
  turnWheel(*preview->ppViewer1, 1);
  EXPECT_EQ(viewer().verticalPosition(), 3 * kStep);

  turnWheel(*preview->NumEdit1, -1);  // over the page box the view stays
  EXPECT_EQ(viewer().verticalPosition(), 3 * kStep);

  turnWheel(*preview->ppViewer1, 1, ui::Shift::Ctrl);
  EXPECT_GT(viewer().zoomPercentage(), 100);
  turnWheel(*preview->ppViewer1, -2, ui::Shift::Ctrl);
  EXPECT_LT(viewer().zoomPercentage(), 100);
  EXPECT_EQ(pageBox(), 1);
}

// After a Ctrl+wheel zoom the list shows the zoom in effect (no entry when
// none names it), and picking an entry applies it, the entry shown before
// the wheel and the one shown now too, and returns to the page box.
TEST_F(Preview7Test, TheZoomListFollowsTheWheelAndAnyPickApplies) {
  auto* list = preview->AdrockComboBox1;
  pick(*list, 8);  // 150%
  turnWheel(*preview->ppViewer1, -1, ui::Shift::Ctrl);
  EXPECT_EQ(viewer().zoomPercentage(), 125);
  EXPECT_EQ(list->itemIndex(), -1) << "no entry names 125%";
  pressKey(*preview, 'Z', ui::Shift::Ctrl);
  pick(*list, 8);  // the entry chosen before the wheel
  EXPECT_EQ(viewer().zoomPercentage(), 150);
  EXPECT_EQ(list->text(), "150%");
  EXPECT_EQ(preview->activeControl(), preview->NumEdit1);

  turnWheel(*preview->ppViewer1, -2, ui::Shift::Ctrl);
  EXPECT_EQ(viewer().zoomPercentage(), 100);
  EXPECT_EQ(list->text(), "100%");
  pressKey(*preview, 'Z', ui::Shift::Ctrl);
  pick(*list, 7);  // the entry shown: still a pick
  EXPECT_EQ(viewer().zoomPercentage(), 100);
  EXPECT_EQ(preview->activeControl(), preview->NumEdit1);

  pick(*list, 2);  // "Tamanho Normal" is 100% too and stays shown
  turnWheel(*preview->ppViewer1, 1, ui::Shift::Ctrl);
  turnWheel(*preview->ppViewer1, -1, ui::Shift::Ctrl);
  EXPECT_EQ(list->text(), "100%");
  pick(*list, 0);
  EXPECT_EQ(viewer().zoomSetting(), reporting::ZoomSetting::PageWidth);
  EXPECT_EQ(list->text(), "Largura da Página");

  // A new showing starts at the page width, and the list says so.
  pick(*list, 8);
  pressKey(*preview, ui::vk::Escape);
  preview->show();
  EXPECT_EQ(list->text(), "Largura da Página");
  EXPECT_EQ(viewer().zoomSetting(), reporting::ZoomSetting::PageWidth);
}

TEST_F(Preview7Test, ThePageBoxFollowsEveryKindOfNavigation) {
  TCF_Preview7& p = *preview;
  click(*p.SpeedButton5);
  EXPECT_EQ(pageBox(), 2);
  click(*p.SpeedButton6);
  EXPECT_EQ(pageBox(), 12);
  click(*p.SpeedButton4);
  EXPECT_EQ(pageBox(), 11);
  click(*p.SpeedButton3);
  EXPECT_EQ(pageBox(), 1);
  // A typed page and Enter: the viewer goes there, the focus stays.
  pressKey(p, 'G', ui::Shift::Ctrl);
  typeText(p, "7");
  pressKey(p, ui::vk::Return);
  EXPECT_EQ(viewer().currentPage(), 7);
  EXPECT_EQ(p.activeControl(), p.NumEdit1);
  EXPECT_EQ(p.L_Status->caption(), "Página 7 de 12");
  // Leaving the box goes to the typed page too.
  pressKey(p, 'G', ui::Shift::Ctrl);
  typeText(p, "9");
  pressKey(p, 'Z', ui::Shift::Ctrl);
  EXPECT_EQ(viewer().currentPage(), 9);
  EXPECT_EQ(pageBox(), 9);
  // Beyond the last page the viewer shows the last one, and says so.
  pressKey(p, 'G', ui::Shift::Ctrl);
  typeText(p, "500");
  pressKey(p, ui::vk::Return);
  EXPECT_EQ(viewer().currentPage(), 12);
  EXPECT_EQ(pageBox(), 12);
  EXPECT_TRUE(screen().messages.empty());
}

TEST_F(Preview7Test, APastedFractionIsNotAValidPageAndTheViewerStays) {
  TCF_Preview7& p = *preview;
  viewer().goToPage(4);
  setClipboard("2,5");
  pressKey(p, 'V', ui::Shift::Ctrl);  // the box's text is all selected: the paste replaces it
  ASSERT_EQ(p.NumEdit1->text(), "2,5");
  pressKey(p, ui::vk::Return);
  ASSERT_EQ(screen().messages.size(), 1u);
  EXPECT_EQ(screen().messages[0].kind, ui::MessageKind::Error);
  EXPECT_EQ(screen().messages[0].text, "'2,5' is not a valid integer value");
  EXPECT_EQ(viewer().currentPage(), 4);
  EXPECT_TRUE(p.showing());
}

TEST_F(Preview7Test, EachZoomEntrySetsItsZoomAndReturnsToThePageBox) {
  struct Expected {
    reporting::ZoomSetting setting;
    int percent;  // for percentages
  };
  using Z = reporting::ZoomSetting;
  const Expected expected[] = {{Z::PageWidth, 0}, {Z::WholePage, 0}, {Z::Percentage, 100}, {Z::Percentage, 10},
                               {Z::Percentage, 25}, {Z::Percentage, 50}, {Z::Percentage, 75}, {Z::Percentage, 100},
                               {Z::Percentage, 150}};
  std::vector<double> scales(9);
  // The list opens on its first entry: it is chosen last, after the others.
  for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 0}) {
    pressKey(*preview, 'Z', ui::Shift::Ctrl);
    pick(*preview->AdrockComboBox1, i);
    EXPECT_EQ(viewer().zoomSetting(), expected[i].setting) << kZoomEntries[i];
    if (expected[i].setting == Z::Percentage) {
      EXPECT_EQ(viewer().zoomPercentage(), expected[i].percent);
    }
    EXPECT_EQ(preview->activeControl(), preview->NumEdit1) << kZoomEntries[i];
    scales[static_cast<size_t>(i)] = viewer().scale();
  }
  EXPECT_DOUBLE_EQ(scales[2], scales[7]) << "\"Tamanho Normal\" and \"100%\" are the same zoom";
  EXPECT_DOUBLE_EQ(scales[2], 96 / 25.4);
  EXPECT_EQ(preview->generations(), 1);
}

std::string readFile(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(Preview7Test, PrintingToAFileWritesTheReportAndLeavesTheViewAsItWas) {
  rs::test::TempDir dir;
  const std::string path = dir.file("relatorio.pdf");
  int dialogs = 0;
  printDialogRunner() = [&](int pageCount, reporting::PrintSettings& s, std::unique_ptr<reporting::PrinterDevice>&) {
    ++dialogs;
    EXPECT_EQ(pageCount, 12);
    s.toFile = true;
    s.fileFormat = "PDF";
    s.filePath = path;
    return true;
  };
  viewer().goToPage(6);
  pressKey(*preview, 'P', ui::Shift::Ctrl);
  EXPECT_EQ(dialogs, 1);
  reporting::LayoutOptions layout = preview->layoutOptions;
  const auto expected = reporting::renderPdf(*doc.report, layout, preview->pdfOptions);
  EXPECT_EQ(readFile(path), std::string(expected.begin(), expected.end()));
  EXPECT_EQ(viewer().currentPage(), 6);
  EXPECT_TRUE(screen().messages.empty());
}

// A printer that fails on its second page.
class FailingPrinter : public reporting::PrinterDevice {
 public:
  explicit FailingPrinter(std::vector<std::string>& log) : log_(log) {}
  void startDoc(const std::string& name) override { log_.push_back("start " + name); }
  void printPage(const reporting::LaidOutPage& page) override {
    if (page.page.number == 2) throw Error("The printer failed (EndPage, system error 1804)");
    log_.push_back("page " + std::to_string(page.page.number));
  }
  void endDoc() override { log_.push_back("end"); }
  void abortDoc() noexcept override { log_.push_back("abort"); }

 private:
  std::vector<std::string>& log_;
};

TEST_F(Preview7Test, APrinterErrorIsShownAndTheWindowStaysUsable) {
  std::vector<std::string> spool;
  printDialogRunner() = [&](int, reporting::PrintSettings&, std::unique_ptr<reporting::PrinterDevice>& device) {
    device = std::make_unique<FailingPrinter>(spool);
    return true;
  };
  click(*preview->B_Imprime);
  EXPECT_EQ(spool, (std::vector<std::string>{"start Report", "page 1", "abort"}));
  ASSERT_EQ(screen().messages.size(), 1u);
  EXPECT_EQ(screen().messages[0].kind, ui::MessageKind::Error);
  EXPECT_EQ(screen().messages[0].text, "The printer failed (EndPage, system error 1804)");
  EXPECT_TRUE(preview->showing());
  // The next print runs again; a cancelled dialog prints nothing.
  printDialogRunner() = [&](int, reporting::PrintSettings&, std::unique_ptr<reporting::PrinterDevice>&) {
    spool.push_back("dialog cancelled");
    return false;
  };
  pressKey(*preview, 'P', ui::Shift::Ctrl);
  EXPECT_EQ(spool.back(), "dialog cancelled");
  click(*preview->SpeedButton5);
  EXPECT_EQ(pageBox(), 2);
}

TEST_F(Preview7Test, WithoutAPrinterTheErrorBoxSaysSo) {
  click(*preview->B_Imprime);
  ASSERT_EQ(screen().messages.size(), 1u);
  EXPECT_EQ(screen().messages[0].text, "No printer is installed");
}

TEST_F(Preview7Test, CtrlFFindsATextAndF3GoesToTheNextHit) {
  whenModalShows([](ui::Form& f) {
    typeText(f, "marca");
    pressKey(f, ui::vk::Return);
  });
  pressKey(*preview, 'F', ui::Shift::Ctrl);
  EXPECT_EQ(viewer().hits().size(), 2u);
  EXPECT_EQ(viewer().currentPage(), 5);
  EXPECT_EQ(pageBox(), 5);
  pressKey(*preview, ui::vk::F3);
  EXPECT_EQ(viewer().currentPage(), 10);
  pressKey(*preview, ui::vk::F3);
  EXPECT_EQ(viewer().currentPage(), 5);
  // The hit is marked under the text.
  RecordingCanvas canvas = paint(*preview->ppViewer1);
  bool marked = false;
  for (const DrawOp& op : canvas.ops()) marked |= op.kind == DrawOp::Kind::Fill && op.color == ui::Color::rgb(255, 230, 0);
  EXPECT_TRUE(marked);
  // A text that is nowhere says so.
  whenModalShows([](ui::Form& f) {
    pressKey(f, 'A', ui::Shift::Ctrl);
    typeText(f, "zzz");
    pressKey(f, ui::vk::Return);
  });
  pressKey(*preview, 'F', ui::Shift::Ctrl);
  ASSERT_EQ(screen().messages.size(), 1u);
  EXPECT_EQ(screen().messages[0].kind, ui::MessageKind::Information);
}

TEST_F(Preview7Test, TheViewerPaintsThePageOnTheShadowColourWithItsTextsInPlace) {
  TPageViewer& v = *preview->ppViewer1;
  RecordingCanvas canvas = paint(v);
  ASSERT_FALSE(canvas.ops().empty());
  EXPECT_EQ(canvas.ops()[0].kind, DrawOp::Kind::Fill);
  EXPECT_EQ(canvas.ops()[0].color, ui::colors::btnShadow);
  EXPECT_EQ(canvas.ops()[0].rect, ui::Rect::xywh(0, 0, v.width(), v.height()));
  const reporting::PixelRect page = viewer().pageRect();
  EXPECT_EQ(page.left, PageViewerModel::kGap) << "page width: 30 pixels each side";
  EXPECT_EQ(page.right, v.width() - PageViewerModel::kGap);
  bool sheet = false;
  for (const DrawOp& op : canvas.ops())
    sheet |= op.kind == DrawOp::Kind::Fill && op.color == ui::colors::window &&
             op.rect == ui::Rect{page.left, page.top, page.right, page.bottom};
  EXPECT_TRUE(sheet);
  // "Linha 1" starts at the left margin, 12.7 mm into the page.
  const auto texts = canvas.texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0]->text, "Linha 1");
  EXPECT_EQ(texts[0]->at.x, page.left + static_cast<int>(std::lround(12.7 * viewer().scale())));
}

// ---- the preview on a screen above 100%

// The preview shown on a screen of the parameter's resolution. Device pixels
// are what the user sees: at 144 dpi a 96-dpi pixel is one and a half.
class PreviewAtDpiTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    resetScreen();
    screen().dpi = GetParam();
    preview = ui::createForm<TCF_Preview7>();
    preview->Attach(*doc.report);
    preview->show();
  }
  PageViewerModel& viewer() { return preview->ppViewer1->model(); }
  // Chooses a zoom entry as the user does and repaints the viewer; returns
  // the page's rectangle and the view's, in device pixels.
  std::pair<reporting::PixelRect, ui::Rect> zoomTo(const std::string& entry) {
    const auto& items = preview->AdrockComboBox1->items();
    const auto at = std::find(items.begin(), items.end(), entry);
    EXPECT_NE(at, items.end()) << entry;
    pick(*preview->AdrockComboBox1, static_cast<int>(at - items.begin()));
    const RecordingCanvas canvas = paint(*preview->ppViewer1);
    return {viewer().pageRect(), canvas.clientRect()};
  }
  // An A4 page's real width on a screen of `dpi` dots per inch.
  static int a4Width(int dpi) { return static_cast<int>(std::lround(210 / 25.4 * dpi)); }

  reporting::test::NumberedPages doc = reporting::test::numberedPages(3);
  std::unique_ptr<TCF_Preview7> preview;
};

// "Largura da Página" fills the view's width less the gap each side; "100%"
// and "Tamanho Normal" show the page at its real size for the screen; the
// gap and the scroll step grow with the resolution.
TEST_P(PreviewAtDpiTest, PageWidthFillsTheViewAndOneHundredPercentIsTheRealSize) {
  const int dpi = GetParam();
  const int gap = static_cast<int>(std::lround(30.0 * dpi / 96));
  EXPECT_EQ(viewer().gap(), gap);
  EXPECT_EQ(viewer().smallStep(), static_cast<int>(std::lround(16.0 * dpi / 96)));

  auto [page, view] = zoomTo("Largura da Página");
  EXPECT_EQ(view.width(), preview->dpiScale().toDevice(preview->ppViewer1->width()));
  EXPECT_EQ(page.left, gap);
  EXPECT_NEAR(page.right, view.right - gap, 1);

  for (const char* entry : {"100%", "Tamanho Normal"}) {
    SCOPED_TRACE(entry);
    std::tie(page, view) = zoomTo(entry);
    EXPECT_NEAR(page.width(), a4Width(dpi), 1);
    EXPECT_EQ(viewer().effectivePercent(), 100);
  }
  std::tie(page, view) = zoomTo("50%");
  EXPECT_NEAR(page.width(), a4Width(dpi) / 2, 1);
}

// The window moved to a screen of another resolution (WM_DPICHANGED): the
// page keeps filling the width, and 100% becomes the new screen's real size.
TEST_P(PreviewAtDpiTest, MovedToAnotherResolutionThePageFollows) {
  const int to = GetParam() == 96 ? 192 : 96;
  auto [page, view] = zoomTo("Largura da Página");
  moveToDpi(*preview, to);
  std::tie(page, view) = zoomTo("Largura da Página");
  EXPECT_EQ(view.width(), preview->dpiScale().toDevice(preview->ppViewer1->width()));
  EXPECT_EQ(page.left, viewer().gap());
  EXPECT_NEAR(page.right, view.right - viewer().gap(), 1);
  std::tie(page, view) = zoomTo("100%");
  EXPECT_NEAR(page.width(), a4Width(to), 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, PreviewAtDpiTest, ::testing::Values(96, 120, 144, 192),
                         [](const ::testing::TestParamInfo<int>& p) { return std::to_string(p.param) + "dpi"; });

}  // namespace
}  // namespace rs::framework
