// The report parameter window base: its buttons, the command guard and the
// menu shortcuts.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/errors.h"
#include "framework/print_form7.h"
#include "reporting/document.h"
#include "ui/application.h"
#include "ui/edit.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"

namespace rs::framework {
namespace {

using namespace ui::headless;

// A concrete report window: an edit whose exit is logged, a memo, and one
// handler behind both report commands, as the real report window has.
class ReportWindow : public TCF_Print_Form7 {
 public:
  explicit ReportWindow(bool withHandler = true) {
    edtValor = add<ui::Edit>(nullptr, "edtValor");
    edtValor->setBounds(8, 48, 100, 21);
    edtValor->OnExit = [this](ui::Component& s) { log.push_back("exit " + s.name()); };
    edtObs = add<ui::Memo>(nullptr, "edtObs");
    if (withHandler) {
      B_Visualiza->OnClick = [this](ui::Component& s) { Run(s); };
      B_Imprime->OnClick = [this](ui::Component& s) { Run(s); };
    }
  }
  void Run(ui::Component& sender) {
    if (&sender == B_Visualiza)
      B_VisualizaClick(sender);
    else
      B_ImprimeClick(sender);
    log.push_back("run " + sender.name() + (botaoClicado() ? " guarded" : ""));
    if (during) during();
  }
  ui::Edit* edtValor;
  ui::Memo* edtObs;
  std::vector<std::string> log;
  std::function<void()> during;
};

class PrintForm7Test : public ::testing::Test {
 protected:
  void SetUp() override { resetScreen(); }
};

TEST_F(PrintForm7Test, ToolbarHoldsTheThreeCommandsAfterTheSeparators) {
  ReportWindow w;
  EXPECT_EQ(w.caption(), "Relatorio");
  EXPECT_EQ(w.clientWidth(), 481);
  EXPECT_EQ(w.clientHeight(), 199);
  EXPECT_FALSE(w.borderIcons().minimize);
  EXPECT_FALSE(w.borderIcons().maximize);
  struct Expected {
    ui::FlatButton* button;
    const char* caption;
    const char* hint;
    int left;
  };
  for (const auto& e : {Expected{w.B_Visualiza, "&Visualiza", "Exibir o relatório em vídeo", 5},
                        Expected{w.B_Imprime, "&Imprime", "Imprimir o relatório", 70},
                        Expected{w.B_Sair, "&Sair", "Fechar a janela", 143}}) {
    EXPECT_EQ(e.button->caption(), e.caption);
    EXPECT_EQ(e.button->hint(), e.hint);
    EXPECT_TRUE(e.button->showHint());
    EXPECT_EQ(e.button->bounds(), ui::Rect::xywh(e.left, 2, 65, 26)) << e.caption;
    EXPECT_TRUE(e.button->font().bold);
    EXPECT_EQ(e.button->font().color, ui::colors::navy);
    EXPECT_FALSE(e.button->focusable());
  }
  EXPECT_EQ(w.Template_Separator2->bounds(), ui::Rect::xywh(135, 0, 8, 30));
}

TEST_F(PrintForm7Test, TheEditedControlsExitRunsBeforeTheHandler) {
  ReportWindow w;
  w.show();
  typeText(w, "42");
  pressAlt(w, 'v');
  pressAlt(w, 'i');
  EXPECT_EQ(w.log, (std::vector<std::string>{"exit edtValor", "run B_Visualiza guarded", "run B_Imprime guarded"}));
  EXPECT_EQ(w.activeControl(), nullptr);
  EXPECT_FALSE(w.botaoClicado());
}

TEST_F(PrintForm7Test, APressWhileAHandlerRunsIsDroppedSilently) {
  ReportWindow w;
  w.show();
  int presses = 0;
  w.during = [&] {
    if (++presses > 1) return;
    // The handler lets messages through, as a progress display does, and
    // the user presses again meanwhile - by key, by mouse and by menu.
    whileBusy([&] { pressAlt(w, 'v'); });
    whileBusy([&] { click(*w.B_Imprime); });
    whileBusy([&] { pressKey(w, 'I', ui::Shift::Ctrl); });
    ui::application().processMessages();
    w.log.push_back("still running");
  };
  pressAlt(w, 'v');
  EXPECT_EQ(w.log, (std::vector<std::string>{"exit edtValor", "run B_Visualiza guarded", "still running"}));
  EXPECT_TRUE(screen().messages.empty());
  pressAlt(w, 'v');  // once it ended, the next press runs
  EXPECT_EQ(w.log.back(), "run B_Visualiza guarded");
}

TEST_F(PrintForm7Test, AFailingHandlerShowsTheErrorAndTheNextPressRuns) {
  ReportWindow w;
  w.show();
  int runs = 0;
  w.during = [&] {
    if (++runs == 1) throw std::runtime_error("ORA-00942: table or view does not exist");
  };
  pressAlt(w, 'v');
  ASSERT_EQ(screen().messages.size(), 1u);
  EXPECT_EQ(screen().messages[0].kind, ui::MessageKind::Error);
  EXPECT_EQ(screen().messages[0].text, "ORA-00942: table or view does not exist");
  EXPECT_FALSE(w.botaoClicado());
  EXPECT_TRUE(w.showing());
  click(*w.B_Visualiza);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(screen().messages.size(), 1u);
}

TEST_F(PrintForm7Test, WithoutAConcreteHandlerTheCommandsOnlyTakeTheFocus) {
  ReportWindow w(false);
  w.show();
  pressAlt(w, 'v');
  EXPECT_EQ(w.activeControl(), nullptr);
  EXPECT_EQ(w.log, (std::vector<std::string>{"exit edtValor"}));
  pressAlt(w, 'i');
  EXPECT_EQ(w.log.size(), 1u);
  EXPECT_TRUE(w.showing());
}

TEST_F(PrintForm7Test, SairIsNotGuardedAndClosesTheWindow) {
  ReportWindow w;
  w.during = [&] { whileBusy([&] { pressAlt(w, 's'); }), ui::application().processMessages(); };
  whenModalShows([&](ui::Form& f) { pressAlt(f, 'v'); });
  EXPECT_EQ(w.showModal(), ui::mrCancel);  // closed by Sair while the handler ran
  EXPECT_EQ(w.log.back(), "run B_Visualiza guarded");
}

TEST_F(PrintForm7Test, MenuShortcutsPressTheButtonsFromAnyControl) {
  ReportWindow w;
  w.setActiveControl(w.edtObs);
  whenModalShows([&](ui::Form& f) {
    typeText(f, "x");
    pressKey(f, 'I', ui::Shift::Ctrl);
    pressKey(f, 'P', ui::Shift::Ctrl);
    pressKey(f, ui::vk::F4, ui::Shift::Ctrl);
  });
  EXPECT_EQ(w.showModal(), ui::mrCancel);
  EXPECT_EQ(w.log, (std::vector<std::string>{"run B_Visualiza guarded", "run B_Imprime guarded"}));
  EXPECT_EQ(w.edtObs->text(), "x");  // Ctrl+I typed no tab
  EXPECT_EQ(w.PopupMenu1->items().size(), 4u);
  EXPECT_TRUE(w.PopupMenu1->items()[2]->isSeparator());
  EXPECT_EQ(w.popupMenu(), w.PopupMenu1);
}

TEST_F(PrintForm7Test, PreviewShowsTheReportInThePreviewWindowAndFailsWithoutOne) {
  ReportWindow w;
  reporting::Report report;
  const reporting::Report* shown = nullptr;
  previewWindowRunner() = [&](reporting::Report& r) { shown = &r; };
  w.Preview(*w.B_Visualiza, report);
  EXPECT_EQ(shown, &report);
  previewWindowRunner() = nullptr;
  EXPECT_THROW(w.Preview(*w.B_Visualiza, report), rs::Error);
}

}  // namespace
}  // namespace rs::framework
