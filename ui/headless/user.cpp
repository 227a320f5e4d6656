#include "ui/headless/user.h"

#include "ui/application.h"
#include "ui/check_box.h"
#include "ui/headless/headless_backend.h"
#include "ui/headless/screen.h"
#include "ui/text_utf.h"

namespace rs::ui::headless {

namespace {

KeyCode keyFor(char32_t c) {
  if (c >= 'a' && c <= 'z') return KeyCode(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return KeyCode(c);
  switch (c) {
    case ',': return vk::OemComma;
    case '.': return vk::OemPeriod;
    case '-': return vk::OemMinus;
    case ' ': return vk::Space;
    case '\r': return vk::Return;
    case '\t': return vk::Tab;
    default: return 0;
  }
}

// The character a key produces, as the keyboard driver would translate it.
char32_t charFor(KeyCode key, Shift shift) {
  if (has(shift, Shift::Ctrl)) {
    if (key >= 'A' && key <= 'Z') return char32_t(key - 'A' + 1);
    return 0;
  }
  switch (key) {
    case vk::Return: return chars::Enter;
    case vk::Escape: return chars::Escape;
    case vk::Back: return chars::Backspace;
    case vk::Tab: return chars::Tab;
    case vk::Space: return ' ';
    case vk::OemComma: return ',';
    case vk::OemPeriod: return '.';
    case vk::OemMinus: return '-';
    default: break;
  }
  if (key >= '0' && key <= '9') return key;
  if (key >= 'A' && key <= 'Z') return has(shift, Shift::Shift) ? key : char32_t(key - 'A' + 'a');
  return 0;
}

bool isTextBox(const Control& c) { return c.kind() == ControlKind::Edit || c.kind() == ControlKind::Memo; }

void defaultKeyDown(Control& target, KeyCode key, Shift shift) {
  HeadlessControlPeer* peer = peerOf(target);
  if (!peer) return;
  if (isTextBox(target)) {
    std::u32string before = peer->buffer().text();
    peer->buffer().keyDown(key, shift, peer->editOptions());
    if (peer->buffer().text() != before) target.nativeChanged();
  } else if (target.kind() == ControlKind::ComboBox) {
    auto& list = static_cast<ComboBox&>(target);
    if (key == vk::Down) list.userPicked(list.itemIndex() + 1);
    if (key == vk::Up && list.itemIndex() > 0) list.userPicked(list.itemIndex() - 1);
  }
}

void defaultChar(Control& target, char32_t ch) {
  HeadlessControlPeer* peer = peerOf(target);
  if (!peer) return;
  if (isTextBox(target)) {
    std::u32string before = peer->buffer().text();
    if (!peer->buffer().typeChar(ch, peer->editOptions(), screen().clipboard)) application().beep();
    if (peer->buffer().text() != before) target.nativeChanged();
  } else if ((target.kind() == ControlKind::CheckBox || target.kind() == ControlKind::RadioButton) && ch == ' ') {
    target.click();
  }
}

// WM_CHAR or, with Alt, WM_SYSCHAR reaching the window that had the focus.
void deliverChar(Form& form, Control* target, Shift shift, char32_t ch) {
  application().guarded([&] {
    if (has(shift, Shift::Alt)) {
      form.dispatchAccelerator(ch);
      return;
    }
    char32_t c = ch;
    if (!form.dispatchChar(target, c) && target) defaultChar(*target, c);
  });
}

void sendKey(Form& form, KeyCode key, Shift shift, char32_t ch) {
  Control* target = form.activeControl();
  // As on Windows, the keyboard translation queues the character before the
  // key-down is handled; the dispatch holds it back from the key's handlers
  // and drops it when the key is consumed.
  if (ch != 0) queueChar([&form, target, shift, ch] { deliverChar(form, target, shift, ch); });
  application().guarded([&] {
    KeyCode k = key;
    bool consumed = k != 0 && form.dispatchKeyDown(target, k, shift);
    if (!consumed && target && k != 0) defaultKeyDown(*target, k, shift);
  });
  deliverQueuedChars();
}

Point centre(const Control& c) { return {c.width() / 2, c.height() / 2}; }

}  // namespace

void typeText(Form& form, std::string_view utf8) {
  for (char32_t c : toU32(utf8)) {
    Shift shift = (c >= 'A' && c <= 'Z') ? Shift::Shift : Shift::None;
    sendKey(form, keyFor(c), shift, c);
  }
}

void pressKey(Form& form, KeyCode key, Shift shift) {
  char32_t ch = has(shift, Shift::Alt) ? char32_t(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key) : charFor(key, shift);
  sendKey(form, key, shift, ch);
}

void pressAlt(Form& form, char letter) {
  KeyCode key = KeyCode(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
  pressKey(form, key, Shift::Alt);
}

void click(Control& control, std::optional<int> caret) {
  Form& form = control.form();
  bool hadFocus = control.focused();
  bool proceed = true;
  application().guarded([&] {
    if (control.focusable() && !hadFocus) {
      if (!control.canFocus()) {
        proceed = false;
        return;
      }
      form.setActiveControl(&control);
      if (form.activeControl() != &control) {
        proceed = false;  // the control that had the focus kept it
        return;
      }
    }
    if (isTextBox(control)) {
      auto& edit = static_cast<Edit&>(control);
      edit.setSelection({caret ? *caret : edit.textLength(), 0});
    }
    control.mouseDown(MouseButton::Left, Shift::None, centre(control), hadFocus);
  });
  if (!proceed) return;
  application().guarded([&] { control.mouseUp(MouseButton::Left, Shift::None, centre(control)); });
  if (control.kind() != ControlKind::FlatButton && control.kind() != ControlKind::Grid)
    application().guarded([&] { control.click(); });
}

void doubleClick(Control& control) {
  click(control);
  application().guarded([&] { control.doubleClick(); });
}

void turnWheel(Control& control, int notches, Shift shift) {
  application().guarded([&] { deliverMouseWheel(control, notches * 120, shift); });
}

void rightClick(Control& control) {
  application().guarded([&] {
    Rect r = control.screenRect();
    control.form().contextMenuRequested(&control, {r.left + control.width() / 2, r.top + control.height() / 2});
  });
}

void clickCell(Grid& grid, int row, int col) {
  application().guarded([&] {
    if (!grid.focused()) {
      grid.form().setActiveControl(&grid);
      if (!grid.focused()) return;
    }
    grid.userClickedCell(row, col);
  });
}

void doubleClickCell(Grid& grid, int row, int col) {
  clickCell(grid, row, col);
  application().guarded([&] { grid.userDoubleClicked(row, col); });
}

void clickTitle(Grid& grid, int col) {
  application().guarded([&] { grid.userClickedTitle(col); });
}

void pick(ComboBox& list, int index) {
  application().guarded([&] {
    if (!list.focused()) list.form().setActiveControl(&list);
    list.userChose(index);
  });
}

void select(Edit& edit, int start, int length) { edit.setSelection({start, length}); }

void closeBox(Form& form) {
  application().guarded([&] { form.closeRequested(); });
}

void setClipboard(std::string_view utf8) { screen().clipboard = toU32(utf8); }

RecordingCanvas paint(Control& control) {
  const DpiScale& s = control.form().dpiScale();
  RecordingCanvas canvas(Rect::xywh(0, 0, s.toDevice(control.width()), s.toDevice(control.height())));
  control.paint(canvas);
  return canvas;
}

}  // namespace rs::ui::headless
