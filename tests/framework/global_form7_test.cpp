// The base window: its toolbar strip, the Enter rule and the field flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "framework/global_form7.h"
#include "ui/edit.h"
#include "ui/grid.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"

namespace rs::framework {
namespace {

using namespace ui::headless;

TEST(GlobalForm7Look, StripAcrossTheTopWithTheToolbarBetweenMarginAndLine) {
  TCF_Global_Form7 form;
  EXPECT_EQ(form.caption(), "<Inserir um Título>");
  EXPECT_EQ(form.clientWidth(), 615);
  EXPECT_EQ(form.clientHeight(), 335);
  EXPECT_EQ(form.position(), ui::FormPosition::ScreenCenter);
  EXPECT_EQ(form.color(), ui::colors::btnFace);
  EXPECT_EQ(form.font().name, "MS Sans Serif");
  EXPECT_EQ(form.font().pointSize, 8);
  EXPECT_TRUE(form.keyPreview());
  EXPECT_EQ(form.Panel_ToolBar->bounds(), ui::Rect::xywh(0, 0, 615, 37));
  EXPECT_EQ(form.Panel_TopToolBar->bounds(), ui::Rect::xywh(0, 0, 615, 5));
  EXPECT_EQ(form.ToolBar1->bounds(), ui::Rect::xywh(0, 5, 615, 30));
  EXPECT_EQ(form.Bevel_Panel->bounds(), ui::Rect::xywh(0, 34, 615, 3));
  EXPECT_EQ(form.Template_Separator1->bounds(), ui::Rect::xywh(0, 0, 4, 30));
  EXPECT_EQ(form.Panel_Separator_1->bounds(), ui::Rect::xywh(4, 0, 1, 30));
  for (ui::Control* white : std::vector<ui::Control*>{form.Panel_ToolBar, form.Panel_TopToolBar, form.ToolBar1, form.Panel_Separator_1})
    EXPECT_EQ(white->color(), ui::colors::white) << white->name();
  form.setClientSize(507, 329);  // a derived window's own size: the strip follows
  EXPECT_EQ(form.ToolBar1->width(), 507);
}

// A window with an edit, a memo, a grid of three columns and a last edit;
// every character that reaches a control is logged.
class EnterRuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetScreen();
    rows = db::RowSet({{"A", db::FieldType::Text, {}}, {"B", db::FieldType::Text, {}}, {"C", db::FieldType::Text, {}}});
    rows.appendRow({std::string("a1"), std::string("b1"), std::string("c1")});
    rows.appendRow({std::string("a2"), std::string("b2"), std::string("c2")});
    first = form.add<ui::Edit>(nullptr, "first");
    memo = form.add<ui::Memo>(nullptr, "memo");
    grid = form.add<ui::Grid>(nullptr, "grid");
    grid->setRowSet(&rows);
    grid->addFieldColumns();
    last = form.add<ui::Edit>(nullptr, "last");
    for (ui::Control* c : std::vector<ui::Control*>{first, memo, grid, last})
      c->OnKeyPress = [this](ui::Component& s, char32_t& k) { received.push_back(s.name() + ":" + std::to_string(int(k))); };
    form.show();
  }
  TCF_Global_Form7 form;
  db::RowSet rows;
  ui::Edit* first;
  ui::Memo* memo;
  ui::Grid* grid;
  ui::Edit* last;
  std::vector<std::string> received;
};

TEST_F(EnterRuleTest, EnterMovesOnThroughTheTabOrderAndWrapsFromTheLast) {
  last->setFocus();
  pressKey(form, ui::vk::Return);
  EXPECT_EQ(form.activeControl(), first);
  pressKey(form, ui::vk::Return);
  EXPECT_EQ(form.activeControl(), memo);
  EXPECT_TRUE(received.empty());  // the controls never see the Enter
}

TEST_F(EnterRuleTest, EnterInAMemoMovesOnWithoutALineBreak) {
  memo->setFocus();
  typeText(form, "123");
  pressKey(form, ui::vk::Return);
  EXPECT_EQ(memo->text(), "123");
  EXPECT_EQ(form.activeControl(), grid);
}

TEST_F(EnterRuleTest, EnterInAGridWalksTheColumnsOfTheRowAndReachesTheGrid) {
  grid->setFocus();
  grid->setCurrentRow(1);
  std::vector<int> columns;
  for (int i = 0; i < 4; ++i) {
    pressKey(form, ui::vk::Return);
    columns.push_back(grid->currentColumn());
  }
  EXPECT_EQ(columns, (std::vector<int>{1, 2, 0, 1}));  // the last column goes back to the first
  EXPECT_EQ(grid->currentRow(), 1);
  EXPECT_EQ(form.activeControl(), grid);
  EXPECT_EQ(received, (std::vector<std::string>(4, "grid:13")));
}

TEST_F(EnterRuleTest, OtherCharactersReachTheFocusedControlUnchanged) {
  first->setFocus();
  typeText(form, "a,");
  pressKey(form, ui::vk::Escape);
  pressKey(form, ui::vk::Back);
  EXPECT_EQ(received, (std::vector<std::string>{"first:97", "first:44", "first:27", "first:8"}));
  EXPECT_EQ(form.activeControl(), first);
  EXPECT_EQ(first->text(), "a");
}

// A row set with five fields, flags set as a saved window would find them.
class FieldFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rows = db::RowSet({{"ID", db::FieldType::Int32, {}},
                       {"EMPRESA", db::FieldType::Int32, {}},
                       {"DESCRICAO", db::FieldType::Text, {}},
                       {"ATIVO", db::FieldType::Int32, {}},
                       {"OBS", db::FieldType::Text, {}}});
    for (size_t i = 0; i < rows.columnCount(); ++i) {
      rows.column(i).flags.required = true;
      setProviderFlags(rows.column(i), {pfInUpdate, pfInWhere});
    }
    setProviderFlags(rows.column(4), {pfInUpdate, pfInWhere, pfHidden});
  }
  TProviderFlags flagsOf(size_t i) { return providerFlags(rows.column(i)); }
  TCF_Global_Form7 form;
  db::RowSet rows;
};

TEST_F(FieldFlagsTest, SetFlagKeyMakesTheNamedFieldsKeysWhateverTheirOrder) {
  form.SetFlagKey(rows, {"EMPRESA", "ID"});
  const TProviderFlags key{pfInUpdate, pfInWhere, pfInKey};
  EXPECT_EQ(flagsOf(0), key);
  EXPECT_EQ(flagsOf(1), key);
  EXPECT_EQ(flagsOf(2), (TProviderFlags{pfInUpdate}));  // only pfInWhere goes
  EXPECT_EQ(flagsOf(4), (TProviderFlags{pfInUpdate, pfHidden}));
  EXPECT_TRUE(rows.column(2).flags.required);  // required flags stay
}

TEST_F(FieldFlagsTest, SetFlagKeyComparesNamesExactlyAndIgnoresUnknownOnes) {
  form.SetFlagKey(rows, {"id", "NADA"});
  EXPECT_EQ(flagsOf(0), (TProviderFlags{pfInUpdate}));  // "id" is not "ID": a non-key field
}

TEST_F(FieldFlagsTest, SetFlagKeyWithNoNamesChangesNothing) {
  form.SetFlagKey(rows, {});
  EXPECT_EQ(flagsOf(0), (TProviderFlags{pfInUpdate, pfInWhere}));
  EXPECT_EQ(flagsOf(4), (TProviderFlags{pfInUpdate, pfInWhere, pfHidden}));
}

TEST_F(FieldFlagsTest, SetFlagFieldSetsExactlyTheFlagsAndClearsRequired) {
  form.SetFlagField(rows, {"descricao", "Ativo"}, {});  // names found without regard to case
  EXPECT_EQ(flagsOf(2), TProviderFlags{});
  EXPECT_FALSE(rows.column(2).flags.required);
  EXPECT_FALSE(rows.column(3).flags.required);
  form.SetFlagField(rows, {"OBS"}, {pfInKey});
  EXPECT_EQ(flagsOf(4), TProviderFlags{pfInKey});
  EXPECT_TRUE(rows.column(0).flags.required);
}

TEST_F(FieldFlagsTest, SetFlagFieldStopsAtAnUnknownNameKeepingWhatItDid) {
  try {
    form.SetFlagField(rows, {"ID", "XPTO", "OBS"}, {pfInWhere});
    FAIL() << "no error";
  } catch (const rs::Error& e) {
    EXPECT_STREQ(e.what(), "Field 'XPTO' not found");
  }
  EXPECT_EQ(flagsOf(0), TProviderFlags{pfInWhere});
  EXPECT_FALSE(rows.column(0).flags.required);
  EXPECT_TRUE(rows.column(4).flags.required);  // after the bad name: untouched
  EXPECT_EQ(flagsOf(4), (TProviderFlags{pfInUpdate, pfInWhere, pfHidden}));
}

}  // namespace
}  // namespace rs::framework
