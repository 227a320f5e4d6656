// Layout, lists, date edits and drawing of the simple controls.
#include <gtest/gtest.h>

#include <optional>

#include "base/format_settings.h"
#include "ui/combo_box.h"
#include "ui/date_edit.h"
#include "ui/form.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/toolbar.h"

namespace rs::ui {
namespace {

using namespace headless;

TEST(LayoutTest, AlignedControlsDockInCreationOrderAndToolbarsLineUpTheirButtons) {
  Form form("F");
  form.setClientSize(400, 300);
  auto* top = form.add<Panel>(nullptr, "top");
  top->setBounds(0, 0, 10, 40);
  top->setAlign(Align::Top);
  auto* bottom = form.add<Panel>(nullptr, "bottom");
  bottom->setBounds(0, 0, 10, 15);
  bottom->setAlign(Align::Bottom);
  auto* body = form.add<Panel>(nullptr, "body");
  body->setAlign(Align::Client);
  auto* bar = form.add<ToolBar>(top, "bar");
  bar->setBounds(0, 0, 10, 30);
  bar->setAlign(Align::Top);
  bar->setButtonSize(70, 26);
  auto* gap = form.add<ToolSeparator>(bar, "gap", 4);
  auto* b1 = form.add<FlatButton>(bar, "b1", "&Um");
  auto* b2 = form.add<FlatButton>(bar, "b2", "&Dois");
  b2->setBounds(0, 0, 65, 26);
  EXPECT_EQ(top->bounds(), Rect::xywh(0, 0, 400, 40));
  EXPECT_EQ(bottom->bounds(), Rect::xywh(0, 285, 400, 15));
  EXPECT_EQ(body->bounds(), Rect::xywh(0, 40, 400, 245));
  EXPECT_EQ(bar->bounds(), Rect::xywh(0, 0, 400, 30));
  EXPECT_EQ(gap->bounds(), Rect::xywh(0, 0, 4, 30));
  EXPECT_EQ(b1->bounds(), Rect::xywh(4, 2, 70, 26));
  EXPECT_EQ(b2->bounds(), Rect::xywh(74, 2, 65, 26));
  b1->setVisible(false);
  EXPECT_EQ(b2->bounds().left, 4);
  form.setClientSize(500, 300);
  EXPECT_EQ(top->bounds().width(), 500);
}

TEST(LabelTest, DrawsItsCaptionInItsFontColourOrGreyWhenDisabled) {
  Form form("F");
  auto* label = form.add<Label>(nullptr, "label", "<Todas>");
  label->setBounds(0, 0, 60, 13);
  label->setFont(Font{"MS Sans Serif", 8, true, false, colors::navy});
  auto canvas = paint(*label);
  ASSERT_EQ(canvas.ops().back().kind, DrawOp::Kind::TextRect);
  EXPECT_EQ(canvas.ops().back().text, "<Todas>");
  EXPECT_EQ(canvas.ops().back().color, colors::navy);
  EXPECT_TRUE(canvas.ops().back().font.bold);
  label->setEnabled(false);
  EXPECT_EQ(paint(*label).ops().back().color, colors::grayText);
}

TEST(ComboBoxTest, UserPicksFireOnChangeButCodeDoesNot) {
  resetScreen();
  Form form("F");
  auto* list = form.add<ComboBox>(nullptr, "list");
  list->setItems({"Largura da Página", "Página Inteira", "100%"});
  int changes = 0;
  list->OnChange = [&](Component&) { ++changes; };
  list->setItemIndex(0);
  form.show();
  pick(*list, 2);
  EXPECT_EQ(list->text(), "100%");
  pressKey(form, vk::Up);
  EXPECT_EQ(list->itemIndex(), 1);
  EXPECT_EQ(changes, 2);
  list->setItemIndex(7);  // out of range: nothing chosen
  EXPECT_EQ(list->text(), "");
}

TEST(LookupListTest, ShowsOneColumnAndAnswersWithTheKeyOfAnother) {
  db::RowSet rows({{"ID_LINHA_PRODUCAO", db::FieldType::Int32, {}}, {"DESCRICAO", db::FieldType::Text, {}}});
  rows.appendRow({int64_t(0), std::string("<Todas>")});
  rows.appendRow({int64_t(3), std::string("3 - Desossa")});
  rows.appendRow({int64_t(7), std::string("7 - Miudos")});
  Form form("F");
  auto* list = form.add<LookupList>(nullptr, "dblLinhaProducao");
  list->setListSource(&rows, "ID_LINHA_PRODUCAO", "DESCRICAO");
  EXPECT_EQ(list->items(), (std::vector<std::string>{"<Todas>", "3 - Desossa", "7 - Miudos"}));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(list->keyValue()));
  list->setKeyValue(db::Cell(0.0));  // numbers match by value whatever their kind
  EXPECT_EQ(list->text(), "<Todas>");
  list->setKeyValue(db::Cell(int64_t(7)));
  EXPECT_EQ(std::get<int64_t>(list->keyValue()), 7);
  list->setKeyValue(db::Cell(int64_t(99)));
  EXPECT_EQ(list->itemIndex(), -1);
  // Fetched again with line 7 gone and the choice on line 3: it stays on 3.
  list->setKeyValue(db::Cell(int64_t(3)));
  db::RowSet again(rows.columns());
  again.appendRow({int64_t(0), std::string("<Todas>")});
  again.appendRow({int64_t(3), std::string("3 - Desossa")});
  list->setListSource(&again, "ID_LINHA_PRODUCAO", "DESCRICAO");
  EXPECT_EQ(list->text(), "3 - Desossa");
}

class DateEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetScreen();
    saved = moduleFormatSettings();
    moduleFormatSettings().dateSeparator = '/';
    moduleFormatSettings().shortDateFormat = "dd/mm/yyyy";
    first = form.add<Edit>(nullptr, "first");
    date = form.add<DateEdit>(nullptr, "date");
    form.show();
  }
  void TearDown() override { moduleFormatSettings() = saved; }
  FormatSettings saved;
  Form form{"F"};
  Edit* first;
  DateEdit* date;
};

TEST_F(DateEditTest, HoldsADateOrNothingAndShowsItInTheShortDateFormat) {
  EXPECT_EQ(date->text(), "");
  date->setDate(TDateTime::fromDate(2026, 12, 15) );
  EXPECT_EQ(date->text(), "15/12/2026");
  date->setDate(TDateTime(TDateTime::fromDate(2026, 12, 15).days() + 0.75));  // time is dropped
  EXPECT_EQ(date->date()->days(), TDateTime::fromDate(2026, 12, 15).days());
  date->setDate(std::nullopt);
  EXPECT_EQ(date->text(), "");
}

TEST_F(DateEditTest, TypedDigitsFillTheMaskAndLeavingKeepsAValidDate) {
  click(*date);
  EXPECT_EQ(date->text(), "  /  /    ");
  typeText(form, "0103202");
  EXPECT_EQ(date->text(), "01/03/202 ");
  pressKey(form, vk::Back);  // clears the last 2 typed
  typeText(form, "25x");    // the letter beeps
  EXPECT_EQ(date->text(), "01/03/2025");
  EXPECT_EQ(screen().beeps, 1);
  click(*first);
  ASSERT_TRUE(date->date().has_value());
  EXPECT_EQ(*date->date(), TDateTime::fromDate(2025, 3, 1));
}

TEST_F(DateEditTest, LeavingBlankEmptiesItAndAnInvalidDateIsRefusedWithABeep) {
  date->setDate(TDateTime::fromDate(2026, 1, 31));
  click(*date, 0);
  typeText(form, "31022026");  // 31 February
  click(*first);
  EXPECT_EQ(screen().beeps, 1);
  EXPECT_EQ(date->text(), "31/01/2026");
  click(*date);
  pressKey(form, vk::End);
  for (int i = 0; i < 10; ++i) pressKey(form, vk::Back);
  click(*first);
  EXPECT_FALSE(date->date().has_value());
  EXPECT_EQ(date->text(), "");
}

}  // namespace
}  // namespace rs::ui
