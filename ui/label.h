#pragma once
// A caption drawn on its parent's background in the control's font colour
// (grey when disabled). A '&' underlines the next letter.
#include "ui/control.h"

namespace rs::ui {

class Label : public Control {
 public:
  Label(Form& form, Control* parent, std::string name, std::string caption = {});
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);
  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment a);
  std::string naturalName() const override { return caption_; }
  void paint(Canvas& canvas) override;

 private:
  std::string caption_;
  Alignment alignment_ = Alignment::LeftJustify;
};

}  // namespace rs::ui
