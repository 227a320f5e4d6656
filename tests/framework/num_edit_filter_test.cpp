// The numeric edit's key filter, typed by the headless user into a focused
// box: each case sets the text and the caret (or selection), types one key
// and checks the text, the caret and whether the box beeped.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/format_settings.h"
#include "framework/num_edit.h"
#include "ui/form.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"

namespace rs::framework {
namespace {

using namespace ui::headless;

struct FilterCase {
  const char* name;
  char decimalSeparator;
  int decimals;
  const char* text;
  int selStart, selLength;
  char32_t key;  // a character, or one of the control codes
  const char* expectedText;
  int expectedCaret;
  bool beeps;
};

std::ostream& operator<<(std::ostream& os, const FilterCase& c) { return os << c.name; }

class NumEditFilter : public ::testing::TestWithParam<FilterCase> {
 protected:
  void SetUp() override {
    resetScreen();
    saved = moduleFormatSettings();
    moduleFormatSettings().decimalSeparator = GetParam().decimalSeparator;
    moduleFormatSettings().thousandSeparator = GetParam().decimalSeparator == ',' ? '.' : ',';
  }
  void TearDown() override { moduleFormatSettings() = saved; }
  FormatSettings saved;
};

void typeKey(ui::Form& form, char32_t key) {
  using namespace ui;
  switch (key) {
    case chars::Backspace: pressKey(form, vk::Back); break;
    case chars::Enter: pressKey(form, vk::Return); break;
    case chars::Escape: pressKey(form, vk::Escape); break;
    case chars::CtrlC: case chars::CtrlV: case chars::CtrlX: case 1: case 26:
      pressKey(form, KeyCode('A' + key - 1), Shift::Ctrl);
      break;
    default: typeText(form, std::string(1, char(key)));
  }
}

TEST_P(NumEditFilter, TypingOneKey) {
  const FilterCase& c = GetParam();
  ui::Form form("F");
  auto* box = form.add<TNumEdit>(nullptr, "NumEdit1");
  box->SetDecimals(uint8_t(c.decimals));
  form.show();
  box->setText(c.text);
  box->setSelection({c.selStart, c.selLength});
  typeKey(form, c.key);
  EXPECT_EQ(box->text(), c.expectedText);
  EXPECT_EQ(box->selection(), (ui::TextSelection{c.expectedCaret, 0}));
  EXPECT_EQ(screen().beeps, c.beeps ? 1 : 0);
}

constexpr char32_t BS = ui::chars::Backspace, ENTER = ui::chars::Enter, ESC = ui::chars::Escape,
                   CTRL_A = 1, CTRL_Z = 26, CTRL_C = ui::chars::CtrlC, CTRL_X = ui::chars::CtrlX;

INSTANTIATE_TEST_SUITE_P(
    Cases, NumEditFilter,
    ::testing::Values(
        // Separator keys type the locale's separator.
        FilterCase{"CommaLocaleDotTypesComma", ',', 2, "12", 2, 0, '.', "12,", 3, false},
        FilterCase{"CommaLocaleCommaTypesComma", ',', 2, "12", 2, 0, ',', "12,", 3, false},
        FilterCase{"DotLocaleCommaTypesDot", '.', 2, "12", 2, 0, ',', "12.", 3, false},
        FilterCase{"SeparatorNeitherCommaNorDotAllowsNoDecimals", ';', 2, "12", 2, 0, ',', "12", 2, true},
        FilterCase{"SeparatorNeitherCommaNorDotTypedItself", ';', 2, "12", 2, 0, ';', "12", 2, true},
        // The decimal-place limit.
        FilterCase{"FullDecimalsCaretInsideReplacesTheLastPlace", ',', 2, "12,34", 4, 0, '5', "12,35", 5, false},
        FilterCase{"FullDecimalsCaretAtEndBeeps", ',', 2, "12,34", 5, 0, '5', "12,34", 5, true},
        FilterCase{"FullDecimalsBackspaceInsideDeletesOne", ',', 2, "12,34", 4, 0, BS, "12,4", 3, false},
        FilterCase{"FullDecimalsBackspaceAtEndDeletesOne", ',', 2, "12,34", 5, 0, BS, "12,3", 4, false},
        FilterCase{"DotLocaleFullDecimalsCaretInside", '.', 2, "12.34", 3, 0, '9', "12.93", 4, false},
        FilterCase{"FullDecimalsWithASelectionTypesOverIt", ',', 2, "12,34", 3, 1, '9', "12,94", 4, false},
        FilterCase{"DecimalsNotFullTypeAtTheEnd", ',', 2, "1,2", 3, 0, '5', "1,25", 4, false},
        FilterCase{"DigitsBeforeTheSeparatorAreFree", ',', 2, "12,34", 1, 0, '7', "172,34", 2, false},
        // Decimals 0.
        FilterCase{"NoDecimalsSeparatorBeeps", ',', 0, "12", 2, 0, ',', "12", 2, true},
        FilterCase{"NoDecimalsDotBeeps", '.', 0, "12", 2, 0, '.', "12", 2, true},
        // Minus toggles the sign.
        FilterCase{"MinusOnZeroChangesNothing", ',', 2, "0,00", 1, 0, '-', "0,00", 1, false},
        FilterCase{"MinusOnPositiveAddsTheSign", ',', 2, "5,00", 1, 0, '-', "-5,00", 2, false},
        FilterCase{"MinusOnNegativeRemovesTheSign", ',', 2, "-5,00", 2, 0, '-', "5,00", 1, false},
        FilterCase{"MinusWithAPartialSelection", ',', 2, "15,00", 1, 2, '-', "-15,00", 2, false},
        FilterCase{"MinusReplacesAWholeSelection", ',', 2, "5,00", 0, 4, '-', "-", 1, false},
        FilterCase{"MinusInAnEmptyBoxGoesIn", ',', 2, "", 0, 0, '-', "-", 1, false},
        // Nothing in front of a minus sign.
        FilterCase{"DigitBeforeTheMinusBeeps", ',', 2, "-5,00", 0, 0, '7', "-5,00", 0, true},
        FilterCase{"BackspaceBeforeTheMinusBeeps", ',', 2, "-5,00", 0, 0, BS, "-5,00", 0, true},
        FilterCase{"MinusBeforeTheMinusToggles", ',', 2, "-5,00", 0, 0, '-', "5,00", 0, false},
        // The separator jumps or goes in.
        FilterCase{"SeparatorJumpsToTheExistingOne", ',', 2, "12,34", 1, 0, ',', "12,34", 3, false},
        FilterCase{"DotJumpsInACommaLocale", ',', 2, "12,34", 0, 0, '.', "12,34", 3, false},
        FilterCase{"SeparatorCutsTheTextToTheDecimals", ',', 2, "12345", 1, 0, ',', "1,23", 2, false},
        FilterCase{"SeparatorWithFewDigitsAfterKeepsThem", ',', 2, "12345", 3, 0, ',', "123,45", 4, false},
        FilterCase{"SeparatorReplacesAWholeSelection", ',', 2, "12,34", 0, 5, ',', ",", 1, false},
        // Refused characters.
        FilterCase{"EnterBeeps", ',', 2, "12", 2, 0, ENTER, "12", 2, true},
        FilterCase{"EscBeeps", ',', 2, "12", 2, 0, ESC, "12", 2, true},
        FilterCase{"LetterBeeps", ',', 2, "12", 2, 0, 'a', "12", 2, true},
        FilterCase{"BlankBeeps", ',', 2, "12", 2, 0, ' ', "12", 2, true},
        FilterCase{"CtrlABeeps", ',', 2, "12", 0, 0, CTRL_A, "12", 0, true},
        FilterCase{"CtrlZBeeps", ',', 2, "12", 2, 0, CTRL_Z, "12", 2, true},
        // The clipboard keys pass; in full decimals they take the last place
        // first, like any other accepted character.
        FilterCase{"CtrlCPasses", ',', 2, "12", 2, 0, CTRL_C, "12", 2, false},
        FilterCase{"CtrlXInFullDecimalsDropsTheLastPlace", ',', 2, "12,34", 4, 0, CTRL_X, "12,3", 4, false}),
    [](const ::testing::TestParamInfo<FilterCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace rs::framework
