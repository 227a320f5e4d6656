#include "ui/panel.h"

namespace rs::ui {

Panel::Panel(Form& form, Control* parent, std::string name) : Panel(form, parent, std::move(name), ControlKind::Panel) {}

Panel::Panel(Form& form, Control* parent, std::string name, ControlKind kind) : Control(form, parent, std::move(name), kind) {}

void Panel::setRaised(bool r) {
  raised_ = r;
  invalidate();
}

void Panel::paint(Canvas& canvas) {
  Rect r = canvas.clientRect();
  canvas.fillRect(r, color());
  if (!raised_) return;
  canvas.line({r.left, r.bottom - 1}, {r.left, r.top}, colors::btnHighlight);
  canvas.line({r.left, r.top}, {r.right - 1, r.top}, colors::btnHighlight);
  canvas.line({r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, colors::btnShadow);
  canvas.line({r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}, colors::btnShadow);
}

Bevel::Bevel(Form& form, Control* parent, std::string name) : Control(form, parent, std::move(name), ControlKind::Bevel) {}

void Bevel::setShape(BevelShape s) {
  shape_ = s;
  invalidate();
}

void Bevel::paint(Canvas& canvas) {
  Rect r = canvas.clientRect();
  canvas.fillRect(r, color());
  // A sunken line: shadow above, highlight below.
  auto hline = [&](int y) {
    canvas.line({r.left, y}, {r.right, y}, colors::btnShadow);
    canvas.line({r.left, y + 1}, {r.right, y + 1}, colors::btnHighlight);
  };
  switch (shape_) {
    case BevelShape::TopLine:
      hline(r.top);
      break;
    case BevelShape::BottomLine:
      hline(r.bottom - 2);
      break;
    case BevelShape::Box:
      canvas.frameRect(r, colors::btnShadow);
      canvas.frameRect(r.inflated(-1), colors::btnHighlight);
      break;
  }
}

}  // namespace rs::ui
