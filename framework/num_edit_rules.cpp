#include "framework/num_edit_rules.h"

#include <algorithm>
#include <charconv>

#include "ui/keys.h"
#include "ui/text_utf.h"

namespace rs::framework {

double numTextValue(std::string_view text, std::string_view ownName, const FormatSettings& fs) {
  if (text == ownName) return 0;
  std::string digits = "0";
  bool separatorSeen = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == fs.decimalSeparator && !separatorSeen) {
      separatorSeen = true;
      digits += '.';
    }
  }
  double value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits != "0" && !text.empty() && text.front() == '-') value = -value;
  return value;
}

std::string numFixedText(double value, int decimals, const FormatSettings& fs) {
  return formatNumber(value, decimals, false, fs);
}

std::string numDisplayText(double value, int decimals, bool thousands, const FormatSettings& fs) {
  return formatNumber(value, decimals, thousands, fs);
}

bool numInRange(double value, double minValue, double maxValue) {
  if (minValue == 0 && maxValue == 0) return true;
  return minValue <= value && value <= maxValue;
}

namespace {

bool allowedKey(char32_t k) {
  using namespace ui::chars;
  return (k >= '0' && k <= '9') || k == ',' || k == '.' || k == '-' || k == Backspace || k == CtrlC || k == CtrlV ||
         k == CtrlX;
}

}  // namespace

NumKeyOutcome filterNumKey(char32_t key, const NumEditBox& box, int decimals, std::string_view ownName,
                           const FormatSettings& fs) {
  NumKeyOutcome out;
  out.box = box;
  std::string& text = out.box.text;  // ASCII in practice; positions below count characters
  ui::TextSelection& sel = out.box.selection;
  const char32_t separator = char32_t(static_cast<unsigned char>(fs.decimalSeparator));
  auto reject = [&] {
    out.key = 0;
    out.beep = true;
    return out;
  };

  // 1. Both separator keys type the locale's separator.
  if (key == ',' || key == '.') key = separator;
  // 2. Digits, the separator (when it is ',' or '.'), '-', backspace and
  // the clipboard keys; anything else beeps.
  if (!allowedKey(key)) return reject();

  const int length = int(ui::utf8Length(text));
  const bool allSelected = sel.length == length;  // an empty box counts as all selected
  const double value = numTextValue(text, ownName, fs);

  // 3. Nothing goes in front of a minus sign but another minus.
  if (value < 0 && sel.start == 0 && sel.length == 0 && key != '-') return reject();
  // 4. No separator without decimal places.
  if (key == separator && decimals == 0) return reject();

  // 5. Minus toggles the sign, unless it replaces the whole text.
  if (key == '-' && !allSelected) {
    int before = length;
    if (value > 0)
      text = "-" + text;
    else if (value < 0)
      text.erase(0, ui::utf8Offset(text, 1));
    int moved = int(ui::utf8Length(text)) - before;
    sel = {std::max(sel.start + moved, 0), 0};
    out.key = 0;
    return out;
  }

  const size_t sepByte = text.find(fs.decimalSeparator);
  const int sepPos = sepByte == std::string::npos ? -1 : int(ui::utf8Length(std::string_view(text).substr(0, sepByte)));

  // 6. The separator jumps to the existing one, or goes in at the caret
  // with at most `decimals` characters after it.
  if (key == separator) {
    if (sepPos >= 0 && !allSelected) {
      sel = {sepPos + 1, 0};
      out.key = 0;
      return out;
    }
    if (!allSelected && length - sel.start > decimals) text.resize(ui::utf8Offset(text, size_t(sel.start + decimals)));
    out.key = key;
    return out;
  }

  // 7. With the decimal places full and the caret among them, a character
  // replaces the last place (or beeps at the end); backspace works as usual.
  if (sepPos >= 0 && sel.start > sepPos && sel.length == 0 && length - sepPos - 1 >= decimals &&
      key != ui::chars::Backspace) {
    if (sel.start == length) return reject();
    text.erase(ui::utf8Offset(text, size_t(length - 1)));
  }

  // 8. The rest is the edit box's.
  out.key = key;
  return out;
}

}  // namespace rs::framework
