#pragma once
// Check boxes and radio buttons. Changing Checked, by the user or in code,
// fires OnClick; checking a radio button unchecks the other radio buttons
// of the same parent.
#include "ui/control.h"

namespace rs::ui {

class CheckBox : public Control {
 public:
  CheckBox(Form& form, Control* parent, std::string name, std::string caption = {});
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);
  bool checked() const { return checked_; }
  void setChecked(bool c);
  char32_t accelerator() const override { return acceleratorOf(caption_); }
  // Its caption, as on the box ('&' left to the backend).
  std::string naturalName() const override { return caption_; }
  // The user pressed the box: toggles it.
  void click() override;

 protected:
  CheckBox(Form& form, Control* parent, std::string name, std::string caption, ControlKind kind);
  virtual void checkedChanged();

 private:
  std::string caption_;
  bool checked_ = false;
};

class RadioButton : public CheckBox {
 public:
  RadioButton(Form& form, Control* parent, std::string name, std::string caption = {});
  // The user pressed the button: checks it.
  void click() override;

 protected:
  void checkedChanged() override;
};

}  // namespace rs::ui
