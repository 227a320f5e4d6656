// Elements on the page model: text boxes, autosizing, pictures, shapes,
// rules, system variables, the before-layout event and page-header fields.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "reporting/document.h"
#include "reporting/layout.h"
#include "reporting/report_test_support.h"

namespace rs::reporting {
namespace {

// One row per name; PROCESS groups them.
db::RowSet rowsOf(std::vector<std::pair<std::string, std::string>> rows) {
  std::vector<std::vector<db::Cell>> cells;
  for (auto& [name, process] : rows) cells.push_back({name, process});
  return test::makeRows({{"NAME", db::FieldType::Text}, {"PROCESS", db::FieldType::Text}}, std::move(cells));
}

// A4 with 12.7 mm margins, a 40 mm page header, a 20 mm page footer and a
// 10 mm detail band showing NAME.
Report a4Report(const db::RowSet& rows) {
  Report r;
  r.pageHeader.height = 40;
  r.pageFooter.height = 20;
  r.main.data = &rows;
  r.main.detail.height = 10;
  DbText name;
  name.box = {0, 0, 40, 0};
  name.field = "NAME";
  r.main.detail.add(name);
  return r;
}

Label label(std::string name, std::string text, Box box, bool autoSize, TextFont font = {}) {
  Label l;
  l.name = std::move(name);
  l.text = std::move(text);
  l.box = box;
  l.autoSize = autoSize;
  l.font = font;
  return l;
}

TEST(Elements, AutoSizedLabelWidensWithItsText) {
  const db::RowSet rows = rowsOf({{"a", "A"}});
  Report r = a4Report(rows);
  const std::string text = "Destino: FRIGORÍFICO CENTRAL, EXPORTAÇÃO";
  r.pageHeader.add(label("wide", text, {2.381, 31.221, 5, 0}, true, {FontStyle::Regular, 9}));
  r.pageHeader.add(label("fixed", text, {2.381, 35.19, 5, 0}, false, {FontStyle::Regular, 9}));
  // Near the right margin an autosized label stops there (197.3 = 210 - 12.7).
  r.pageHeader.add(label("edge", text, {170, 2, 5, 0}, true, {FontStyle::Regular, 9}));
  const Page page = layoutReport(r).pages.at(0);

  const double full = textWidthMm(text, FontStyle::Regular, 9);
  ASSERT_GT(full, 50);
  const TextRun* wide = test::findText(page, text);
  ASSERT_NE(wide, nullptr);
  EXPECT_DOUBLE_EQ(wide->width, full);
  EXPECT_DOUBLE_EQ(wide->left, 12.7 + 2.381);

  // The fixed label keeps its 5 mm and shows what fits of the start.
  std::vector<const TextRun*> cut;
  for (const TextRun* t : test::itemsOf<TextRun>(page))
    if (t != wide && t->top == 12.7 + 35.19) cut.push_back(t);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_DOUBLE_EQ(cut[0]->width, 5);
  EXPECT_EQ(text.rfind(cut[0]->text, 0), 0u) << cut[0]->text;
  EXPECT_LE(cut[0]->textWidth, 5);
  EXPECT_LT(cut[0]->text.size(), text.size());

  const TextRun* edge = nullptr;
  for (const TextRun* t : test::itemsOf<TextRun>(page))
    if (t->top == 12.7 + 2) edge = t;
  ASSERT_NE(edge, nullptr);
  EXPECT_NEAR(edge->left + edge->width, 210 - 12.7, 1e-9);
  EXPECT_LE(edge->textWidth, edge->width);
}

TEST(Elements, TextPlacementFollowsAlignmentAndFont) {
  const db::RowSet rows = rowsOf({{"a", "A"}});
  Report r = a4Report(rows);
  Label right = label("r", "R20", {175.684, 33.602, 7.112, 0}, false, {FontStyle::Bold, 11});
  right.align = Align::Right;
  r.pageHeader.add(right);
  Label centre = label("c", "Inspetor", {10.054, 13.229, 36.777, 0}, false, {FontStyle::Italic, 8});
  centre.align = Align::Center;
  r.pageFooter.add(centre);
  const Page page = layoutReport(r).pages.at(0);

  // "R20" in 11 pt bold is 7.117 mm wide, a hair wider than its 7.112 mm
  // box: within the tolerance, so it is not cut.
  const TextRun* r20 = test::findText(page, "R20");
  ASSERT_NE(r20, nullptr);
  EXPECT_EQ(r20->font, (TextFont{FontStyle::Bold, 11}));
  EXPECT_NEAR(r20->textLeft() + r20->textWidth, 12.7 + 175.684 + 7.112, 1e-9);
  // No height given: one line of the font; the baseline sits one ascent down.
  EXPECT_DOUBLE_EQ(r20->height, lineHeightMm(11));
  EXPECT_DOUBLE_EQ(r20->baseline(), r20->top + 11 * 0.905 * 25.4 / 72);

  // The footer band starts 20 mm above the bottom margin: 297 - 12.7 - 20.
  const TextRun* insp = test::findText(page, "Inspetor");
  ASSERT_NE(insp, nullptr);
  EXPECT_DOUBLE_EQ(insp->top, 264.3 + 13.229);
  EXPECT_NEAR(insp->textLeft() - insp->left, (insp->width - insp->textWidth) / 2, 1e-9);
}

TEST(Elements, PictureStretchedToItsBoxAndStoredOnce) {
  // Rows of 10 mm in a body of 297 - 25.4 - 60 = 211.6 mm: 21 rows a page,
  // so 100 rows make 5 pages.
  std::vector<std::pair<std::string, std::string>> names;
  for (int i = 0; i < 100; ++i) names.push_back({"r" + std::to_string(i), "A"});
  const db::RowSet rows = rowsOf(names);
  Report r = a4Report(rows);
  auto logo = std::make_shared<Bitmap>(Bitmap{4, 2, std::vector<uint8_t>(4 * 2 * 3, 0x80)});
  Image image;
  image.name = "logo";
  image.box = {2.117, 2.117, 47.89, 16.14};
  r.pageHeader.add(image);
  r.beforeLayout = [&](Report& rep) { findElement<Image>(rep, "logo")->bitmap = logo; };
  const PageList pages = layoutReport(r);

  ASSERT_EQ(pages.pages.size(), 5u);
  ASSERT_EQ(pages.images.size(), 1);
  EXPECT_EQ(&pages.images.bitmap(0), logo.get());
  for (const Page& p : pages.pages) {
    const auto runs = test::itemsOf<ImageRun>(p);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->imageId, 0);
    // The box, not the picture's 2:1 shape.
    EXPECT_DOUBLE_EQ(runs[0]->left, 12.7 + 2.117);
    EXPECT_DOUBLE_EQ(runs[0]->top, 12.7 + 2.117);
    EXPECT_DOUBLE_EQ(runs[0]->width, 47.89);
    EXPECT_DOUBLE_EQ(runs[0]->height, 16.14);
  }
}

TEST(Elements, MissingPictureDrawsNothing) {
  const db::RowSet rows = rowsOf({{"a", "A"}});
  Report r = a4Report(rows);
  Image image;
  image.box = {0, 0, 40, 10};
  r.pageHeader.add(image);
  const PageList pages = layoutReport(r);
  EXPECT_TRUE(test::itemsOf<ImageRun>(pages.pages[0]).empty());
  EXPECT_EQ(pages.images.size(), 0);
}

TEST(Elements, ShapesAndRules) {
  const db::RowSet rows = rowsOf({{"a", "A"}});
  Report r = a4Report(rows);
  Shape box;
  box.box = {174.361, 32.808, 10.583, 6.35};
  box.fill = Rgb::hex(0xEEEEEE);
  r.pageHeader.add(box);
  Line rule;
  rule.box = {0, 39.688, 185.209, 0};
  r.pageHeader.add(rule);
  const Page page = layoutReport(r).pages.at(0);

  const auto rects = test::itemsOf<RectRun>(page);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0]->fill, (Rgb{0xEE, 0xEE, 0xEE}));
  EXPECT_DOUBLE_EQ(rects[0]->left, 12.7 + 174.361);
  EXPECT_DOUBLE_EQ(rects[0]->height, 6.35);
  const auto rules = test::itemsOf<LineRun>(page);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_DOUBLE_EQ(rules[0]->thicknessPt, 0.75);
  EXPECT_DOUBLE_EQ(rules[0]->y1, 12.7 + 39.688);
  EXPECT_DOUBLE_EQ(rules[0]->y2, rules[0]->y1);
  EXPECT_DOUBLE_EQ(rules[0]->x2 - rules[0]->x1, 185.209);
}

TEST(Elements, SystemVariablesUseTheInjectedClockAndTheLocale) {
  std::vector<std::pair<std::string, std::string>> names;
  for (int i = 0; i < 30; ++i) names.push_back({"r" + std::to_string(i), "A"});
  const db::RowSet rows = rowsOf(names);
  Report r = a4Report(rows);
  SystemVariable date;
  date.value = SystemValue::CurrentDate;
  date.box = {144.992, 19.844, 14.288, 0};
  r.pageFooter.add(date);
  SystemVariable number;
  number.box = {179.123, 19.844, 1.852, 0};
  number.align = Align::Right;
  r.pageFooter.add(number);

  LayoutOptions options;
  options.format.dateSeparator = '.';
  options.format.shortDateFormat = "dd/mm/yyyy";
  // The time of day is dropped: it is the date that prints.
  options.clock = [] { return TDateTime(TDateTime::fromDate(2025, 1, 31).days() + 0.75); };
  const PageList pages = layoutReport(r, options);
  ASSERT_EQ(pages.pages.size(), 2u);
  // Both are sized to their text: the date is wider than its 14.288 mm box
  // and shows whole.
  EXPECT_EQ(test::lines(pages.pages[0]).back(), "31.01.2025 1");
  EXPECT_EQ(test::lines(pages.pages[1]).back(), "31.01.2025 2");
  // The right-aligned page number grows to the left: its right edge stays.
  const TextRun* two = test::findText(pages.pages[1], "2");
  ASSERT_NE(two, nullptr);
  EXPECT_NEAR(two->left + two->width, 12.7 + 179.123 + 1.852, 1e-9);
  EXPECT_DOUBLE_EQ(two->width, two->textWidth);
}

TEST(Elements, BeforeLayoutRunsAtEveryLayout) {
  const db::RowSet rows = rowsOf({{"a", "A"}});
  Report r = a4Report(rows);
  r.pageHeader.add(label("line", "Ordem Produção:", {2.116, 27.252, 30, 0}, true));
  int runs = 0;
  r.beforeLayout = [&](Report& rep) {
    ++runs;
    findElement<Label>(rep, "line")->text = "Ordem Produção: " + std::to_string(runs);
  };
  EXPECT_NE(test::findText(layoutReport(r).pages[0], "Ordem Produção: 1"), nullptr);
  EXPECT_NE(test::findText(layoutReport(r).pages[0], "Ordem Produção: 2"), nullptr);
}

TEST(Elements, PageHeaderShowsTheRowThatBeganThePage) {
  const db::RowSet rows = rowsOf({{"a1", "Desossa"}, {"a2", "Desossa"}, {"b1", "Miúdo"}});
  Report r = a4Report(rows);
  Group& g = r.main.addGroup("process", "PROCESS");
  g.newPage = true;
  DbText title;
  title.box = {53.446, 3.44, 131.234, 0};
  title.font = {FontStyle::Bold, 14};
  title.field = "PROCESS";
  r.pageHeader.add(title);
  const PageList pages = layoutReport(r);
  ASSERT_EQ(pages.pages.size(), 2u);
  EXPECT_EQ(test::lines(pages.pages[0]), (std::vector<std::string>{"Desossa", "a1", "a2"}));
  EXPECT_EQ(test::lines(pages.pages[1]), (std::vector<std::string>{"Miúdo", "b1"}));
}

}  // namespace
}  // namespace rs::reporting

namespace rs::reporting {
namespace {

// The text renderer used to inspect pages: every primitive in drawing order.
TEST(PageDump, ListsPrimitivesInDrawingOrder) {
  const db::RowSet rows = rowsOf({{"Peças", "A"}});
  Report r;
  r.page = {100, 50, 10, 10, 10, 10};
  r.pageHeader.height = 10;
  Shape grey;
  grey.box = {0, 0, 80, 5};
  grey.fill = Rgb::hex(0xEFEFEF);
  r.pageHeader.add(grey);
  Image logo;
  logo.box = {1, 1, 20, 3};
  logo.bitmap = std::make_shared<Bitmap>(Bitmap{1, 1, {0, 0, 0}});
  r.pageHeader.add(logo);
  Line rule;
  rule.box = {0, 9.5, 80, 0};
  r.pageHeader.add(rule);
  r.main.data = &rows;
  r.main.detail.height = 5;
  DbText name;
  name.box = {0, 1, 30, 0};
  name.field = "NAME";
  name.font = {FontStyle::BoldItalic, 7};
  name.align = Align::Right;
  r.main.detail.add(name);
  EXPECT_EQ(dumpPage(layoutReport(r).pages.at(0)),
            "page 1 100.00x50.00\n"
            "rect 10.00 10.00 80.00x5.00 #EFEFEF\n"
            "image 0 11.00 11.00 20.00x3.00\n"
            "line 10.00 19.50 90.00 19.50 0.75pt #000000\n"
            "text 10.00 21.00 30.00x2.76 bolditalic 7 right \"Peças\"\n");
}

}  // namespace
}  // namespace rs::reporting
