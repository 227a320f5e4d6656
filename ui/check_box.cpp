#include "ui/check_box.h"

#include "ui/form.h"

namespace rs::ui {

CheckBox::CheckBox(Form& form, Control* parent, std::string name, std::string caption)
    : CheckBox(form, parent, std::move(name), std::move(caption), ControlKind::CheckBox) {}

CheckBox::CheckBox(Form& form, Control* parent, std::string name, std::string caption, ControlKind kind)
    : Control(form, parent, std::move(name), kind), caption_(std::move(caption)) {}

void CheckBox::setCaption(std::string c) {
  caption_ = std::move(c);
  changed(Aspect::Text);
}

void CheckBox::setChecked(bool c) {
  if (c == checked_) return;
  checked_ = c;
  changed(Aspect::Checked);
  checkedChanged();
  fire(OnClick);
}

void CheckBox::checkedChanged() {}

void CheckBox::click() {
  if (showingAndEnabled()) setChecked(!checked_);
}

RadioButton::RadioButton(Form& form, Control* parent, std::string name, std::string caption)
    : CheckBox(form, parent, std::move(name), std::move(caption), ControlKind::RadioButton) {}

void RadioButton::click() {
  if (showingAndEnabled()) setChecked(true);
}

void RadioButton::checkedChanged() {
  if (!checked()) return;
  auto uncheck = [&](Control* c) {
    if (c != this && c->kind() == ControlKind::RadioButton) static_cast<RadioButton*>(c)->setChecked(false);
  };
  if (parent()) {
    for (Control* c : parent()->children()) uncheck(c);
  } else {
    for (const auto& c : form().controls())
      if (!c->parent()) uncheck(c.get());
  }
}

}  // namespace rs::ui
