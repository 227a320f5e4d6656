// The lookup dialogs' rules without a window: the shown order as an index
// of row numbers, the marks, the slots of the multi-select grid, what a
// search does with its rows and the answer of OK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "lookup/lookup_rows.h"
#include "lookup/multi_select_rules.h"

namespace rs::lookup {
namespace {

using db::Cell;

// SEL, CODIGO, NOME: four rows in the statement's order.
db::RowSet destinos() {
  db::RowSet r({{"SEL", db::FieldType::Int64, {}},
                {"CODIGO", db::FieldType::Double, {}},
                {"NOME", db::FieldType::Text, {}}});
  r.appendRow({int64_t{0}, 30.0, std::string("Ásia")});
  r.appendRow({int64_t{0}, 10.0, std::string("china")});
  r.appendRow({int64_t{0}, Cell{}, std::string("Alemanha")});
  r.appendRow({int64_t{0}, 20.0, Cell{}});
  return r;
}

std::vector<uint32_t> shown(const LookupRows& rows) { return rows.order(); }

TEST(LookupRowsTest, SortMovesRowNumbersOnlyAndSurvivesANewResult) {
  LookupRows rows;
  rows.assign(destinos());
  const Cell* firstCell = &rows.rows().cell(0, 2);
  EXPECT_EQ(shown(rows), (std::vector<uint32_t>{0, 1, 2, 3}));
  rows.sortBy(1, true);  // numbers by value, the null last
  EXPECT_EQ(shown(rows), (std::vector<uint32_t>{1, 3, 0, 2}));
  rows.sortBy(1, false);  // descending: the null first
  EXPECT_EQ(shown(rows), (std::vector<uint32_t>{2, 0, 3, 1}));
  // Texts ignore case and accents: Alemanha, Ásia, china; null last.
  rows.sortBy(2, true);
  EXPECT_EQ(shown(rows), (std::vector<uint32_t>{2, 0, 1, 3}));
  EXPECT_EQ(&rows.rows().cell(0, 2), firstCell);  // the rows never moved
  EXPECT_EQ(rows.shownPosition(1), 2u);
  // A new result (a search) is shown in the chosen order too.
  rows.assign(destinos());
  EXPECT_EQ(shown(rows), (std::vector<uint32_t>{2, 0, 1, 3}));
  rows.clear();
  EXPECT_EQ(rows.sortColumn(), -1);
}

TEST(LookupRowsTest, EqualKeysKeepTheStatementsOrderBothWays) {
  db::RowSet r({{"K", db::FieldType::Int64, {}}, {"N", db::FieldType::Int64, {}}});
  for (int64_t i = 0; i < 6; ++i) r.appendRow({i % 2, i});
  LookupRows rows;
  rows.assign(std::move(r));
  rows.sortBy(0, true);
  EXPECT_EQ(shown(rows), (std::vector<uint32_t>{0, 2, 4, 1, 3, 5}));
  rows.sortBy(0, false);
  EXPECT_EQ(shown(rows), (std::vector<uint32_t>{1, 3, 5, 0, 2, 4}));
}

struct TextOrderCase {
  const char* a;
  const char* b;
  int expected;
};

class CompareTextTest : public ::testing::TestWithParam<TextOrderCase> {};
TEST_P(CompareTextTest, OrdersAsPeopleRead) {
  EXPECT_EQ(compareText(GetParam().a, GetParam().b), GetParam().expected) << GetParam().a << " / " << GetParam().b;
  EXPECT_EQ(compareText(GetParam().b, GetParam().a), -GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, CompareTextTest,
                         ::testing::Values(TextOrderCase{"açúcar", "ACUCAR", 1},  // equal folded: bytes decide
                                           TextOrderCase{"Ásia", "Brasil", -1},    // Á sorts with A, not after z
                                           TextOrderCase{"ção", "cb", -1},
                                           TextOrderCase{"abc", "abcd", -1},
                                           TextOrderCase{"Zebra", "árvore", 1},
                                           TextOrderCase{"x", "x", 0}));

TEST(LookupRowsTest, MarkAllClearAllInvert) {
  LookupRows rows;
  rows.assign(destinos());
  rows.setMark(1, 0, true);
  rows.markAll(0, MarkAction::Invert);
  std::vector<bool> marks;
  for (uint32_t r = 0; r < 4; ++r) marks.push_back(rows.marked(r, 0));
  EXPECT_EQ(marks, (std::vector<bool>{true, false, true, true}));
  rows.markAll(0, MarkAction::Clear);
  for (uint32_t r = 0; r < 4; ++r) EXPECT_FALSE(rows.marked(r, 0));
  rows.markAll(0, MarkAction::Mark);
  for (uint32_t r = 0; r < 4; ++r) EXPECT_TRUE(rows.marked(r, 0));
  EXPECT_TRUE(std::holds_alternative<int64_t>(rows.rows().cell(3, 0)));
}

TEST(KeyTextTest, NumbersTextsNullsAndDates) {
  db::RowSet r({{"N", db::FieldType::Double, {}}, {"T", db::FieldType::Text, {}}, {"D", db::FieldType::DateTime, {}}});
  r.appendRow({1234.0, std::string("ME"), 46000.0});
  r.appendRow({12.5, Cell{}, Cell{}});
  EXPECT_EQ(keyText(r, 0, 0), "1234");  // an order number, no fraction part
  EXPECT_EQ(keyText(r, 1, 0), "12.5");
  EXPECT_EQ(keyText(r, 0, 1), "ME");
  EXPECT_EQ(keyText(r, 1, 1), "");
  EXPECT_EQ(keyText(r, 0, 2), "2025-12-09");
}

// ---- slots

struct SlotCase {
  const char* name;
  std::vector<std::string> columns;
  bool multi;
  const char* flag;
  std::vector<int> boundSlots;  // result column of slots 0..10
  std::vector<bool> visible;
  std::vector<std::string> searchColumns;
  size_t n;
};
void PrintTo(const SlotCase& c, std::ostream* o) { *o << c.name; }

class SlotPlanTest : public ::testing::TestWithParam<SlotCase> {};
TEST_P(SlotPlanTest, BindsHidesAndLists) {
  const SlotCase& c = GetParam();
  const SlotPlan plan = planSlots(c.columns, c.multi, c.flag);
  EXPECT_EQ(std::vector<int>(plan.column.begin(), plan.column.end()), c.boundSlots);
  EXPECT_EQ(std::vector<bool>(plan.visible.begin(), plan.visible.end()), c.visible);
  EXPECT_EQ(plan.searchColumns, c.searchColumns);
  EXPECT_EQ(plan.n, c.n);
}
const bool T = true, F = false;
INSTANTIATE_TEST_SUITE_P(
    Cases, SlotPlanTest,
    ::testing::Values(
        // The destination picker: SEL in the mark column, the flag only in
        // the hidden slot 10; two columns share the grid.
        SlotCase{"destination picker", {"SEL", "Destino", "Descrição", "ATIVO"}, true, "ATIVO",
                 {0, 1, 2, 3, -1, -1, -1, -1, -1, -1, 3}, {T, T, T, F, F, F, F, F, F, F, F},
                 {"Destino", "Descrição"}, 3},
        SlotCase{"order picker", {"SEL", "Ordem de Produção", "Descrição"}, true, "",
                 {0, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1}, {T, T, T, F, F, F, F, F, F, F, F},
                 {"Ordem de Produção", "Descrição"}, 3},
        // Single mode: column i goes to slot i + 1, no mark column.
        SlotCase{"single with flag", {"CODIGO", "NOME", "ativo"}, false, "ATIVO",
                 {-1, 0, 1, 2, -1, -1, -1, -1, -1, -1, 2}, {F, T, T, F, F, F, F, F, F, F, F}, {"CODIGO", "NOME"}, 2},
        // A SEL column in single mode is data shown like any other, but
        // not a column to search.
        SlotCase{"single with SEL", {"SEL", "Destino", "Descrição"}, false, "",
                 {-1, 0, 1, 2, -1, -1, -1, -1, -1, -1, -1}, {F, T, T, T, F, F, F, F, F, F, F},
                 {"Destino", "Descrição"}, 3},
        // Beyond the nine data slots nothing is shown.
        SlotCase{"too wide", {"SEL", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"}, true, "",
                 {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1}, {T, T, T, T, T, T, T, T, T, T, F},
                 {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"}, 12}));

TEST(SlotPlanTest, ManyColumnsFitTheirContentFewShareTheGrid) {
  EXPECT_TRUE(planSlots({"SEL", "A", "B"}, true, "").shareWidth());
  EXPECT_FALSE(planSlots({"SEL", "A", "B", "C"}, true, "").shareWidth());
  db::RowSet r({{"NOME", db::FieldType::Text, {}}});
  r.appendRow({std::string("curto")});
  r.appendRow({std::string("um nome bem mais comprido")});
  EXPECT_GT(fitWidth(r, 0, "NOME"), fitWidth(db::RowSet({{"NOME", db::FieldType::Text, {}}}), 0, "NOME"));
  EXPECT_EQ(sharedWidth(526, 41, 2), (526 - 41 - 21) / 2);
  EXPECT_EQ(sharedWidth(100, 41, 3), kFirstDataColumnMinWidth);
}

// ---- after a search, and the answer

TEST(AfterSearchTest, EmptyNothingOneAcceptsSeveralStop) {
  EXPECT_EQ(afterSearch(0, false, false), AfterSearch::Nothing);
  EXPECT_EQ(afterSearch(1, false, false), AfterSearch::Accept);
  EXPECT_EQ(afterSearch(2, false, false), AfterSearch::FirstRowAndStop);
  // On behalf of the state boxes, and the first search, never accept.
  EXPECT_EQ(afterSearch(1, true, false), AfterSearch::Nothing);
  EXPECT_EQ(afterSearch(5, true, false), AfterSearch::Nothing);
  EXPECT_EQ(afterSearch(1, false, true), AfterSearch::Nothing);
  EXPECT_EQ(afterSearch(3, false, true), AfterSearch::FirstRowAndStop);
}

struct AnswerCase {
  const char* name;
  size_t rows;          // first rows of destinos()
  std::vector<uint32_t> marked;
  bool multi;
  std::optional<uint32_t> current;
  std::vector<std::string> expected;
};
void PrintTo(const AnswerCase& c, std::ostream* o) { *o << c.name; }

class AnswerTest : public ::testing::TestWithParam<AnswerCase> {};
TEST_P(AnswerTest, KeysOfOK) {
  const AnswerCase& c = GetParam();
  db::RowSet all = destinos(), some({all.columns()});
  for (size_t r = 0; r < c.rows; ++r) some.appendRow({all.cell(r, 0), all.cell(r, 1), all.cell(r, 2)});
  LookupRows rows;
  rows.assign(std::move(some));
  rows.sortBy(2, false);  // the grid's order never changes the answer's
  for (uint32_t m : c.marked) rows.setMark(m, 0, true);
  std::vector<std::string> out;
  buildAnswer(rows, c.multi, 0, 0, c.current, out);
  EXPECT_EQ(out, c.expected);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerTest,
    ::testing::Values(AnswerCase{"one row unmarked", 1, {}, true, 0, {"30"}},
                      AnswerCase{"no row", 0, {}, true, std::nullopt, {}},
                      AnswerCase{"several rows no mark", 4, {}, true, 1, {}},
                      AnswerCase{"marks in the statement's order", 4, {3, 0, 1}, true, 1, {"30", "10", "20"}},
                      AnswerCase{"null key", 4, {2}, true, 1, {""}},
                      // Single mode: the first column of the current row.
                      AnswerCase{"single", 4, {}, false, 2, {"0"}},
                      AnswerCase{"single no row", 0, {}, false, std::nullopt, {""}}));

TEST(AnswerTest, AMissingColumnKeepsWhatWasGathered) {
  LookupRows rows;
  rows.assign(destinos());
  rows.setMark(0, 0, true);
  rows.setMark(2, 0, true);
  std::vector<std::string> out;
  EXPECT_THROW(buildAnswer(rows, true, 0, -1, 0, out), Error);  // no SEL column
  EXPECT_TRUE(out.empty());
  // ResultField 1 in multi-select mode is the third column (NOME).
  buildAnswer(rows, true, 1, 0, 0, out);
  EXPECT_EQ(out, (std::vector<std::string>{"Ásia", "Alemanha"}));
  out.clear();
  EXPECT_THROW(buildAnswer(rows, true, 2, 0, 0, out), Error);  // past the last column
}

}  // namespace
}  // namespace rs::lookup
