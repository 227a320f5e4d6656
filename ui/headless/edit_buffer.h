#pragma once
// The in-memory text box of the headless backend: text, caret and selection,
// and the default editing a native edit control does with a typed character
// or an editing key.
#include <string>

#include "ui/backend.h"
#include "ui/keys.h"

namespace rs::ui::headless {

class EditBuffer {
 public:
  const std::u32string& text() const { return text_; }
  void setText(std::u32string t);
  TextSelection selection() const { return sel_; }
  void setSelection(TextSelection s);

  struct Options {
    bool multiLine = false;
    bool readOnly = false;
    bool wantTabs = false;
    int maxLength = 0;
  };
  // Applies a character as a native edit control does. Returns false when
  // the control refuses it with a beep (maximum length reached).
  bool typeChar(char32_t ch, const Options& o, std::u32string& clipboard);
  // Caret movement and Delete.
  void keyDown(KeyCode key, Shift shift, const Options& o);

 private:
  void replaceSelection(const std::u32string& with);
  std::u32string text_;
  TextSelection sel_;
  int anchor_ = 0;  // the fixed end of a selection made with Shift+arrows
};

}  // namespace rs::ui::headless
