// The Win32 backend object: owner window, window classes, message loops,
// message boxes, the beep, the wait cursor and popup menus.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/text_encoding.h"
#include "ui/dpi_scale.h"
#include "ui/form.h"
#include "ui/popup_menu.h"
#include "ui/win32/win32_common.h"
#include "ui/win32/win32_form_peer.h"
#include "ui/win32/win32_handles.h"

namespace rs::ui::win32 {

LRESULT CALLBACK formWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK paintedWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

namespace {

// The backend's process-wide windows and classes. Its destructor runs when
// the library is unloaded, LibExit or not, so that no class of ours stays
// registered with a window procedure that is gone.
struct Registered {
  bool classes = false;
  UniqueWindow owner;
  // Set to end a wait for messages early (Backend::wake), from any thread.
  HANDLE wake = nullptr;
  void closeWake() {
    if (wake) CloseHandle(std::exchange(wake, nullptr));
  }
  ~Registered() {
    owner.reset();
    unregisterClasses();
    closeWake();
  }
};
Registered gRegistered;
UniqueWindow& gOwner = gRegistered.owner;
bool gWaiting = false;

LRESULT CALLBACK ownerWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, msg, wp, lp); }

// Registers one class; a class of that name left registered by an earlier
// load of the library (unloaded without LibExit) is replaced.
void registerClass(const WNDCLASSEXW& wc) {
  if (RegisterClassExW(&wc)) return;
  DWORD error = GetLastError();
  if (error == ERROR_CLASS_ALREADY_EXISTS && UnregisterClassW(wc.lpszClassName, wc.hInstance) && RegisterClassExW(&wc)) return;
  throw rs::Error("Cannot register the window class " + narrow(wc.lpszClassName) + " (error " + std::to_string(error) + ")");
}

}  // namespace

HINSTANCE moduleInstance() {
  static HINSTANCE instance = [] {
    HMODULE m = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&moduleInstance), &m);
    return m;
  }();
  return instance;
}

void ensureClasses() {
  if (gRegistered.classes) return;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = moduleInstance();
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));

  wc.lpfnWndProc = formWindowProc;
  wc.lpszClassName = kFormClass;
  wc.style = CS_DBLCLKS;
  registerClass(wc);

  wc.lpfnWndProc = paintedWindowProc;
  wc.lpszClassName = kPaintedClass;
  wc.style = 0;
  registerClass(wc);

  wc.lpfnWndProc = ownerWindowProc;
  wc.lpszClassName = kOwnerClass;
  registerClass(wc);
  gRegistered.classes = true;
}

void unregisterClasses() {
  if (!gRegistered.classes) return;
  // Fails harmlessly while a window of the class still exists.
  UnregisterClassW(kFormClass, moduleInstance());
  UnregisterClassW(kPaintedClass, moduleInstance());
  UnregisterClassW(kOwnerClass, moduleInstance());
  gRegistered.classes = false;
}

HWND ownerWindow() {
  if (!gOwner) {
    ensureClasses();
    gOwner.reset(CreateWindowExW(0, kOwnerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, moduleInstance(), nullptr));
    if (!gOwner) throw rs::Error("Cannot create the module's owner window (error " + std::to_string(GetLastError()) + ")");
  }
  return gOwner.get();
}

bool isOwnerWindow(HWND h) { return h && h == gOwner.get(); }

// ---- DPI: read, never set (the thread's awareness is the host's)

namespace {
// A function of user32 that older systems lack, or null.
template <class Fn>
Fn user32Function(const char* name) {
  HMODULE user = GetModuleHandleW(L"user32.dll");
  return user ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user, name))) : nullptr;
}
using SetThreadDpiContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
using GetWindowDpiContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
}  // namespace

ThreadDpiScope::ThreadDpiScope(HWND topLevel) {
  static const auto setContext = user32Function<SetThreadDpiContextFn>("SetThreadDpiAwarenessContext");
  static const auto windowContext = user32Function<GetWindowDpiContextFn>("GetWindowDpiAwarenessContext");
  if (setContext && windowContext && topLevel)
    if (DPI_AWARENESS_CONTEXT c = windowContext(topLevel)) previous_ = setContext(c);
}

ThreadDpiScope::~ThreadDpiScope() {
  static const auto setContext = user32Function<SetThreadDpiContextFn>("SetThreadDpiAwarenessContext");
  if (previous_ && setContext) setContext(previous_);
}

int windowDpi(HWND h) {
  static const auto forWindow = user32Function<GetDpiForWindowFn>("GetDpiForWindow");
  static const auto forSystem = user32Function<GetDpiForSystemFn>("GetDpiForSystem");
  if (forWindow && h)
    if (UINT d = forWindow(h)) return int(d);
  if (forSystem)
    if (UINT d = forSystem()) return int(d);
  WindowDc dc(nullptr);
  const int d = GetDeviceCaps(dc.get(), LOGPIXELSY);
  return d > 0 ? d : DpiScale::kDesignDpi;
}

void adjustWindowRect(RECT& r, DWORD style, DWORD exStyle, int dpi) {
  static const auto forDpi = user32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
  if (!forDpi || !forDpi(&r, style, FALSE, exStyle, UINT(dpi))) AdjustWindowRectEx(&r, style, FALSE, exStyle);
}

COLORREF colorRef(Color c) {
  if (!c.isSystem()) return c.bgr();
  switch (c.systemColor()) {
    case Color::System::BtnFace: return GetSysColor(COLOR_BTNFACE);
    case Color::System::BtnShadow: return GetSysColor(COLOR_BTNSHADOW);
    case Color::System::BtnHighlight: return GetSysColor(COLOR_BTNHIGHLIGHT);
    case Color::System::Window: return GetSysColor(COLOR_WINDOW);
    case Color::System::WindowText: return GetSysColor(COLOR_WINDOWTEXT);
    case Color::System::WindowFrame: return GetSysColor(COLOR_WINDOWFRAME);
    case Color::System::GrayText: return GetSysColor(COLOR_GRAYTEXT);
    case Color::System::Highlight: return GetSysColor(COLOR_HIGHLIGHT);
    case Color::System::HighlightText: return GetSysColor(COLOR_HIGHLIGHTTEXT);
    case Color::System::InfoBk: return GetSysColor(COLOR_INFOBK);
    case Color::System::None: break;
  }
  return c.bgr();
}

HBRUSH cachedBrush(COLORREF c) {
  static std::map<COLORREF, GdiObject<HBRUSH>> brushes;
  auto it = brushes.find(c);
  if (it == brushes.end()) it = brushes.emplace(c, GdiObject<HBRUSH>(CreateSolidBrush(c))).first;
  return it->second.get();
}

std::wstring wide(std::string_view utf8) { return utf8ToWide(utf8); }
std::string narrow(std::wstring_view w) { return wideToUtf8(w); }

Shift currentShift() {
  Shift s = Shift::None;
  if (GetKeyState(VK_SHIFT) < 0) s = s | Shift::Shift;
  if (GetKeyState(VK_CONTROL) < 0) s = s | Shift::Ctrl;
  if (GetKeyState(VK_MENU) < 0) s = s | Shift::Alt;
  return s;
}

bool waitCursorOn() { return gWaiting; }

bool applyWaitCursor() {
  if (!gWaiting) return false;
  SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  return true;
}

namespace {

// The window that a message box belongs to: the innermost modal form, else
// the thread's active window.
HWND messageOwner() {
  const auto& modal = application().modalForms();
  for (auto it = modal.rbegin(); it != modal.rend(); ++it)
    if (auto* p = static_cast<Win32FormPeer*>((*it)->peer()); p && p->hwnd() && IsWindowVisible(p->hwnd())) return p->hwnd();
  return GetActiveWindow();
}

struct DisabledWindows {
  HWND keep;
  std::vector<HWND> windows;
};

BOOL CALLBACK disableOne(HWND w, LPARAM lp) {
  auto* d = reinterpret_cast<DisabledWindows*>(lp);
  if (w != d->keep && IsWindowVisible(w) && IsWindowEnabled(w)) {
    try {
      d->windows.push_back(w);
    } catch (...) {
      return FALSE;  // out of memory: leave the rest enabled rather than unwind
    }
    EnableWindow(w, FALSE);
  }
  return TRUE;
}

class Win32ModalScope;
// The modal showings in progress, innermost last.
std::vector<Win32ModalScope*> gModalScopes;

// As the toolkit does for a modal window, but before the form runs or
// shows: the thread's other windows (the host's among them) are disabled.
class Win32ModalScope : public ModalScope {
 public:
  Win32ModalScope(Form& form, bool returnActivation) : form_(form), returnActivation_(returnActivation) {
    HWND own = ownHwnd();
    HWND active = GetActiveWindow();
    hostActive_ = active != own && !isOwnerWindow(active) ? active : nullptr;
    DisabledWindows disabled{own, {}};
    EnumThreadWindows(GetCurrentThreadId(), disableOne, reinterpret_cast<LPARAM>(&disabled));
    disabled_ = std::move(disabled.windows);
    gModalScopes.push_back(this);
  }
  ~Win32ModalScope() override {
    gModalScopes.erase(std::remove(gModalScopes.begin(), gModalScopes.end(), this), gModalScopes.end());
    for (HWND w : disabled_)
      if (IsWindow(w)) EnableWindow(w, TRUE);
    // The owner takes the activation back while the form is still there.
    if (!returnActivation_) return;
    if (auto* peer = static_cast<Win32FormPeer*>(form_.peer())) peer->activateOwner();
  }
  Form& form() const { return form_; }
  HWND hostActive() const { return hostActive_; }

 private:
  HWND ownHwnd() const {
    auto* peer = static_cast<Win32FormPeer*>(form_.peer());
    return peer ? peer->hwnd() : nullptr;
  }

  Form& form_;
  bool returnActivation_;
  HWND hostActive_ = nullptr;
  std::vector<HWND> disabled_;
};

// WM_CHAR, WM_DEADCHAR, WM_SYSCHAR and WM_SYSDEADCHAR that TranslateMessage
// posted for the key being handled.
class Win32HeldChars : public HeldChars {
 public:
  Win32HeldChars() {
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_CHAR, WM_DEADCHAR, PM_REMOVE | PM_NOYIELD)) keep(m);
    while (PeekMessageW(&m, nullptr, WM_SYSCHAR, WM_SYSDEADCHAR, PM_REMOVE | PM_NOYIELD)) keep(m);
  }
  void release() override {
    for (const MSG& m : held_) PostMessageW(m.hwnd, m.message, m.wParam, m.lParam);
    held_.clear();
  }

 private:
  void keep(const MSG& m) {
    try {
      held_.push_back(m);
    } catch (...) {
      // Out of memory: the character is lost, nothing unwinds.
    }
  }
  std::vector<MSG> held_;
};

class Win32Backend : public Backend {
 public:
  std::unique_ptr<FormPeer> createFormPeer(Form& form) override {
    ensureClasses();
    return std::make_unique<Win32FormPeer>(form);
  }

  std::unique_ptr<ModalScope> beginModal(Form& form, Form*) override {
    return std::make_unique<Win32ModalScope>(form, true);
  }
  std::unique_ptr<ModalScope> shutOutOthers(Form& form) override {
    return std::make_unique<Win32ModalScope>(form, false);
  }

  ModalEnd runModal(Form& form) override {
    MSG msg;
    for (;;) {
      if (form.modalResult() != mrNone) return ModalEnd::Result;
      auto* peer = static_cast<Win32FormPeer*>(form.peer());
      if (!peer || !peer->windowAlive()) return ModalEnd::WindowGone;
      BOOL r = GetMessageW(&msg, nullptr, 0, 0);
      if (r == 0) {
        PostQuitMessage(int(msg.wParam));  // leave the quit to the host's loop
        return ModalEnd::Quit;
      }
      if (r == -1) return ModalEnd::WindowGone;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  std::unique_ptr<HeldChars> holdPendingChars() override { return std::make_unique<Win32HeldChars>(); }

  void waitForMessages(std::chrono::milliseconds timeout) override {
    HANDLE event = gRegistered.wake;
    MsgWaitForMultipleObjectsEx(event ? 1 : 0, event ? &event : nullptr, static_cast<DWORD>(timeout.count()),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }

  void wake() override {
    if (HANDLE event = gRegistered.wake) SetEvent(event);
  }

  // Looked at without taking it: PM_NOREMOVE leaves the quit flag set.
  bool quitRequested() const override {
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE | PM_NOYIELD) != 0;
  }

  void processMessages() override {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(int(msg.wParam));
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  void messageBox(MessageKind kind, std::string_view caption, std::string_view text) override {
    UINT icon = kind == MessageKind::Error ? MB_ICONERROR : kind == MessageKind::Warning ? MB_ICONWARNING : MB_ICONINFORMATION;
    HWND owner = messageOwner();
    MessageBoxW(owner, wide(text).c_str(), wide(caption).c_str(), MB_OK | icon);
    // Whatever the box covered is drawn again with the next paint, not at
    // once: a paint that fails must not chain boxes.
    if (owner) RedrawWindow(owner, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }

  void beep() override { MessageBeep(MB_OK); }

  void setWaitCursor(bool on) override {
    gWaiting = on;
    if (on) {
      applyWaitCursor();
      return;
    }
    // The window under the pointer sets its own cursor again (moving the
    // pointer for that would move it under remote sessions).
    POINT p;
    GetCursorPos(&p);
    HWND under = WindowFromPoint(p);
    if (under && GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId()) {
      LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
      SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(LOWORD(hit), WM_MOUSEMOVE));
    } else {
      SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    }
  }

  void showPopupMenu(PopupMenu& menu, Form& form, Point screen) override {
    auto* peer = static_cast<Win32FormPeer*>(form.peer());
    UniqueMenu m(CreatePopupMenu());
    UINT id = 1;
    for (const auto& item : menu.items()) {
      if (!item->visible()) {
        ++id;
        continue;
      }
      if (item->isSeparator()) {
        AppendMenuW(m.get(), MF_SEPARATOR, 0, nullptr);
      } else {
        std::string text = item->caption();
        if (!item->shortCut().empty()) text += "\t" + shortCutText(item->shortCut());
        AppendMenuW(m.get(), MF_STRING | (item->enabled() ? 0 : MF_GRAYED), id, wide(text).c_str());
      }
      ++id;
    }
    UINT chosen = UINT(TrackPopupMenu(m.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, peer->hwnd(), nullptr));
    if (chosen >= 1 && chosen <= menu.items().size()) menu.items()[chosen - 1]->click();
  }

  void ensureOwnerWindow() override {
    ownerWindow();
    if (!gRegistered.wake) gRegistered.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  void releaseOwnerWindow() override {
    gOwner.reset();
    unregisterClasses();
    gRegistered.closeWake();
  }
  bool hasOwnerWindow() const override { return bool(gOwner); }
};

}  // namespace

namespace {
std::vector<std::exception_ptr> gPaintErrors;
}  // namespace

void reportPaintError(HWND form, std::exception_ptr error) {
  try {
    gPaintErrors.push_back(std::move(error));
  } catch (...) {
    return;  // out of memory: the error goes unreported rather than unwinding
  }
  if (!form || !PostMessageW(form, kShowPaintErrorMessage, 0, 0)) showPaintErrors();
}

void showPaintErrors() {
  std::vector<std::exception_ptr> errors;
  errors.swap(gPaintErrors);
  for (auto& e : errors) application().showException(e);
}

HWND chooseOwner(const Form& form, Form* ownerForm) {
  HWND own = nullptr;
  if (auto* p = static_cast<Win32FormPeer*>(form.peer())) own = p->hwnd();
  if (ownerForm)
    if (auto* p = static_cast<Win32FormPeer*>(ownerForm->peer()); p && p->hwnd() && IsWindowVisible(p->hwnd())) return p->hwnd();
  // The host's window that was active when the module was called: taken
  // before the modal showing disabled it, or now for a form shown without
  // waiting.
  HWND host = nullptr;
  auto scope = std::find_if(gModalScopes.rbegin(), gModalScopes.rend(), [&](Win32ModalScope* s) { return &s->form() == &form; });
  if (scope != gModalScopes.rend())
    host = (*scope)->hostActive();
  else
    host = GetActiveWindow();
  if (host && host != own && !isOwnerWindow(host) && IsWindow(host) && IsWindowVisible(host)) return host;
  return ownerWindow();
}

}  // namespace rs::ui::win32

namespace rs::ui {

Backend& backend() {
  static win32::Win32Backend b;
  return b;
}

}  // namespace rs::ui
