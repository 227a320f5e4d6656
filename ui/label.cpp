#include "ui/label.h"

namespace rs::ui {

Label::Label(Form& form, Control* parent, std::string name, std::string caption)
    : Control(form, parent, std::move(name), ControlKind::Label), caption_(std::move(caption)) {}

void Label::setCaption(std::string c) {
  if (c == caption_) return;
  caption_ = std::move(c);
  changed(Aspect::Text);
  invalidate();
}

void Label::setAlignment(Alignment a) {
  alignment_ = a;
  invalidate();
}

void Label::paint(Canvas& canvas) {
  Rect r = canvas.clientRect();
  canvas.fillRect(r, color());
  Font f = font();
  canvas.setFont(f);
  canvas.textRect(r, caption_, showingAndEnabled() ? f.color : colors::grayText, alignment_, false, true);
}

}  // namespace rs::ui
