// Modal showing, closing, messages, the wait cursor and message processing.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ui/application.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"
#include "ui/popup_menu.h"

namespace rs::ui {
namespace {

using namespace headless;

class ModalTest : public ::testing::Test {
 protected:
  void SetUp() override { resetScreen(); }
};

TEST_F(ModalTest, ShowModalReturnsWhatTheUserDid) {
  Form form("F");
  auto* edit = form.add<Edit>(nullptr, "edit");
  bool shownBeforeUser = false;
  form.OnShow = [&](Component&) { edit->setText("x"); };
  whenModalShows([&](Form& f) {
    shownBeforeUser = f.showing() && f.activeControl() == edit && application().modalForms().back() == &f;
    typeText(f, "y");
    f.setModalResult(mrOk);
  });
  EXPECT_EQ(form.showModal(), mrOk);
  EXPECT_TRUE(shownBeforeUser);
  EXPECT_EQ(edit->text(), "y");  // the whole text was selected on entering
  EXPECT_FALSE(form.showing());
  EXPECT_TRUE(application().modalForms().empty());
  whenModalShows([](Form& f) { closeBox(f); });
  EXPECT_EQ(form.showModal(), mrCancel);  // a form can be shown again
}

TEST_F(ModalTest, CloseQueryCanRefuseAndSeesTheResult) {
  Form form("F");
  form.add<Edit>(nullptr, "edit");
  std::vector<ModalResult> asked;
  form.OnCloseQuery = [&](Component&, bool& canClose) {
    asked.push_back(form.modalResult());
    canClose = asked.size() > 1;
  };
  whenModalShows([](Form& f) { f.setModalResult(mrOk); });
  whenModalShows([](Form& f) { f.close(); });
  EXPECT_EQ(form.showModal(), mrCancel);
  EXPECT_EQ(asked, (std::vector<ModalResult>{mrOk, mrCancel}));
}

TEST_F(ModalTest, AModalFormWithoutAScriptedUserFailsTheTest) {
  Form form("F");
  form.setCaption("Sem roteiro");
  EXPECT_THROW(form.showModal(), std::logic_error);
  EXPECT_FALSE(form.showing());
  whenModalShows([](Form&) {});
  EXPECT_THROW(form.showModal(), std::logic_error);  // the user left it open
}

TEST_F(ModalTest, AnErrorInOnShowEndsTheShowingAndReachesTheCaller) {
  Form form("F");
  form.OnShow = [](Component&) { throw std::runtime_error("sem dados"); };
  EXPECT_THROW(form.showModal(), std::runtime_error);
  EXPECT_FALSE(form.showing());
  EXPECT_TRUE(application().modalForms().empty());
}

TEST_F(ModalTest, NonModalFormsHideOnClose) {
  Form form("F");
  form.show();
  EXPECT_TRUE(form.showing());
  closeBox(form);
  EXPECT_FALSE(form.showing());
}

TEST_F(ModalTest, MessageBoxesAndTheWaitCursor) {
  showInformation("Informe uma das situações");
  showWarning("cuidado");
  {
    WaitCursor outer;
    {
      WaitCursor inner;
      EXPECT_TRUE(screen().waitCursorOn);
    }
    EXPECT_TRUE(screen().waitCursorOn);  // nested: still waiting
  }
  EXPECT_FALSE(screen().waitCursorOn);
  EXPECT_EQ(screen().waitCursorShown, 1);
  ASSERT_EQ(screen().messages.size(), 2u);
  EXPECT_EQ(screen().messages[0].kind, MessageKind::Information);
  EXPECT_EQ(screen().messages[0].text, "Informe uma das situações");
  EXPECT_EQ(screen().messages[1].kind, MessageKind::Warning);
}

TEST_F(ModalTest, InputWaitingWhileBusyArrivesWhenMessagesAreProcessed) {
  std::vector<int> order;
  whileBusy([&] { order.push_back(2); });
  order.push_back(1);
  application().processMessages();
  order.push_back(3);
  application().processMessages();  // nothing left
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(ModalTest, RightClickShowsTheFormsMenu) {
  Form form("F");
  auto* edit = form.add<Edit>(nullptr, "edit");
  auto* menu = form.addMenu<PopupMenu>("menu");
  form.setPopupMenu(menu);
  form.show();
  rightClick(*edit);
  ASSERT_EQ(screen().popupsShown.size(), 1u);
  EXPECT_EQ(screen().popupsShown[0], menu);
}

TEST_F(ModalTest, TheOwnerWindowComesAndGoesWithTheApplication) {
  application().ensureOwnerWindow();
  application().ensureOwnerWindow();
  EXPECT_TRUE(application().hasOwnerWindow());
  application().shutdown();
  EXPECT_FALSE(application().hasOwnerWindow());
}

}  // namespace
}  // namespace rs::ui
