#include "ui/toolbar.h"

#include "ui/form.h"

namespace rs::ui {

ToolBar::ToolBar(Form& form, Control* parent, std::string name) : Panel(form, parent, std::move(name), ControlKind::ToolBar) {}

void ToolBar::setButtonSize(int width, int height) {
  buttonWidth_ = width;
  buttonHeight_ = height;
  arrange();
}

void ToolBar::childLayoutChanged(Control*) { arrange(); }

void ToolBar::arrange() {
  if (arranging_) return;
  arranging_ = true;
  int x = 0;
  for (Control* c : children()) {
    if (!c->visible()) continue;
    int w = c->width() > 0 ? c->width() : buttonWidth_;
    int h = c->kind() == ControlKind::FlatButton ? (c->height() > 0 ? c->height() : buttonHeight_) : height();
    int y = (height() - h) / 2;
    if (y < 0) y = 0;
    c->setBounds(x, y, w, h);
    x += w;
  }
  arranging_ = false;
}

FlatButton::FlatButton(Form& form, Control* parent, std::string name, std::string caption)
    : Control(form, parent, std::move(name), ControlKind::FlatButton), caption_(std::move(caption)) {
  setTabStop(false);
}

void FlatButton::setCaption(std::string c) {
  caption_ = std::move(c);
  changed(Aspect::Text);
  invalidate();
}

char32_t FlatButton::accelerator() const { return acceleratorOf(caption_); }

void FlatButton::click() {
  if (showingAndEnabled()) Control::click();
}

void FlatButton::mouseDown(MouseButton button, Shift shift, Point at, bool hadFocus) {
  Control::mouseDown(button, shift, at, hadFocus);
  if (button != MouseButton::Left || !showingAndEnabled()) return;
  pressed_ = true;
  invalidate();
}

void FlatButton::mouseUp(MouseButton button, Shift, Point at) {
  if (button != MouseButton::Left || !pressed_) return;
  pressed_ = false;
  invalidate();
  if (Rect::xywh(0, 0, width(), height()).contains(at)) click();
}

void FlatButton::mouseMove(Shift, Point at) {
  bool inside = Rect::xywh(0, 0, width(), height()).contains(at);
  if (inside != hot_) {
    hot_ = inside;
    invalidate();
  }
}

void FlatButton::mouseLeave() {
  if (hot_ || pressed_) {
    hot_ = false;
    pressed_ = false;
    invalidate();
  }
}

void FlatButton::paint(Canvas& canvas) {
  Rect r = canvas.clientRect();
  canvas.fillRect(r, color());
  if (enabled() && (hot_ || pressed_)) {
    Color topLeft = pressed_ ? colors::btnShadow : colors::btnHighlight;
    Color bottomRight = pressed_ ? colors::btnHighlight : colors::btnShadow;
    canvas.line({r.left, r.bottom - 1}, {r.left, r.top}, topLeft);
    canvas.line({r.left, r.top}, {r.right - 1, r.top}, topLeft);
    canvas.line({r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, bottomRight);
    canvas.line({r.right - 1, r.bottom - 1}, {r.left - 1, r.bottom - 1}, bottomRight);
  }
  Font f = font();
  canvas.setFont(f);
  Rect textArea = pressed_ ? Rect{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1} : r;
  canvas.textRect(textArea, caption_, showingAndEnabled() ? f.color : colors::grayText, Alignment::Center, true, true);
}

ToolSeparator::ToolSeparator(Form& form, Control* parent, std::string name, int width, bool divider)
    : Control(form, parent, std::move(name), ControlKind::ToolSeparator), divider_(divider) {
  setBounds(0, 0, width, parent ? parent->height() : 0);
}

void ToolSeparator::paint(Canvas& canvas) {
  Rect r = canvas.clientRect();
  canvas.fillRect(r, color());
  if (!divider_) return;
  int x = (r.left + r.right) / 2 - 1;
  canvas.line({x, r.top + 2}, {x, r.bottom - 2}, colors::btnShadow);
  canvas.line({x + 1, r.top + 2}, {x + 1, r.bottom - 2}, colors::btnHighlight);
}

}  // namespace rs::ui
