#pragma once
// Text boxes: Edit (one line) and Memo (several lines with a vertical
// scroll bar). While the form is shown the text, caret and selection live in
// the native control; before that, here. Positions count characters.
#include <string>
#include <vector>

#include "ui/control.h"

namespace rs::ui {

class Edit : public Control {
 public:
  Edit(Form& form, Control* parent, std::string name);

  std::string text() const;
  // Replaces the text; the caret goes to the start. Fires OnChange when the
  // text changes.
  void setText(const std::string& utf8);
  TextSelection selection() const;
  void setSelection(TextSelection s);
  int selStart() const { return selection().start; }
  int selLength() const { return selection().length; }
  void selectAll();
  // Length of the text in characters.
  int textLength() const;

  int maxLength() const { return maxLength_; }  // 0: no limit
  void setMaxLength(int n);
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool r);
  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment a);
  BorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(BorderStyle b);
  // Three-dimensional (sunken) border rather than a flat single line.
  bool ctl3D() const { return ctl3D_; }
  void setCtl3D(bool c);
  // Whether the text scrolls sideways as it grows past the box; when off,
  // text that would not fit cannot be typed.
  bool autoHScroll() const { return autoHScroll_; }
  void setAutoHScroll(bool a);
  // Select the whole text when the focus arrives (one-line boxes).
  bool autoSelect() const { return autoSelect_; }
  void setAutoSelect(bool a) { autoSelect_ = a; }

  void doEnter() override;
  void nativeChanged() override;

 protected:
  Edit(Form& form, Control* parent, std::string name, ControlKind kind);

 private:
  std::string text_;
  TextSelection sel_;
  int maxLength_ = 0;
  bool readOnly_ = false;
  Alignment alignment_ = Alignment::LeftJustify;
  BorderStyle borderStyle_ = BorderStyle::Single;
  bool ctl3D_ = true;
  bool autoSelect_ = true;
  bool autoHScroll_ = true;
};

class Memo : public Edit {
 public:
  Memo(Form& form, Control* parent, std::string name);
  // The lines of the text, split at line breaks ("\r\n" or "\n").
  std::vector<std::string> lines() const;
  void setLines(const std::vector<std::string>& lines);
  // Appends a line after the last one.
  void addLine(const std::string& line);
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool w);
  bool wantTabs() const { return wantTabs_; }
  void setWantTabs(bool w) { wantTabs_ = w; }
  bool wantsTab() const override { return wantTabs_; }

 private:
  bool wordWrap_ = true;
  bool wantTabs_ = false;
};

// Splits text into lines at "\r\n" or "\n"; an empty text has no lines, a
// final line break adds no empty line.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace rs::ui
