#pragma once
// The numeric edit's rules on plain text, apart from any window: how its
// text reads as a number, how a number is written back, and how a typed
// character is filtered. TNumEdit applies them to its edit box.
//
// The separators come from the FormatSettings passed in; the control reads
// the module's settings at each use.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/format_settings.h"
#include "ui/backend.h"

namespace rs::framework {

// The number a text stands for. The text equal to the control's own name
// reads 0. Otherwise: "0", then every digit of the text and its first
// decimal separator, in order (everything else is skipped), read as a
// number; negative when the text begins with '-' and the digits are not
// just "0". Never fails.
double numTextValue(std::string_view text, std::string_view ownName, const FormatSettings& fs);

// The number in fixed notation with `decimals` places: a leading '-' when
// negative, the decimal separator, no thousands separators. Halfway cases
// round away from zero.
std::string numFixedText(double value, int decimals, const FormatSettings& fs);

// The text shown without the focus: as numFixedText, with thousands
// separators when `thousands` is set.
std::string numDisplayText(double value, int decimals, bool thousands, const FormatSettings& fs);

// The range check on leaving the box: passes when both bounds are 0, else
// only when minValue <= value <= maxValue.
bool numInRange(double value, double minValue, double maxValue);

// The edit box as the key filter sees it; the caret is selection.start.
struct NumEditBox {
  std::string text;
  ui::TextSelection selection;
  friend bool operator==(const NumEditBox&, const NumEditBox&) = default;
};

struct NumKeyOutcome {
  // What reaches the edit box's default editing; 0 when the filter
  // consumed or rejected the character.
  char32_t key = 0;
  // The character was rejected: the default beep sounds.
  bool beep = false;
  // The box after the filter's own changes (the sign toggled, the caret
  // moved to the separator, the text cut), before the default editing.
  NumEditBox box;
};

// Filters one typed character (after the control's own key-press event).
NumKeyOutcome filterNumKey(char32_t key, const NumEditBox& box, int decimals, std::string_view ownName,
                           const FormatSettings& fs);

}  // namespace rs::framework
