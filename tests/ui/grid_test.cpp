// The data grid: current cell, keys, check-box column, colours, titles.
#include <gtest/gtest.h>

#include "ui/form.h"
#include "ui/grid.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"

namespace rs::ui {
namespace {

using namespace headless;

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetScreen();
    rows = db::RowSet({{"SEL", db::FieldType::Int32, {}}, {"SIGLA", db::FieldType::Text, {}},
                       {"DESCRICAO", db::FieldType::Text, {}}, {"ATIVO", db::FieldType::Int32, {}}});
    rows.appendRow({int64_t(0), std::string("A"), std::string("Alfa"), int64_t(1)});
    rows.appendRow({int64_t(0), std::string("B"), std::string("Beta"), int64_t(0)});
    rows.appendRow({int64_t(0), std::string("C"), std::string("Gama"), int64_t(1)});
    grid = form.add<Grid>(nullptr, "grid");
    grid->setRowSet(&rows);
    grid->addFieldColumns();
    grid->column(0).checkBox = true;
    grid->column(0).readOnly = false;
    grid->column(3).visible = false;
    grid->columnsChanged();
    form.show();
  }
  Form form{"F"};
  db::RowSet rows;
  Grid* grid;
};

TEST_F(GridTest, ShowsTheVisibleColumnsAndStartsOnTheFirstRow) {
  EXPECT_EQ(grid->columnCount(), 3);
  EXPECT_EQ(grid->currentRow(), 0);
  EXPECT_EQ(grid->cellText(1, 2), "Beta");
  EXPECT_EQ(grid->shownColumn(1).fieldName, "SIGLA");
}

TEST_F(GridTest, KeysMoveTheCurrentCellWithinBounds) {
  pressKey(form, vk::Down);
  pressKey(form, vk::Down);
  pressKey(form, vk::Down);
  EXPECT_EQ(grid->currentRow(), 2);
  pressKey(form, vk::Right);
  pressKey(form, vk::End);
  EXPECT_EQ(grid->currentColumn(), 2);
  pressKey(form, vk::Home, Shift::Ctrl);
  EXPECT_EQ(grid->currentRow(), 0);
  EXPECT_EQ(grid->currentColumn(), 0);
  pressKey(form, vk::Up);
  EXPECT_EQ(grid->currentRow(), 0);
}

TEST_F(GridTest, ClickingAMarkOrPressingSpaceTogglesTheRowSetCell) {
  clickCell(*grid, 1, 0);
  EXPECT_EQ(grid->currentRow(), 1);
  EXPECT_EQ(std::get<int64_t>(rows.cell(1, 0)), 1);
  EXPECT_TRUE(grid->cellChecked(1, 0));
  pressKey(form, vk::Space);
  EXPECT_EQ(std::get<int64_t>(rows.cell(1, 0)), 0);
  clickCell(*grid, 2, 1);  // not the mark column: only moves
  EXPECT_EQ(std::get<int64_t>(rows.cell(2, 0)), 0);
  grid->setReadOnly(true);
  clickCell(*grid, 2, 0);
  EXPECT_EQ(std::get<int64_t>(rows.cell(2, 0)), 0);
}

TEST_F(GridTest, CellColoursComeFromTheDefaultsThenTheDrawHandler) {
  grid->OnDrawCell = [this](Grid& g, int row, int, bool current, CellStyle& style) {
    if (current) {
      style = {colors::white, Color::rgb(10, 36, 106)};
    } else if (std::get<int64_t>(g.rowSet()->cell(size_t(row), 3)) != 1) {
      style.text = colors::red;
    }
  };
  EXPECT_EQ(grid->cellStyle(0, 1).background, Color::rgb(10, 36, 106));
  EXPECT_EQ(grid->cellStyle(1, 1).text, colors::red);
  EXPECT_EQ(grid->cellStyle(2, 1).text, colors::windowText);
  grid->OnDrawCell = nullptr;
  EXPECT_EQ(grid->cellStyle(0, 1).background, colors::highlight);
}

TEST_F(GridTest, TitleClicksAndDoubleClicksReachTheirHandlers) {
  int title = -1, doubles = 0;
  grid->OnTitleClick = [&](Grid&, int col) { title = col; };
  grid->OnDblClick = [&](Component&) { ++doubles; };
  clickTitle(*grid, 2);
  doubleClickCell(*grid, 2, 1);
  EXPECT_EQ(title, 2);
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(grid->currentRow(), 2);
}

TEST_F(GridTest, RefilledRowsKeepTheCurrentRowInRange) {
  clickCell(*grid, 2, 1);
  rows = db::RowSet(rows.columns());
  rows.appendRow({int64_t(0), std::string("Z"), std::string("Zeta"), int64_t(1)});
  grid->dataChanged();
  EXPECT_EQ(grid->currentRow(), 0);
  rows = db::RowSet(rows.columns());
  grid->dataChanged();
  EXPECT_EQ(grid->currentRow(), -1);
  EXPECT_EQ(grid->cellText(0, 1), "");
}

}  // namespace
}  // namespace rs::ui
