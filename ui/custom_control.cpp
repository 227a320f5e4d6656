#include "ui/custom_control.h"

namespace rs::ui {

CustomControl::CustomControl(Form& form, Control* parent, std::string name)
    : Control(form, parent, std::move(name), ControlKind::Custom) {}

void CustomControl::paint(Canvas& canvas) {
  canvas.fillRect(canvas.clientRect(), color());
  if (OnPaint) OnPaint(*this, canvas);
}

void CustomControl::mouseDown(MouseButton button, Shift shift, Point at, bool hadFocus) {
  if (button == MouseButton::Left && !hadFocus && canFocus()) setFocus();
  Control::mouseDown(button, shift, at, hadFocus);
}

void CustomControl::mouseUp(MouseButton button, Shift shift, Point at) {
  if (OnMouseUp) OnMouseUp(*this, button, shift, at);
}

void CustomControl::mouseMove(Shift shift, Point at) {
  if (OnMouseMove) OnMouseMove(*this, shift, at);
}

}  // namespace rs::ui
