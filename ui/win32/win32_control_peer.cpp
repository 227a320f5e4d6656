#include "ui/win32/win32_control_peer.h"

#include <windowsx.h>

#include "ui/check_box.h"
#include "ui/combo_box.h"
#include "ui/dpi_scale.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/win32/win32_accessibility.h"
#include "ui/win32/win32_canvas.h"
#include "ui/win32/win32_common.h"
#include "ui/win32/win32_form_peer.h"
#include "ui/win32/win32_grid_peer.h"

namespace rs::ui::win32 {

namespace {

constexpr wchar_t kPeerProperty[] = L"RsControlPeer";

LRESULT CALLBACK subclassWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  FloatingPointGuard fpu;  // the host's loop may call with exceptions unmasked
  auto* peer = reinterpret_cast<Win32ControlPeer*>(ref);
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(h, subclassWindowProc, 1);
    return DefSubclassProc(h, msg, wp, lp);
  }
  return peer->subclassProc(msg, wp, lp);
}

bool isTextBox(const Control& c) { return c.kind() == ControlKind::Edit || c.kind() == ControlKind::Memo; }

// Character positions (code points) and UTF-16 positions of a text.
int utf16Index(const std::wstring& w, int chars) {
  int i = 0;
  for (int n = 0; i < int(w.size()) && n < chars; ++n) i += (w[size_t(i)] >= 0xD800 && w[size_t(i)] <= 0xDBFF) ? 2 : 1;
  return std::min(i, int(w.size()));
}

int charIndex(const std::wstring& w, int units) {
  int n = 0;
  for (int i = 0; i < units && i < int(w.size()); ++n) i += (w[size_t(i)] >= 0xD800 && w[size_t(i)] <= 0xDBFF) ? 2 : 1;
  return n;
}

std::wstring windowText(HWND h) {
  int n = GetWindowTextLengthW(h);
  std::wstring w(size_t(n) + 1, L'\0');
  n = GetWindowTextW(h, w.data(), n + 1);
  w.resize(size_t(std::max(n, 0)));
  return w;
}

}  // namespace

Win32ControlPeer* controlPeerOf(HWND h) { return h ? static_cast<Win32ControlPeer*>(GetPropW(h, kPeerProperty)) : nullptr; }

bool routeMouseWheel(WPARAM wp, LPARAM lp) {
  const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  // The nearest window with a control of ours: a native control's own
  // children (a combo box's edit) have none.
  for (HWND h = WindowFromPoint(pt); h; h = GetAncestor(h, GA_PARENT)) {
    if (Win32ControlPeer* peer = controlPeerOf(h)) {
      bool used = false;
      callSafely([&] { used = deliverMouseWheel(peer->control(), GET_WHEEL_DELTA_WPARAM(wp), currentShift()); });
      return used;
    }
    if (!(GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) break;
  }
  return false;
}

void setControlPeer(HWND h, Win32ControlPeer* p) {
  if (p)
    SetPropW(h, kPeerProperty, p);
  else
    RemovePropW(h, kPeerProperty);
}

LRESULT CALLBACK paintedWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  FloatingPointGuard fpu;  // the host's loop may call with exceptions unmasked
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    return DefWindowProcW(h, msg, wp, lp);
  }
  auto* peer = reinterpret_cast<Win32ControlPeer*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!peer || !peer->hwnd() || msg == WM_NCDESTROY) {
    if (msg == WM_NCDESTROY) SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    return DefWindowProcW(h, msg, wp, lp);
  }
  return peer->paintedProc(msg, wp, lp);
}

Win32ControlPeer::Win32ControlPeer(Control& control, Win32FormPeer& form)
    : control_(control), form_(form), painted_(control.paintsItself() && !isTextBox(control)) {}

Win32ControlPeer::~Win32ControlPeer() {
  if (!hwnd_) return;
  // Detach from the window before it goes, so that no message of its
  // destruction reaches this half-destroyed peer.
  HWND h = hwnd_.get();
  form_.setTooltip(h, {}, false);
  setControlPeer(h, nullptr);
  if (painted_)
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
  else
    RemoveWindowSubclass(h, subclassWindowProc, 1);
  hwnd_.reset();
}

HWND Win32ControlPeer::parentHwnd() const {
  if (Control* p = control_.parent())
    if (auto* pp = static_cast<Win32ControlPeer*>(p->peer())) return pp->hwnd();
  return form_.hwnd();
}

void Win32ControlPeer::create() {
  const Rect b = control_.form().dpiScale().toDevice(control_.bounds());
  RECT r{b.left, b.top, b.right, b.bottom};
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  ThreadDpiScope asItsForm(form_.hwnd());
  if (control_.visible()) style |= WS_VISIBLE;
  if (!control_.enabled()) style |= WS_DISABLED;
  hwnd_.reset(createWindow(parentHwnd(), style, r));
  setControlPeer(hwnd_.get(), this);
  if (!painted_) SetWindowSubclass(hwnd_.get(), subclassWindowProc, 1, reinterpret_cast<DWORD_PTR>(this));
  applyAll();
  announce();
}

void Win32ControlPeer::announce() {
  // A window of ours is named by its window text (applyAccessibleName) but
  // reads as a plain client area: its role is given, once. A standard
  // control has its role, but an edit or a check box without caption no
  // name: it is given, and again whenever it changes.
  if (painted_)
    announceToScreenReaders(hwnd(), {}, control_.accessibleRole(), true);
  else
    announceToScreenReaders(hwnd(), control_.accessibleName(), control_.accessibleRole(), false);
}

HWND Win32ControlPeer::createWindow(HWND parent, DWORD style, const RECT& r) {
  const wchar_t* cls = kPaintedClass;
  DWORD ex = 0;
  std::wstring text;
  int w = r.right - r.left, h = r.bottom - r.top;
  switch (control_.kind()) {
    case ControlKind::Edit:
    case ControlKind::Memo: {
      auto& e = static_cast<Edit&>(control_);
      cls = L"EDIT";
      text = wide(recreating_ ? recreateText_ : e.text());
      style |= WS_TABSTOP;
      style |= e.alignment() == Alignment::RightJustify ? ES_RIGHT : e.alignment() == Alignment::Center ? ES_CENTER : ES_LEFT;
      if (e.readOnly()) style |= ES_READONLY;
      if (e.borderStyle() == BorderStyle::Single) {
        if (e.ctl3D())
          ex |= WS_EX_CLIENTEDGE;
        else
          style |= WS_BORDER;
      }
      if (control_.kind() == ControlKind::Memo) {
        auto& m = static_cast<Memo&>(control_);
        style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL;
        if (!m.wordWrap()) style |= ES_AUTOHSCROLL | WS_HSCROLL;
      } else if (e.autoHScroll()) {
        style |= ES_AUTOHSCROLL;
      }
      break;
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
      auto& c = static_cast<CheckBox&>(control_);
      cls = L"BUTTON";
      text = wide(c.caption());
      style |= WS_TABSTOP | (control_.kind() == ControlKind::CheckBox ? BS_CHECKBOX : BS_RADIOBUTTON);
      break;
    }
    case ControlKind::ComboBox: {
      auto& c = static_cast<ComboBox&>(control_);
      cls = L"COMBOBOX";
      style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
      h += control_.form().dpiScale().toDevice(16 * std::max(c.dropDownCount(), 1));  // room for the open list
      break;
    }
    default:
      if (control_.isContainer()) style |= WS_CLIPCHILDREN;
      // Never drawn by the system: the name that accessibility reads.
      text = wide(control_.accessibleName());
      break;
  }
  return CreateWindowExW(ex, cls, text.c_str(), style, r.left, r.top, w, h, parent, nullptr, moduleInstance(), this);
}

HFONT Win32ControlPeer::font() const { return cachedFont(control_.font(), control_.form().dpiScale().dpi()); }

void Win32ControlPeer::applyAll() {
  SendMessageW(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font()), FALSE);
  form_.setTooltip(hwnd(), control_.hint(), control_.showHint());
  switch (control_.kind()) {
    case ControlKind::Edit:
    case ControlKind::Memo: {
      auto& e = static_cast<Edit&>(control_);
      SendMessageW(hwnd(), EM_LIMITTEXT, WPARAM(e.maxLength()), 0);
      SendMessageW(hwnd(), EM_SETREADONLY, e.readOnly() ? TRUE : FALSE, 0);
      break;
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      SendMessageW(hwnd(), BM_SETCHECK, static_cast<CheckBox&>(control_).checked() ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case ControlKind::ComboBox: {
      auto& c = static_cast<ComboBox&>(control_);
      SendMessageW(hwnd(), CB_RESETCONTENT, 0, 0);
      for (const auto& item : c.items()) SendMessageW(hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(item).c_str()));
      SendMessageW(hwnd(), CB_SETCURSEL, WPARAM(c.itemIndex()), 0);
      break;
    }
    default:
      break;
  }
}

void Win32ControlPeer::applyAccessibleName() {
  // DefWindowProc keeps the text and repaints nothing of a window without
  // a title bar.
  SetWindowTextW(hwnd(), wide(control_.accessibleName()).c_str());
}

void Win32ControlPeer::applyBounds() {
  const DpiScale& s = control_.form().dpiScale();
  const Rect b = s.toDevice(control_.bounds());
  int h = b.height();
  if (control_.kind() == ControlKind::ComboBox) h += s.toDevice(16 * std::max(static_cast<ComboBox&>(control_).dropDownCount(), 1));
  SetWindowPos(hwnd(), nullptr, b.left, b.top, b.width(), h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32ControlPeer::recreate() {
  bool focused = hasFocus();
  std::string t = text();
  TextSelection sel = selection();
  form_.setTooltip(hwnd(), {}, false);
  setControlPeer(hwnd(), nullptr);
  hwnd_.reset();
  recreating_ = true;
  recreateText_ = t;
  create();
  recreating_ = false;
  setSelection(sel);
  if (focused) SetFocus(hwnd());
}

void Win32ControlPeer::changed(Aspect aspect) {
  if (!hwnd_) return;
  switch (aspect) {
    case Aspect::Bounds: applyBounds(); break;
    case Aspect::Visible: ShowWindow(hwnd(), control_.visible() ? SW_SHOWNA : SW_HIDE); break;
    case Aspect::Enabled:
      EnableWindow(hwnd(), control_.enabled());
      InvalidateRect(hwnd(), nullptr, TRUE);
      break;
    case Aspect::Text:
      if (auto* c = dynamic_cast<CheckBox*>(&control_)) SetWindowTextW(hwnd(), wide(c->caption()).c_str());
      if (painted_)
        applyAccessibleName();
      else
        announce();
      InvalidateRect(hwnd(), nullptr, TRUE);
      break;
    case Aspect::Font:
      SendMessageW(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font()), TRUE);
      InvalidateRect(hwnd(), nullptr, TRUE);
      break;
    case Aspect::Dpi:
      applyDpi();
      break;
    case Aspect::Hint:
      form_.setTooltip(hwnd(), control_.hint(), control_.showHint());
      if (painted_)
        applyAccessibleName();
      else
        announce();
      break;
    case Aspect::Style: recreate(); break;
    case Aspect::Color:
    case Aspect::Repaint: InvalidateRect(hwnd(), nullptr, TRUE); break;
    case Aspect::ItemIndex:
      // Only the selection: rebuilding the list here would close it while
      // the user picks (a pick comes back through CBN_SELCHANGE).
      if (auto* c = dynamic_cast<ComboBox*>(&control_)) {
        if (SendMessageW(hwnd(), CB_GETCURSEL, 0, 0) != c->itemIndex()) SendMessageW(hwnd(), CB_SETCURSEL, WPARAM(c->itemIndex()), 0);
        break;
      }
      applyAll();
      break;
    default: applyAll(); break;
  }
}

void Win32ControlPeer::applyDpi() {
  applyBounds();
  changed(Aspect::Font);  // the same font at the new resolution
}

void Win32ControlPeer::setFocus() { SetFocus(hwnd()); }
bool Win32ControlPeer::hasFocus() const { return hwnd_ && GetFocus() == hwnd(); }

Rect Win32ControlPeer::screenRect() const {
  RECT r{};
  GetWindowRect(hwnd(), &r);
  return {r.left, r.top, r.right, r.bottom};
}

std::string Win32ControlPeer::text() const { return narrow(windowText(hwnd())); }

void Win32ControlPeer::setText(const std::string& utf8) {
  std::wstring w = wide(utf8);
  if (w == windowText(hwnd())) return;
  SetWindowTextW(hwnd(), w.c_str());  // EN_CHANGE reports the change
}

TextSelection Win32ControlPeer::selection() const {
  DWORD start = 0, end = 0;
  SendMessageW(hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  std::wstring w = windowText(hwnd());
  int s = charIndex(w, int(start)), e = charIndex(w, int(end));
  return {s, e - s};
}

void Win32ControlPeer::setSelection(TextSelection sel) {
  std::wstring w = windowText(hwnd());
  SendMessageW(hwnd(), EM_SETSEL, WPARAM(utf16Index(w, sel.start)), LPARAM(utf16Index(w, sel.start + sel.length)));
}

int Win32ControlPeer::editLeftMargin() const { return LOWORD(SendMessageW(hwnd(), EM_GETMARGINS, 0, 0)); }

bool Win32ControlPeer::onCommand(WORD code) {
  switch (control_.kind()) {
    case ControlKind::Edit:
    case ControlKind::Memo:
      if (code == EN_CHANGE) control_.nativeChanged();
      return code == EN_CHANGE;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      if (code == BN_CLICKED) control_.click();
      return code == BN_CLICKED;
    case ControlKind::ComboBox:
      // A change of the entry, then (from the open list) the pick itself,
      // which comes for the entry already chosen too.
      if (code == CBN_SELCHANGE) static_cast<ComboBox&>(control_).userPicked(int(SendMessageW(hwnd(), CB_GETCURSEL, 0, 0)));
      if (code == CBN_SELENDOK) static_cast<ComboBox&>(control_).userChose(int(SendMessageW(hwnd(), CB_GETCURSEL, 0, 0)));
      return code == CBN_SELCHANGE || code == CBN_SELENDOK;
    default:
      return false;
  }
}

bool Win32ControlPeer::onNotify(NMHDR*, LRESULT&) { return false; }

bool Win32ControlPeer::onCtlColor(HDC dc, LRESULT& result) {
  Font f = control_.font();
  COLORREF back = colorRef(control_.color());
  if (control_.enabled()) SetTextColor(dc, colorRef(f.color));
  SetBkColor(dc, back);
  result = reinterpret_cast<LRESULT>(cachedBrush(back));
  return true;
}

Point Win32ControlPeer::toPoint(LPARAM lp) const {
  return control_.form().dpiScale().toDesign(Point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
}

LRESULT Win32ControlPeer::callDefault(UINT msg, WPARAM wp, LPARAM lp) {
  return painted_ ? DefWindowProcW(hwnd(), msg, wp, lp) : DefSubclassProc(hwnd(), msg, wp, lp);
}

bool Win32ControlPeer::commonInput(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  Form& form = control_.form();
  result = 0;
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return onKeyDown(form, &control_, wp);
    case WM_CHAR: {
      if (onChar(form, &control_, wp)) return true;
      result = callDefault(msg, wp, lp);  // the character as the filters left it
      return true;
    }
    case WM_SYSCHAR:
      return onSysChar(form, wp);
    case WM_MOUSEWHEEL:
      return routeMouseWheel(wp, lp);
    case WM_SETFOCUS:
      result = callDefault(msg, wp, lp);
      InvalidateRect(hwnd(), nullptr, TRUE);
      callSafely([&] { form.focusArrived(&control_); });
      return true;
    case WM_KILLFOCUS:
      result = callDefault(msg, wp, lp);
      InvalidateRect(hwnd(), nullptr, TRUE);
      return true;
    case WM_CONTEXTMENU: {
      bool shown = false;
      // Shift+F10 and the Menu key send (-1, -1): the menu goes by the control.
      bool fromKeyboard = GET_X_LPARAM(lp) == -1 && GET_Y_LPARAM(lp) == -1;
      Point at = fromKeyboard ? form.keyboardMenuPoint(&control_) : Point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      callSafely([&] { shown = form.contextMenuRequested(&control_, at); });
      return shown;
    }
    case WM_SETCURSOR:
      if (!applyWaitCursor()) return false;
      result = TRUE;
      return true;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      return forwardToChild(msg, wp, lp, result);
    default:
      return false;
  }
}

void Win32ControlPeer::paintNow() {
  PaintDc dc(hwnd());
  RECT rc;
  GetClientRect(hwnd(), &rc);
  GdiCanvas canvas(dc.get(), {0, 0, rc.right, rc.bottom}, control_.form().dpiScale().dpi());
  try {
    control_.paint(canvas);
    paintFailed_ = false;
  } catch (...) {
    // Reported once, after the paint; the next paint fails the same way
    // until what it draws is mended.
    if (!paintFailed_) reportPaintError(form_.hwnd(), std::current_exception());
    paintFailed_ = true;
  }
}

LRESULT Win32ControlPeer::subclassProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (commonInput(msg, wp, lp, result)) return result;
  switch (msg) {
    case WM_PAINT:
      if (control_.paintsItself()) {
        paintNow();
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      if (control_.paintsItself()) return 1;
      break;
    case WM_LBUTTONDOWN: {
      bool hadFocus = hasFocus();
      result = callDefault(msg, wp, lp);
      Point at = toPoint(lp);
      callSafely([&] { control_.mouseDown(MouseButton::Left, currentShift(), at, hadFocus); });
      return result;
    }
    case WM_LBUTTONUP: {
      result = callDefault(msg, wp, lp);
      Point at = toPoint(lp);
      callSafely([&] {
        control_.mouseUp(MouseButton::Left, currentShift(), at);
        if (isTextBox(control_)) control_.click();
      });
      return result;
    }
    default:
      break;
  }
  return callDefault(msg, wp, lp);
}

LRESULT Win32ControlPeer::paintedProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (control_.focusable() && commonInput(msg, wp, lp, result)) return result;
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      if (forwardToChild(msg, wp, lp, result)) return result;
      break;
    case WM_SETCURSOR:
      if (applyWaitCursor()) return TRUE;
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      paintNow();
      return 0;
    case WM_LBUTTONDOWN: {
      bool hadFocus = hasFocus();
      SetCapture(hwnd());
      Point at = toPoint(lp);
      callSafely([&] { control_.mouseDown(MouseButton::Left, currentShift(), at, hadFocus); });
      return 0;
    }
    case WM_LBUTTONUP: {
      if (GetCapture() == hwnd()) ReleaseCapture();
      Point at = toPoint(lp);
      callSafely([&] {
        control_.mouseUp(MouseButton::Left, currentShift(), at);
        if (control_.kind() != ControlKind::FlatButton && Rect::xywh(0, 0, control_.width(), control_.height()).contains(at))
          control_.click();
      });
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!trackingMouse_) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd(), 0};
        trackingMouse_ = TrackMouseEvent(&tme);
      }
      Point at = toPoint(lp);
      callSafely([&] { control_.mouseMove(currentShift(), at); });
      return 0;
    }
    case WM_MOUSELEAVE:
      trackingMouse_ = false;
      callSafely([&] { control_.mouseLeave(); });
      return 0;
    case WM_MOUSEWHEEL:
      if (routeMouseWheel(wp, lp)) return 0;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd(), msg, wp, lp);
}

std::unique_ptr<ControlPeer> makeControlPeer(Control& control, Win32FormPeer& form) {
  std::unique_ptr<Win32ControlPeer> peer;
  if (control.kind() == ControlKind::Grid)
    peer = std::make_unique<Win32GridPeer>(control, form);
  else
    peer = std::make_unique<Win32ControlPeer>(control, form);
  peer->create();
  return peer;
}

}  // namespace rs::ui::win32
