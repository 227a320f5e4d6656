#pragma once
// Containers and lines: Panel (a filled area holding other controls, with
// an optional raised edge) and Bevel (a sunken line or box).
#include "ui/control.h"

namespace rs::ui {

class Panel : public Control {
 public:
  Panel(Form& form, Control* parent, std::string name);
  bool raised() const { return raised_; }
  // A raised edge around the panel (off: flat, no bevel).
  void setRaised(bool r);
  void paint(Canvas& canvas) override;

 protected:
  Panel(Form& form, Control* parent, std::string name, ControlKind kind);

 private:
  bool raised_ = false;
};

enum class BevelShape : uint8_t { Box, TopLine, BottomLine };

class Bevel : public Control {
 public:
  Bevel(Form& form, Control* parent, std::string name);
  BevelShape shape() const { return shape_; }
  void setShape(BevelShape s);
  void paint(Canvas& canvas) override;

 private:
  BevelShape shape_ = BevelShape::Box;
};

}  // namespace rs::ui
