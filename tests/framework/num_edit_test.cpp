// The numeric edit: reading and writing Value, the text on entering, the
// range check on leaving, the click that selects all, and what it paints
// without the focus.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/format_settings.h"
#include "framework/num_edit.h"
#include "framework/num_edit_rules.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/headless/headless_backend.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"

namespace rs::framework {
namespace {

using namespace ui::headless;

FormatSettings commaLocale() {
  FormatSettings fs;
  fs.decimalSeparator = ',';
  fs.thousandSeparator = '.';
  return fs;
}

FormatSettings dotLocale() {
  FormatSettings fs;
  fs.decimalSeparator = '.';
  fs.thousandSeparator = ',';
  return fs;
}

struct ValueCase {
  const char* text;
  bool comma;
  double value;
};

std::ostream& operator<<(std::ostream& os, const ValueCase& c) { return os << '"' << c.text << '"'; }

class NumEditValue : public ::testing::TestWithParam<ValueCase> {};

// Reading Value copes with any text, as pasted text is not filtered.
TEST_P(NumEditValue, ReadsTheDigitsAndTheFirstSeparator) {
  const ValueCase& c = GetParam();
  EXPECT_DOUBLE_EQ(numTextValue(c.text, "NumEdit1", c.comma ? commaLocale() : dotLocale()), c.value);
}

INSTANTIATE_TEST_SUITE_P(PastedTexts, NumEditValue,
                         ::testing::Values(ValueCase{"a1b2", true, 12},          // letters skipped
                                           ValueCase{"-12,5", true, -12.5},      // leading minus
                                           ValueCase{"x-5", true, 5},            // minus not first
                                           ValueCase{"5-", true, 5},
                                           ValueCase{"1.234,56", true, 1234.56}, // thousands separators skipped
                                           ValueCase{"1,234.56", false, 1234.56},
                                           ValueCase{"1,2,3", true, 1.23},       // only the first separator counts
                                           ValueCase{"12,", true, 12},
                                           ValueCase{",5", true, 0.5},
                                           ValueCase{"1,5", false, 15},          // a comma is no separator here
                                           ValueCase{"-", true, 0},              // the digit string is just "0"
                                           ValueCase{"- 7", true, -7},
                                           ValueCase{"", true, 0},
                                           ValueCase{"NumEdit1", true, 0},       // the control's own name
                                           ValueCase{"NumEdit12", true, 12}));

struct RangeCase {
  double minValue, maxValue, value;
  bool passes;
};

std::ostream& operator<<(std::ostream& os, const RangeCase& c) {
  return os << "min " << c.minValue << " max " << c.maxValue << " value " << c.value;
}

// A window with the box first and another edit after it.
class NumEditBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetScreen();
    saved = moduleFormatSettings();
    moduleFormatSettings() = commaLocale();
    box = form.add<TNumEdit>(nullptr, "NumEdit1");
    box->setBounds(10, 10, 100, 21);
    other = form.add<ui::Edit>(nullptr, "other");
    box->OnEnter = [this](ui::Component&) { log.push_back("enter " + box->text()); };
    box->OnExit = [this](ui::Component&) { log.push_back("exit"); };
  }
  void TearDown() override { moduleFormatSettings() = saved; }
  FormatSettings saved;
  ui::Form form{"F"};
  TNumEdit* box;
  ui::Edit* other;
  std::vector<std::string> log;
};

class NumEditRange : public NumEditBoxTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(NumEditRange, LeavingTheBox) {
  const RangeCase& c = GetParam();
  box->SetMinValue(c.minValue);
  box->SetMaxValue(c.maxValue);
  form.show();
  box->SetValue(c.value);
  log.clear();
  click(*other);
  if (c.passes) {
    EXPECT_EQ(form.activeControl(), other);
    EXPECT_EQ(log, std::vector<std::string>{"exit"});
    EXPECT_EQ(screen().beeps, 0);
  } else {
    EXPECT_EQ(form.activeControl(), box);
    EXPECT_TRUE(box->peer()->hasFocus());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(screen().beeps, 1);
    EXPECT_EQ(box->selection(), (ui::TextSelection{0, box->textLength()}));
  }
}

INSTANTIATE_TEST_SUITE_P(Bounds, NumEditRange,
                         ::testing::Values(RangeCase{1, 10, 0, false}, RangeCase{1, 10, 11, false},
                                           RangeCase{1, 10, 5, true}, RangeCase{1, 10, 1, true},
                                           RangeCase{1, 10, 10, true},
                                           // A bound left at 0 counts as 0 once the other is set.
                                           RangeCase{1, 0, 0, false}, RangeCase{1, 0, 1, false},
                                           RangeCase{1, 0, -1, false}, RangeCase{0, 10, -1, false},
                                           RangeCase{-5, 0, -3, true},
                                           // Both bounds 0: no range.
                                           RangeCase{0, 0, -99, true}));

TEST_F(NumEditBoxTest, OutOfRangeCallsItsHandlerInsteadOfBeeping) {
  box->SetMinValue(1);
  box->SetMaxValue(10);
  int calls = 0;
  box->OnOutOfRange = [&](ui::Component& sender) {
    EXPECT_EQ(&sender, box);
    ++calls;
  };
  form.show();
  box->SetValue(11);
  pressKey(form, ui::vk::Tab);
  form.setActiveControl(nullptr);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(screen().beeps, 0);
  EXPECT_EQ(form.activeControl(), box);
}

TEST_F(NumEditBoxTest, EnteringShowsPlainFixedTextSelectedAndLeavingPaintsWithSeparators) {
  box->SetValue(1234.5);
  EXPECT_EQ(box->text(), "1234,50");
  EXPECT_EQ(box->DisplayText(), "1.234,50");
  EXPECT_TRUE(box->paintsItself());
  form.setActiveControl(other);
  form.show();
  box->setText("1.234,5");  // pasted while unfocused
  click(*box, 3);
  EXPECT_EQ(log, std::vector<std::string>{"enter 1234,50"});  // rewritten before OnEnter
  EXPECT_EQ(box->selection(), (ui::TextSelection{0, 7}));  // the click selected it all
  EXPECT_FALSE(box->paintsItself());
  click(*box, 3);  // with the focus, a click only places the caret
  EXPECT_EQ(box->selection(), (ui::TextSelection{3, 0}));
  box->SetShowSeparator(false);
  EXPECT_EQ(box->DisplayText(), "1234,50");
}

TEST_F(NumEditBoxTest, WritingValueOrDecimalsRewritesTheTextAndSelectsItWithTheFocus) {
  box->SetValue(-12.345);
  EXPECT_EQ(box->text(), "-12,35");  // halves round away from zero
  box->SetDecimals(0);
  EXPECT_EQ(box->text(), "-12");
  box->SetValue(-0.2);
  EXPECT_EQ(box->text(), "0");  // no minus sign on a zero
  form.show();
  box->SetDecimals(3);
  EXPECT_EQ(box->text(), "0,000");
  EXPECT_EQ(box->selection(), (ui::TextSelection{0, 5}));
  box->setSelection({2, 0});
  box->SetValue(7);
  EXPECT_EQ(box->selection(), (ui::TextSelection{0, 5}));
  box->setSelection({2, 0});
  box->SetAlignment(taCenter);
  EXPECT_EQ(box->selection(), (ui::TextSelection{0, 5}));
}

TEST_F(NumEditBoxTest, TheSeparatorsAreReadAtEachUse) {
  box->SetValue(2.5);
  EXPECT_EQ(box->text(), "2,50");
  moduleFormatSettings() = dotLocale();
  box->SetValue(box->Value());  // "2,50" now reads as 250
  EXPECT_EQ(box->text(), "250.00");
  EXPECT_EQ(box->DisplayText(), "250.00");
}

TEST_F(NumEditBoxTest, TypedWithTheUserKeysFromEnteringToLeaving) {
  form.show();
  EXPECT_EQ(box->text(), "0,00");
  typeText(form, "1234.567");  // the whole text was selected: typing replaces it
  EXPECT_EQ(box->text(), "1234,56");
  pressKey(form, ui::vk::Home);
  typeText(form, "-");
  EXPECT_EQ(box->text(), "-1234,56");
  pressKey(form, ui::vk::Tab);
  EXPECT_DOUBLE_EQ(box->Value(), -1234.56);
  EXPECT_EQ(box->DisplayText(), "-1.234,56");
  EXPECT_EQ(screen().beeps, 1);  // the 7 after two places
}

struct PaintCase {
  const char* name;
  ui::Alignment alignment;
  ui::BorderStyle border;
  bool ctl3D;
  int width;
  bool framed;
  int x, y;
};

std::ostream& operator<<(std::ostream& os, const PaintCase& c) { return os << c.name; }

class NumEditPaint : public NumEditBoxTest, public ::testing::WithParamInterface<PaintCase> {};

// "1.234,50" is 8 characters, 48 pixels wide with the headless metrics; the
// headless edit box has a left text margin of 2.
TEST_P(NumEditPaint, PlacesTheTextByAlignmentBorderAndMargins) {
  const PaintCase& c = GetParam();
  static_assert(ui::headless::HeadlessControlPeer::kEditLeftMargin == 2);
  box->setBounds(10, 10, c.width, 21);
  box->SetAlignment(c.alignment);
  box->setBorderStyle(c.border);
  box->setCtl3D(c.ctl3D);
  box->SetValue(1234.5);
  form.setActiveControl(other);
  form.show();
  auto canvas = paint(*box);
  const auto& ops = canvas.ops();
  ui::Rect area = ui::Rect::xywh(0, 0, c.width, 21);
  size_t i = 0;
  if (c.framed) {
    ASSERT_EQ(ops.at(i).kind, DrawOp::Kind::Frame);
    EXPECT_EQ(ops.at(i).rect, area);
    EXPECT_EQ(ops.at(i).color, ui::colors::windowFrame);
    area = area.inflated(-1);
    ++i;
  }
  ASSERT_EQ(ops.at(i).kind, DrawOp::Kind::Fill);
  EXPECT_EQ(ops.at(i).rect, area);
  EXPECT_EQ(ops.at(i).color, ui::colors::window);
  ASSERT_EQ(ops.at(i + 1).kind, DrawOp::Kind::Text);
  EXPECT_EQ(ops.at(i + 1).text, "1.234,50");
  EXPECT_EQ(ops.at(i + 1).at, (ui::Point{c.x, c.y}));
  EXPECT_EQ(ops.at(i + 1).rect, area);  // clipped to the area
  EXPECT_EQ(ops.at(i + 1).color, ui::colors::black);
  EXPECT_EQ(ops.size(), i + 2);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, NumEditPaint,
    ::testing::Values(
        // right: right edge - width - left margin - 1; margin = border width + 2
        PaintCase{"Right3D", taRightJustify, ui::BorderStyle::Single, true, 100, false, 100 - 48 - 3 - 1, 1},
        PaintCase{"RightFlat", taRightJustify, ui::BorderStyle::Single, false, 100, true, 99 - 48 - 4 - 1, 2},
        PaintCase{"RightNoBorder", taRightJustify, ui::BorderStyle::None, true, 100, false, 100 - 48 - 2 - 1, 0},
        PaintCase{"Left3D", taLeftJustify, ui::BorderStyle::Single, true, 100, false, 3, 1},
        PaintCase{"LeftFlat", taLeftJustify, ui::BorderStyle::Single, false, 100, true, 4, 2},
        PaintCase{"LeftNoBorder", taLeftJustify, ui::BorderStyle::None, false, 100, false, 2, 0},
        PaintCase{"Center3D", taCenter, ui::BorderStyle::Single, true, 100, false, 26, 1},
        // (1 + 100 - 48) / 2 = 26.5, the fraction dropped
        PaintCase{"CenterFlatOdd", taCenter, ui::BorderStyle::Single, false, 101, true, 26, 2},
        PaintCase{"CenterOverflowing", taCenter, ui::BorderStyle::Single, true, 40, false, -4, 1}),
    [](const ::testing::TestParamInfo<PaintCase>& i) { return std::string(i.param.name); });

TEST_F(NumEditBoxTest, PaintsGreyTextWhenDisabled) {
  box->SetValue(3);
  box->setEnabled(false);
  form.show();
  auto canvas = paint(*box);
  ASSERT_EQ(canvas.texts().size(), 1u);
  EXPECT_EQ(canvas.texts()[0]->color, ui::colors::grayText);
  EXPECT_EQ(canvas.texts()[0]->text, "3,00");
}

}  // namespace
}  // namespace rs::framework
