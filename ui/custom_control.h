#pragma once
// A host for controls that draw themselves and take the focus (the page
// viewer): painting, mouse and keys come to the handlers below; everything
// else is the ordinary control's.
#include <functional>

#include "ui/control.h"

namespace rs::ui {

class CustomControl : public Control {
 public:
  CustomControl(Form& form, Control* parent, std::string name);

  std::function<void(CustomControl& sender, Canvas& canvas)> OnPaint;
  std::function<void(CustomControl& sender, MouseButton button, Shift shift, Point at)> OnMouseUp;
  std::function<void(CustomControl& sender, Shift shift, Point at)> OnMouseMove;

  void paint(Canvas& canvas) override;
  void mouseDown(MouseButton button, Shift shift, Point at, bool hadFocus) override;
  void mouseUp(MouseButton button, Shift shift, Point at) override;
  void mouseMove(Shift shift, Point at) override;
};

}  // namespace rs::ui
