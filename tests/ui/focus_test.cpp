// Focus and tab order of the widget layer, on the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/check_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"
#include "ui/panel.h"
#include "ui/toolbar.h"

namespace rs::ui {
namespace {

using headless::click;
using headless::pressKey;

// A form with edits a, b (in a panel), c, d; every enter and exit is logged.
class FocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::resetScreen();
    a = form.add<Edit>(nullptr, "a");
    panel = form.add<Panel>(nullptr, "panel");
    b = form.add<Edit>(panel, "b");
    c = form.add<Edit>(panel, "c");
    d = form.add<Edit>(nullptr, "d");
    for (Edit* e : {a, b, c, d}) {
      e->OnEnter = [this](Component& s) { log.push_back("enter " + s.name()); };
      e->OnExit = [this](Component& s) { log.push_back("exit " + s.name()); };
    }
  }
  std::vector<std::string> names(const std::vector<Control*>& cs) {
    std::vector<std::string> out;
    for (auto* x : cs) out.push_back(x->name());
    return out;
  }

  Form form{"F"};
  Edit *a, *b, *c, *d;
  Panel* panel;
  std::vector<std::string> log;
};

TEST_F(FocusTest, TabOrderVisitsContainersDepthFirstAndFollowsTabOrder) {
  EXPECT_EQ(names(form.tabOrderList()), (std::vector<std::string>{"a", "b", "c", "d"}));
  d->setTabOrder(0);  // d moves before a; the panel's children keep their place
  c->setTabOrder(0);
  EXPECT_EQ(names(form.tabOrderList()), (std::vector<std::string>{"d", "a", "c", "b"}));
}

TEST_F(FocusTest, ShowingFocusesTheFirstControlAndRunsItsEnterHandling) {
  form.show();
  EXPECT_EQ(form.activeControl(), a);
  EXPECT_EQ(log, (std::vector<std::string>{"enter a"}));
}

TEST_F(FocusTest, ActiveControlSetBeforeShowingIsWhereTheFocusGoes) {
  form.setActiveControl(c);
  form.show();
  EXPECT_EQ(form.activeControl(), c);
  EXPECT_EQ(log, (std::vector<std::string>{"enter c"}));
}

TEST_F(FocusTest, SelectNextWrapsBothWaysAndSkipsWhatCannotTakeTheFocus) {
  form.show();
  c->setEnabled(false);
  b->setTabStop(false);
  EXPECT_EQ(form.selectNext(a), d);
  EXPECT_EQ(form.selectNext(d), a);  // wraps from the last to the first
  EXPECT_EQ(form.selectNext(a, false), d);  // and backwards
  panel->setVisible(false);
  d->setVisible(false);  // d had the focus: it leaves for the form itself
  EXPECT_EQ(form.activeControl(), nullptr);
  a->setFocus();
  EXPECT_EQ(form.selectNext(a), nullptr);  // nothing else can take it
  EXPECT_EQ(form.activeControl(), a);
}

TEST_F(FocusTest, MovingTheFocusRunsTheOldExitBeforeTheNewEnter) {
  form.show();
  log.clear();
  pressKey(form, vk::Tab);
  pressKey(form, vk::Tab, Shift::Shift);
  EXPECT_EQ(log, (std::vector<std::string>{"exit a", "enter b", "exit b", "enter a"}));
}

TEST_F(FocusTest, ClearingActiveControlRunsTheExitHandlingAtOnce) {
  form.show();
  log.clear();
  form.setActiveControl(nullptr);
  log.push_back("after");
  EXPECT_EQ(log, (std::vector<std::string>{"exit a", "after"}));
  EXPECT_EQ(form.activeControl(), nullptr);
}

// A box that refuses to give up the focus while it holds "bad".
class StubbornEdit : public Edit {
 public:
  using Edit::Edit;
  bool doExit() override {
    if (text() == "bad") return false;
    return Edit::doExit();
  }
};

TEST_F(FocusTest, AControlThatRefusesToLeaveKeepsTheFocusWithoutEvents) {
  auto* s = form.add<StubbornEdit>(nullptr, "s");
  s->OnExit = [this](Component&) { log.push_back("exit s"); };
  form.setActiveControl(s);
  form.show();
  s->setText("bad");
  log.clear();
  click(*a);
  pressKey(form, vk::Tab);
  form.setActiveControl(nullptr);
  EXPECT_EQ(form.activeControl(), s);
  EXPECT_TRUE(s->peer()->hasFocus());
  EXPECT_TRUE(log.empty()) << log.front();
  s->setText("good");
  click(*a);
  EXPECT_EQ(log, (std::vector<std::string>{"exit s", "enter a"}));
}

TEST_F(FocusTest, AnExitHandlerThatMovesTheFocusDecidesWhereItGoes) {
  form.show();
  a->OnExit = [this](Component&) {
    log.push_back("exit a");
    d->setFocus();
  };
  log.clear();
  click(*b);
  EXPECT_EQ(form.activeControl(), d);
  EXPECT_EQ(log, (std::vector<std::string>{"exit a", "enter d"}));
}

TEST_F(FocusTest, FlatButtonsNeverTakeTheFocus) {
  auto* bar = form.add<ToolBar>(nullptr, "bar");
  auto* button = form.add<FlatButton>(bar, "button", "&Go");
  int clicks = 0;
  button->OnClick = [&](Component&) { ++clicks; };
  form.show();
  click(*button);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form.activeControl(), a);
  EXPECT_EQ(names(form.tabOrderList(false)), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(FocusTest, FocusingAHiddenControlFails) {
  form.show();
  d->setVisible(false);
  EXPECT_THROW(form.setActiveControl(d), std::exception);
  EXPECT_EQ(form.activeControl(), a);
}

}  // namespace
}  // namespace rs::ui
