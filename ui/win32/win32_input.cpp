// Keyboard messages to the portable dispatch. A key consumed on its way
// down also swallows the character that TranslateMessage made from it, as
// the toolkit does (Tab, shortcuts): Form::dispatchKeyDown takes it out of
// the queue before the key's handlers run (Backend::holdPendingChars) and
// puts it back only when the key was not consumed.
#include "ui/form.h"
#include "ui/win32/win32_common.h"
#include "ui/win32/win32_control_peer.h"

namespace rs::ui::win32 {

bool onKeyDown(Form& form, Control* target, WPARAM key) {
  bool consumed = true;  // a failing handler ends the key
  callSafely([&] {
    KeyCode k = KeyCode(key);
    consumed = form.dispatchKeyDown(target, k, currentShift());
  });
  return consumed;
}

bool onChar(Form& form, Control* target, WPARAM& ch) {
  if (ch >= 0xD800 && ch <= 0xDFFF) return false;  // surrogate halves go to the control as they are
  bool consumed = true;
  char32_t c = char32_t(ch);
  callSafely([&] { consumed = form.dispatchChar(target, c); });
  if (!consumed) ch = WPARAM(c);
  return consumed;
}

bool onSysChar(Form& form, WPARAM ch) {
  bool found = true;
  callSafely([&] { found = form.dispatchAccelerator(char32_t(ch)); });
  return found;
}

bool forwardToChild(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND:
      if (auto* p = controlPeerOf(reinterpret_cast<HWND>(lp))) {
        bool handled = false;
        callSafely([&] { handled = p->onCommand(HIWORD(wp)); });
        result = 0;
        return handled;
      }
      return false;
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lp);
      if (auto* p = controlPeerOf(nm->hwndFrom)) {
        bool handled = false;
        callSafely([&] { handled = p->onNotify(nm, result); });
        return handled;
      }
      return false;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      if (auto* p = controlPeerOf(reinterpret_cast<HWND>(lp))) {
        bool handled = false;
        callSafely([&] { handled = p->onCtlColor(reinterpret_cast<HDC>(wp), result); });
        return handled;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace rs::ui::win32
