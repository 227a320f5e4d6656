// The Win32 backend object: owner window, window classes, message loops,
// message boxes, the beep, the wait cursor and popup menus.
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <vector>

#include "base/text_encoding.h"
#include "ui/form.h"
#include "ui/popup_menu.h"
#include "ui/win32/win32_common.h"
#include "ui/win32/win32_form_peer.h"
#include "ui/win32/win32_handles.h"

namespace rs::ui::win32 {

LRESULT CALLBACK formWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK paintedWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

namespace {

bool gClassesRegistered = false;
UniqueWindow gOwner;
bool gWaiting = false;

LRESULT CALLBACK ownerWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, msg, wp, lp); }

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
  if (gClassesRegistered) return;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = moduleInstance();
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));

  wc.lpfnWndProc = formWindowProc;
  wc.lpszClassName = kFormClass;
  wc.style = CS_DBLCLKS;
  RegisterClassExW(&wc);

  wc.lpfnWndProc = paintedWindowProc;
  wc.lpszClassName = kPaintedClass;
  wc.style = 0;
  RegisterClassExW(&wc);

  wc.lpfnWndProc = ownerWindowProc;
  wc.lpszClassName = kOwnerClass;
  RegisterClassExW(&wc);
  gClassesRegistered = true;
}

void unregisterClasses() {
  if (!gClassesRegistered) return;
  // Fails harmlessly while a window of the class still exists.
  UnregisterClassW(kFormClass, moduleInstance());
  UnregisterClassW(kPaintedClass, moduleInstance());
  UnregisterClassW(kOwnerClass, moduleInstance());
  gClassesRegistered = false;
}

HWND ownerWindow() {
  if (!gOwner) {
    ensureClasses();
    gOwner.reset(CreateWindowExW(0, kOwnerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, moduleInstance(), nullptr));
  }
  return gOwner.get();
}

int screenDpi() {
  static int dpi = [] {
    WindowDc dc(nullptr);
    int d = GetDeviceCaps(dc.get(), LOGPIXELSY);
    return d > 0 ? d : 96;
  }();
  return dpi;
}

int scale(int v) { return MulDiv(v, screenDpi(), 96); }
int unscale(int v) { return MulDiv(v, 96, screenDpi()); }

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

// The window that a message box belongs to: the innermost modal form.
HWND messageOwner() {
  const auto& modal = application().modalForms();
  for (auto it = modal.rbegin(); it != modal.rend(); ++it)
    if (auto* p = static_cast<Win32FormPeer*>((*it)->peer())) return p->hwnd();
  HWND active = GetActiveWindow();
  return active ? active : nullptr;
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

class Win32Backend : public Backend {
 public:
  std::unique_ptr<FormPeer> createFormPeer(Form& form) override {
    ensureClasses();
    return std::make_unique<Win32FormPeer>(form);
  }

  void runModal(Form& form) override {
    auto* peer = static_cast<Win32FormPeer*>(form.peer());
    // As the toolkit does for a modal window: the thread's other windows
    // (the host's among them) are disabled while it shows.
    DisabledWindows disabled{peer->hwnd(), {}};
    EnumThreadWindows(GetCurrentThreadId(), disableOne, reinterpret_cast<LPARAM>(&disabled));
    MSG msg;
    while (form.modalResult() == mrNone) {
      BOOL r = GetMessageW(&msg, nullptr, 0, 0);
      if (r == 0) {
        PostQuitMessage(int(msg.wParam));  // leave the quit to the host's loop
        break;
      }
      if (r == -1) break;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    for (HWND w : disabled.windows)
      if (IsWindow(w)) EnableWindow(w, TRUE);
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
    // Whatever the box covered is drawn again at once.
    if (owner) RedrawWindow(owner, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }

  void beep() override { MessageBeep(MB_OK); }

  void setWaitCursor(bool on) override {
    gWaiting = on;
    if (!on) {
      POINT p;
      GetCursorPos(&p);
      SetCursorPos(p.x, p.y);  // makes the window under the pointer set its own cursor again
    }
    applyWaitCursor();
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

  void ensureOwnerWindow() override { ownerWindow(); }
  void releaseOwnerWindow() override {
    gOwner.reset();
    unregisterClasses();
  }
  bool hasOwnerWindow() const override { return bool(gOwner); }
};

}  // namespace

}  // namespace rs::ui::win32

namespace rs::ui {

Backend& backend() {
  static win32::Win32Backend b;
  return b;
}

}  // namespace rs::ui
