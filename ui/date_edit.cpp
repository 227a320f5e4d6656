#include "ui/date_edit.h"

#include "base/format_settings.h"
#include "ui/application.h"
#include "ui/text_utf.h"

namespace rs::ui {

DateEdit::DateEdit(Form& form, Control* parent, std::string name) : Edit(form, parent, std::move(name)) {}

std::string DateEdit::maskTemplate() {
  const FormatSettings& fs = moduleFormatSettings();
  std::string mask;
  const std::string& f = fs.shortDateFormat;
  for (size_t i = 0; i < f.size();) {
    char c = char(f[i] | 0x20);
    if (c == 'd' || c == 'm' || c == 'y') {
      size_t j = i;
      while (j < f.size() && char(f[j] | 0x20) == c) ++j;
      size_t places = (c == 'y' && j - i > 2) ? 4 : 2;
      mask.append(places, ' ');
      i = j;
    } else {
      mask += f[i] == '/' ? fs.dateSeparator : f[i];
      ++i;
    }
  }
  return mask;
}

void DateEdit::setDate(std::optional<TDateTime> d) {
  date_ = d ? std::optional<TDateTime>(d->dateOnly()) : std::nullopt;
  showDate();
}

void DateEdit::showDate() {
  std::string t = date_ ? dateToStr(*date_, moduleFormatSettings()) : std::string();
  if (focused()) {
    if (!date_) t = maskTemplate();
    setText(t);
    selectAll();
  } else {
    setText(t);
  }
}

void DateEdit::doEnter() {
  if (!date_) setText(maskTemplate());
  Edit::doEnter();
}

bool DateEdit::doExit() {
  std::string t = text();
  std::string mask = maskTemplate();
  bool blank = true;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] != ' ' && (i >= mask.size() || mask[i] == ' ')) blank = false;
  TDateTime parsed;
  if (blank || t.empty()) {
    date_.reset();
    setText({});
  } else if (t.find(' ') == std::string::npos && tryStrToDate(t, moduleFormatSettings(), parsed)) {
    date_ = parsed.dateOnly();
    setText(dateToStr(*date_, moduleFormatSettings()));
  } else {
    application().beep();
    setText(date_ ? dateToStr(*date_, moduleFormatSettings()) : std::string());
  }
  return Edit::doExit();
}

void DateEdit::mouseDown(MouseButton button, Shift shift, Point at, bool hadFocus) {
  Edit::mouseDown(button, shift, at, hadFocus);
  if (button != MouseButton::Left || hadFocus || !focused()) return;
  std::string t = text();
  std::string mask = maskTemplate();
  size_t p = 0;
  while (p < t.size() && p < mask.size() && !(mask[p] == ' ' && t[p] == ' ')) ++p;
  if (p < t.size()) setSelection({int(p), 0});
}

void DateEdit::keyPress(char32_t& key) {
  using namespace chars;
  if (key == CtrlC || key == CtrlV || key == CtrlX || key == Enter || key == Escape || key == Tab) return;
  std::string mask = maskTemplate();
  std::string t = text();
  if (t.size() != mask.size()) t = mask;  // pasted text: start over from the mask
  TextSelection sel = selection();
  if (sel.length > 0 && sel.length >= int(t.size())) {
    t = mask;
    sel = {0, 0};
  }
  int caret = sel.start;
  if (key == Backspace) {
    int p = caret - 1;
    while (p >= 0 && mask[size_t(p)] != ' ') --p;
    if (p >= 0) {
      t[size_t(p)] = ' ';
      caret = p;
    }
  } else if (key >= '0' && key <= '9') {
    int p = caret;
    while (p < int(mask.size()) && mask[size_t(p)] != ' ') ++p;
    if (p >= int(mask.size())) {
      application().beep();
      key = 0;
      return;
    }
    t[size_t(p)] = char(key);
    caret = p + 1;
    while (caret < int(mask.size()) && mask[size_t(caret)] != ' ') ++caret;
  } else {
    application().beep();
    key = 0;
    return;
  }
  key = 0;  // the box does its own editing
  setText(t);
  setSelection({caret, 0});
}

}  // namespace rs::ui
