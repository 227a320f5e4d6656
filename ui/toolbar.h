#pragma once
// A toolbar strip with flat buttons and separators, laid out left to right
// in creation order. Flat buttons never take the focus; the underlined
// letter of a caption pressed with Alt presses the button; the hint shows as
// a tooltip when the pointer rests on the button.
#include "ui/panel.h"

namespace rs::ui {

class ToolBar : public Panel {
 public:
  ToolBar(Form& form, Control* parent, std::string name);
  int buttonWidth() const { return buttonWidth_; }
  int buttonHeight() const { return buttonHeight_; }
  void setButtonSize(int width, int height);
  // Places the visible children left to right; runs by itself when a child
  // is added, resized or shown.
  void arrange();
  void childLayoutChanged(Control* child) override;

 private:
  bool arranging_ = false;
  int buttonWidth_ = 23;
  int buttonHeight_ = 22;
};

class FlatButton : public Control {
 public:
  FlatButton(Form& form, Control* parent, std::string name, std::string caption = {});
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);
  bool focusable() const override { return false; }
  char32_t accelerator() const override;
  // A picture button is named by its hint.
  std::string naturalName() const override { return caption_.empty() ? hint() : caption_; }

  void click() override;
  void mouseDown(MouseButton button, Shift shift, Point at, bool hadFocus) override;
  void mouseUp(MouseButton button, Shift shift, Point at) override;
  void mouseMove(Shift shift, Point at) override;
  void mouseLeave() override;
  void paint(Canvas& canvas) override;

  bool hot() const { return hot_; }
  bool pressed() const { return pressed_; }

 private:
  std::string caption_;
  bool hot_ = false;
  bool pressed_ = false;
};

class ToolSeparator : public Control {
 public:
  // A gap of `width` pixels; a divider also draws an etched line.
  ToolSeparator(Form& form, Control* parent, std::string name, int width, bool divider = false);
  bool divider() const { return divider_; }
  void paint(Canvas& canvas) override;

 private:
  bool divider_;
};

}  // namespace rs::ui
