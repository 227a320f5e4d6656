// Keyboard dispatch: key preview, control events, shortcuts, accelerators,
// the default editing of text boxes, and errors escaping events.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/check_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"
#include "ui/popup_menu.h"
#include "ui/toolbar.h"

namespace rs::ui {
namespace {

using namespace headless;

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetScreen();
    edit = form.add<Edit>(nullptr, "edit");
    memo = form.add<Memo>(nullptr, "memo");
    bar = form.add<ToolBar>(nullptr, "bar");
    go = form.add<FlatButton>(bar, "go", "&Go");
    go->OnClick = [this](Component&) { log.push_back("go"); };
  }
  Form form{"F"};
  Edit* edit;
  Memo* memo;
  ToolBar* bar;
  FlatButton* go;
  std::vector<std::string> log;
};

TEST_F(KeyboardTest, PreviewSeesTheCharacterBeforeTheControlAndMayReplaceIt) {
  form.setKeyPreview(true);
  form.OnKeyPress = [this](Component&, char32_t& k) {
    log.push_back("form " + std::string(1, char(k)));
    if (k == 'x') k = 'y';
  };
  edit->OnKeyPress = [this](Component&, char32_t& k) { log.push_back("edit " + std::string(1, char(k))); };
  form.show();
  typeText(form, "ax");
  EXPECT_EQ(edit->text(), "ay");
  EXPECT_EQ(log, (std::vector<std::string>{"form a", "edit a", "form x", "edit y"}));
}

TEST_F(KeyboardTest, WithoutKeyPreviewTheFormHandlerIsSkipped) {
  form.OnKeyPress = [this](Component&, char32_t& k) { k = 0; };
  form.show();
  typeText(form, "ab");
  EXPECT_EQ(edit->text(), "ab");
}

TEST_F(KeyboardTest, AConsumedCharacterNeverReachesTheControl) {
  form.setKeyPreview(true);
  form.OnKeyPress = [](Component&, char32_t& k) {
    if (k == chars::Enter) k = 0;
  };
  form.setActiveControl(memo);
  form.show();
  typeText(form, "ab");
  pressKey(form, vk::Return);
  typeText(form, "c");
  EXPECT_EQ(memo->text(), "abc");
}

TEST_F(KeyboardTest, KeyDownGoesToThePreviewThenToTheControl) {
  form.setKeyPreview(true);
  form.OnKeyDown = [this](Component&, KeyCode& k, Shift) { log.push_back("form " + std::to_string(k)); };
  edit->OnKeyDown = [this](Component&, KeyCode& k, Shift s) {
    log.push_back("edit " + std::to_string(k) + (has(s, Shift::Ctrl) ? " ctrl" : ""));
  };
  form.show();
  pressKey(form, vk::F3, Shift::Ctrl);
  EXPECT_EQ(log, (std::vector<std::string>{"form 114", "edit 114 ctrl"}));
}

TEST_F(KeyboardTest, TabMovesThroughTheTabOrderAndTypesNothing) {
  form.show();
  typeText(form, "1");
  pressKey(form, vk::Tab);
  EXPECT_EQ(form.activeControl(), memo);
  pressKey(form, vk::Tab);
  EXPECT_EQ(form.activeControl(), edit);  // wraps
  pressKey(form, vk::Tab, Shift::Shift);
  EXPECT_EQ(form.activeControl(), memo);
  EXPECT_EQ(edit->text(), "1");
  EXPECT_EQ(memo->text(), "");
}

TEST_F(KeyboardTest, MenuShortcutsWorkFromAnyControlAndComeFirst) {
  auto* menu = form.addMenu<PopupMenu>("menu");
  auto* item = menu->add("item", "&Item", ctrl('I'));
  auto* off = menu->add("off", "Off", ctrl('K'));
  off->setEnabled(false);
  item->OnClick = [this](Component&) { log.push_back("item"); };
  off->OnClick = [this](Component&) { log.push_back("off"); };
  form.setPopupMenu(menu);
  form.setKeyPreview(true);
  form.OnKeyDown = [this](Component&, KeyCode&, Shift) { log.push_back("preview"); };
  form.setActiveControl(memo);
  form.show();
  pressKey(form, 'I', Shift::Ctrl);  // Ctrl+I would type a tab character
  pressKey(form, 'K', Shift::Ctrl);
  EXPECT_EQ(log, (std::vector<std::string>{"item", "preview"}));
  EXPECT_EQ(memo->text(), "");
  EXPECT_EQ(shortCutText(ctrl(vk::F4)), "Ctrl+F4");
}

TEST_F(KeyboardTest, AltWithTheUnderlinedLetterPressesTheButton) {
  form.show();
  pressAlt(form, 'g');
  pressAlt(form, 'G');
  pressAlt(form, 'x');  // no such accelerator
  EXPECT_EQ(log, (std::vector<std::string>{"go", "go"}));
  EXPECT_EQ(edit->text(), "");
  go->setEnabled(false);
  pressAlt(form, 'g');
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(KeyboardTest, TypedTextReplacesTheSelectionAndBackspaceDeletes) {
  form.show();
  typeText(form, "abcdef");
  select(*edit, 1, 3);
  typeText(form, "X");
  EXPECT_EQ(edit->text(), "aXef");
  EXPECT_EQ(edit->selection(), (TextSelection{2, 0}));
  pressKey(form, vk::Back);
  pressKey(form, vk::Home);
  pressKey(form, vk::Back);  // nothing before the caret
  pressKey(form, vk::Delete);
  EXPECT_EQ(edit->text(), "ef");
  EXPECT_EQ(screen().beeps, 0);
}

TEST_F(KeyboardTest, MaximumLengthBeepsAndPasteIsCut) {
  edit->setMaxLength(3);
  form.show();
  typeText(form, "abcd");
  EXPECT_EQ(edit->text(), "abc");
  EXPECT_EQ(screen().beeps, 1);
  edit->setText("");
  setClipboard("12345");
  pressKey(form, 'V', Shift::Ctrl);
  EXPECT_EQ(edit->text(), "123");
}

TEST_F(KeyboardTest, OnChangeFiresForTypingAndForCode) {
  int changes = 0;
  edit->OnChange = [&](Component&) { ++changes; };
  form.show();
  typeText(form, "ab");
  edit->setText("ab");  // same text: no change
  edit->setText("c");
  EXPECT_EQ(changes, 3);
}

TEST_F(KeyboardTest, AnErrorInAnEventIsShownAndTheWindowGoesOn) {
  int presses = 0;
  go->OnClick = [&](Component&) {
    if (++presses == 1) throw std::runtime_error("Falhou a primeira vez");
  };
  edit->OnKeyPress = [](Component&, char32_t& k) {
    if (k == '!') throw std::runtime_error("Caractere proibido");
  };
  form.show();
  pressAlt(form, 'g');
  pressAlt(form, 'g');
  typeText(form, "a!b");
  EXPECT_EQ(presses, 2);
  ASSERT_EQ(screen().messages.size(), 2u);
  EXPECT_EQ(screen().messages[0].kind, MessageKind::Error);
  EXPECT_EQ(screen().messages[0].text, "Falhou a primeira vez");
  EXPECT_EQ(screen().messages[1].text, "Caractere proibido");
  EXPECT_EQ(edit->text(), "ab");
  EXPECT_TRUE(form.showing());
}

TEST_F(KeyboardTest, CheckBoxesToggleWithSpaceAndClickAndReportItByOnClick) {
  auto* box = form.add<CheckBox>(nullptr, "box", "&Marcar");
  auto* r1 = form.add<RadioButton>(nullptr, "r1", "Um");
  auto* r2 = form.add<RadioButton>(nullptr, "r2", "Dois");
  int clicks = 0;
  box->OnClick = [&](Component&) { ++clicks; };
  form.setActiveControl(box);
  form.show();
  pressKey(form, vk::Space);
  EXPECT_TRUE(box->checked());
  click(*box);
  EXPECT_FALSE(box->checked());
  box->setChecked(true);  // in code too, as the forms rely on
  box->setChecked(true);
  EXPECT_EQ(clicks, 3);
  pressAlt(form, 'm');
  EXPECT_FALSE(box->checked());
  click(*r1);
  click(*r2);
  EXPECT_FALSE(r1->checked());
  EXPECT_TRUE(r2->checked());
}

}  // namespace
}  // namespace rs::ui
