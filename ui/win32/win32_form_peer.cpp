#include "ui/win32/win32_form_peer.h"

#include <commctrl.h>
#include <windowsx.h>

#include <string>

#include "base/errors.h"
#include "ui/win32/win32_common.h"
#include "ui/win32/win32_control_peer.h"

namespace rs::ui::win32 {

LRESULT CALLBACK formWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  FloatingPointGuard fpu;  // the host's loop may call with exceptions unmasked
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* peer = reinterpret_cast<Win32FormPeer*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!peer || msg == WM_NCCREATE) return DefWindowProcW(h, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // Destroyed from outside (our own destruction detaches first): its
    // owner went. A modal loop on it ends; the next showing builds it anew.
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    peer->windowDestroyed();
    return DefWindowProcW(h, msg, wp, lp);
  }
  return peer->handle(h, msg, wp, lp);
}

Win32FormPeer::Win32FormPeer(Form& form) : form_(form) {
  DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  // Owned by the hidden window until it shows (see show).
  owner_ = ownerWindow();
  hwnd_.reset(CreateWindowExW(exStyle, kFormClass, wide(form.caption()).c_str(), style(), CW_USEDEFAULT, CW_USEDEFAULT,
                              100, 100, owner_, nullptr, moduleInstance(), this));
  if (!hwnd_) throw rs::Error("Cannot create the window '" + form.caption() + "' (error " + std::to_string(GetLastError()) + ")");
  // Before the controls' windows are made: they are placed at this scale.
  form.setDpi(windowDpi(hwnd()));
  place();
}

void Win32FormPeer::windowDestroyed() {
  hwnd_.release();
  tooltip_.release();  // owned by the form's window: gone with it
}

void Win32FormPeer::setOwner(HWND owner) {
  if (owner == owner_) return;
  owner_ = owner;
  SetWindowLongPtrW(hwnd(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
}

void Win32FormPeer::activateOwner() {
  if (!hwnd_ || !IsWindowVisible(hwnd())) return;
  if (GetActiveWindow() != hwnd() && GetForegroundWindow() != hwnd()) return;  // not ours to hand on
  if (owner_ && !isOwnerWindow(owner_) && IsWindow(owner_) && IsWindowVisible(owner_) && IsWindowEnabled(owner_))
    SetActiveWindow(owner_);
}

Win32FormPeer::~Win32FormPeer() {
  tooltip_.reset();
  if (hwnd_) SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, 0);
}

DWORD Win32FormPeer::style() const {
  DWORD s = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
  const BorderIcons& icons = form_.borderIcons();
  if (icons.systemMenu) s |= WS_SYSMENU;
  if (icons.minimize) s |= WS_MINIMIZEBOX;
  if (icons.maximize) s |= WS_MAXIMIZEBOX;
  return s;
}

SIZE Win32FormPeer::windowSize() const {
  const DpiScale& s = form_.dpiScale();
  RECT r{0, 0, s.toDevice(form_.clientWidth()), s.toDevice(form_.clientHeight())};
  adjustWindowRect(r, DWORD(GetWindowLongW(hwnd(), GWL_STYLE)), DWORD(GetWindowLongW(hwnd(), GWL_EXSTYLE)), s.dpi());
  return {r.right - r.left, r.bottom - r.top};
}

void Win32FormPeer::place() {
  const SIZE size = windowSize();
  const int w = size.cx, h = size.cy;
  int x, y;
  if (form_.position() == FormPosition::ScreenCenter) {
    // Centred on the work area of the monitor that the owner is on (the
    // host's), not the primary one.
    RECT work{};
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    HWND by = owner_ && !isOwnerWindow(owner_) ? owner_ : GetActiveWindow();
    HMONITOR monitor = by ? MonitorFromWindow(by, MONITOR_DEFAULTTONEAREST) : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (monitor && GetMonitorInfoW(monitor, &mi))
      work = mi.rcWork;
    else
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    x = work.left + (work.right - work.left - w) / 2;
    y = work.top + (work.bottom - work.top - h) / 2;
  } else {
    x = form_.dpiScale().toDevice(form_.designedPosition().x);
    y = form_.dpiScale().toDevice(form_.designedPosition().y);
  }
  SetWindowPos(hwnd(), nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32FormPeer::movedToDpi(int dpi, const RECT& suggested) {
  // The controls first, at the new scale; then the window, where the system
  // suggests, at the size of the same client area at the new scale (the
  // suggestion scales the whole window, frame included, which need not
  // give the client area exactly).
  callSafely([&] { form_.setDpi(dpi); });
  if (IsZoomed(hwnd())) {
    SetWindowPos(hwnd(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  const SIZE size = windowSize();
  SetWindowPos(hwnd(), nullptr, suggested.left, suggested.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32FormPeer::changed(FormAspect aspect) {
  switch (aspect) {
    case FormAspect::Caption: SetWindowTextW(hwnd(), wide(form_.caption()).c_str()); break;
    case FormAspect::ClientSize: place(); break;
    case FormAspect::Color:
    case FormAspect::Font: InvalidateRect(hwnd(), nullptr, TRUE); break;
  }
}

std::unique_ptr<ControlPeer> Win32FormPeer::createPeer(Control& control) { return makeControlPeer(control, *this); }

void Win32FormPeer::show(Form* ownerForm) {
  if (!hwnd_) return;
  // In the host's owner group: it stays above the host, minimises and
  // comes back with it, and Alt+Tab brings the group.
  setOwner(chooseOwner(form_, ownerForm));
  place();
  ShowWindow(hwnd(), form_.startMaximized() ? SW_SHOWMAXIMIZED : SW_SHOW);
  SetForegroundWindow(hwnd());
  SetActiveWindow(hwnd());
}

void Win32FormPeer::hide() noexcept {
  if (!hwnd_) return;
  activateOwner();  // before it disappears, or the system picks another application
  ShowWindow(hwnd(), SW_HIDE);
  // A hidden form must not go when its last owner is destroyed. (Runs while
  // a modal showing unwinds: nothing may escape.)
  try {
    setOwner(ownerWindow());
  } catch (...) {
  }
}

void Win32FormPeer::focusForm() {
  focusingForm_ = true;
  SetFocus(hwnd());
  focusingForm_ = false;
}

void Win32FormPeer::refocus(Control& control) {
  // Not from inside the focus change that is still going on: once the
  // messages of this one are done.
  if (auto* p = static_cast<Win32ControlPeer*>(control.peer())) PostMessageW(hwnd(), kRefocusMessage, 0, reinterpret_cast<LPARAM>(p->hwnd()));
}

Point Win32FormPeer::clientOrigin() const {
  POINT p{0, 0};
  ClientToScreen(hwnd(), &p);
  return {p.x, p.y};
}

void Win32FormPeer::setTooltip(HWND control, const std::string& hint, bool show) {
  if (!tooltip_) {
    if (!show || hint.empty()) return;
    tooltip_.reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd(), nullptr, moduleInstance(), nullptr));
  }
  TTTOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = hwnd();
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  SendMessageW(tooltip_.get(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  if (!show || hint.empty()) return;
  std::wstring text = wide(hint);
  ti.lpszText = text.data();
  SendMessageW(tooltip_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

LRESULT Win32FormPeer::handle(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (!hwnd_ || form_.destroying()) return DefWindowProcW(h, msg, wp, lp);  // still being created, or going
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(h, &rc);
      FillRect(reinterpret_cast<HDC>(wp), &rc, cachedBrush(colorRef(form_.color())));
      return 1;
    }
    case WM_CLOSE:
      callSafely([&] { form_.closeRequested(); });
      return 0;
    case WM_SIZE:
      if (wp != SIZE_MINIMIZED)
        callSafely([&] { form_.clientResized(form_.dpiScale().toDesign(LOWORD(lp)), form_.dpiScale().toDesign(HIWORD(lp))); });
      break;
    case WM_DPICHANGED:
      movedToDpi(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
      return 0;
    case WM_SETFOCUS:
      if (focusingForm_) {
        callSafely([&] { form_.focusArrived(nullptr); });
      } else if (Control* c = form_.activeControl()) {
        // Back from another window: the focus returns to the active control.
        if (auto* p = static_cast<Win32ControlPeer*>(c->peer())) SetFocus(p->hwnd());
      }
      return 0;
    case kRefocusMessage:
      if (IsWindow(reinterpret_cast<HWND>(lp))) SetFocus(reinterpret_cast<HWND>(lp));
      return 0;
    case kShowPaintErrorMessage:
      showPaintErrors();
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (onKeyDown(form_, nullptr, wp)) return 0;
      break;
    case WM_CHAR:
      onChar(form_, nullptr, wp);
      return 0;
    case WM_SYSCHAR:
      if (onSysChar(form_, wp)) return 0;
      break;
    case WM_MOUSEWHEEL:
      if (routeMouseWheel(wp, lp)) return 0;
      break;
    case WM_CONTEXTMENU: {
      Win32ControlPeer* from = controlPeerOf(reinterpret_cast<HWND>(wp));
      // Shift+F10 and the Menu key send (-1, -1): the menu goes by the control.
      bool fromKeyboard = GET_X_LPARAM(lp) == -1 && GET_Y_LPARAM(lp) == -1;
      Point at = fromKeyboard ? form_.keyboardMenuPoint(from ? &from->control() : form_.activeControl())
                              : Point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      bool shown = false;
      callSafely([&] { shown = form_.contextMenuRequested(from ? &from->control() : nullptr, at); });
      if (shown) return 0;
      break;
    }
    case WM_SETCURSOR:
      if (applyWaitCursor()) return TRUE;
      break;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      if (forwardToChild(msg, wp, lp, result)) return result;
      break;
    default:
      break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace rs::ui::win32
