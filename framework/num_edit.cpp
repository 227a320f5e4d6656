#include "framework/num_edit.h"

#include "base/format_settings.h"
#include "framework/num_edit_rules.h"
#include "ui/application.h"

namespace rs::framework {

TNumEdit::TNumEdit(ui::Form& form, ui::Control* parent, std::string name) : ui::Edit(form, parent, std::move(name)) {
  setAlignment(taRightJustify);
  setAutoHScroll(false);  // text that would run past the box cannot be typed
  setText(FixedText(0));
}

std::string TNumEdit::FixedText(double x) const { return numFixedText(x, FDecimals, moduleFormatSettings()); }

void TNumEdit::SelectAllIfFocused() {
  if (focused()) selectAll();
}

double TNumEdit::Value() const { return numTextValue(text(), name(), moduleFormatSettings()); }

void TNumEdit::SetValue(double x) {
  setText(FixedText(x));
  SelectAllIfFocused();
  invalidate();
}

void TNumEdit::SetDecimals(uint8_t d) {
  double current = Value();
  FDecimals = d;
  setText(FixedText(current));
  SelectAllIfFocused();
  invalidate();
}

void TNumEdit::SetAlignment(ui::Alignment a) {
  if (a == alignment()) return;
  setAlignment(a);  // the edit box is re-created with the new alignment
  SelectAllIfFocused();
}

void TNumEdit::SetShowSeparator(bool s) {
  if (s == FShowSeparator) return;
  FShowSeparator = s;
  invalidate();
}

std::string TNumEdit::DisplayText() const {
  return numDisplayText(Value(), FDecimals, FShowSeparator, moduleFormatSettings());
}

void TNumEdit::doEnter() {
  setText(FixedText(Value()));
  ui::Control::doEnter();
  selectAll();
  invalidate();
}

bool TNumEdit::doExit() {
  if (numInRange(Value(), FMinValue, FMaxValue)) {
    invalidate();
    return ui::Control::doExit();
  }
  if (OnOutOfRange)
    OnOutOfRange(*this);
  else
    ui::application().beep();
  selectAll();
  return false;  // the form takes the focus back here; OnExit does not fire
}

void TNumEdit::keyPress(char32_t& key) {
  NumEditBox box{text(), selection()};
  NumKeyOutcome out = filterNumKey(key, box, FDecimals, name(), moduleFormatSettings());
  if (out.box.text != box.text) setText(out.box.text);
  if (out.box.text != box.text || out.box.selection != box.selection) setSelection(out.box.selection);
  if (out.beep) ui::application().beep();
  key = out.key;
}

void TNumEdit::mouseDown(ui::MouseButton button, ui::Shift shift, ui::Point at, bool hadFocus) {
  ui::Edit::mouseDown(button, shift, at, hadFocus);
  if (button == ui::MouseButton::Left && !hadFocus && focused()) selectAll();
}

void TNumEdit::paint(ui::Canvas& canvas) {
  const std::string text = DisplayText();
  const ui::Font f = font();
  canvas.setFont(f);
  const ui::Color textColor = showingAndEnabled() ? f.color : ui::colors::grayText;

  ui::Rect area = canvas.clientRect();
  const bool flatSingle = borderStyle() == ui::BorderStyle::Single && !ctl3D();
  if (flatSingle) {
    canvas.frameRect(area, ui::colors::windowFrame);
    area = area.inflated(-1);
  }
  const int borderWidth = borderStyle() == ui::BorderStyle::None ? 0 : ctl3D() ? 1 : 2;
  const int leftMargin = borderWidth + (peer() ? peer()->editLeftMargin() : 0);
  const int topMargin = borderWidth;
  const int width = canvas.textWidth(text);

  int x = leftMargin;
  switch (Alignment()) {
    case ui::Alignment::LeftJustify: x = leftMargin; break;
    case ui::Alignment::RightJustify: x = area.right - width - leftMargin - 1; break;
    case ui::Alignment::Center: x = (area.left + area.right - width) / 2; break;
  }
  canvas.fillRect(area, color());
  canvas.textOut(x, topMargin, text, textColor, area);
}

}  // namespace rs::framework
