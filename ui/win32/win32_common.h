#pragma once
// Shared pieces of the Win32 backend (internal to ui/win32).
#include <windows.h>

#include <exception>
#include <string>
#include <string_view>

#include "ui/application.h"
#include "ui/keys.h"
#include "ui/types.h"

namespace rs::ui {
class Control;
class Form;
}  // namespace rs::ui

namespace rs::ui::win32 {

class Win32ControlPeer;
class Win32FormPeer;

// The module (DLL or program) whose code this is: window classes belong to it.
HINSTANCE moduleInstance();
// Registers the backend's window classes and the common controls, once.
void ensureClasses();
void unregisterClasses();

inline constexpr wchar_t kFormClass[] = L"RsForm";
inline constexpr wchar_t kPaintedClass[] = L"RsPainted";
inline constexpr wchar_t kOwnerClass[] = L"RsOwner";
// Posted to a form: take the focus back to the window in lParam.
inline constexpr UINT kRefocusMessage = WM_APP + 1;
// Posted to a form: show the errors that painting met (never from inside
// WM_PAINT, where a box would be painted over and over).
inline constexpr UINT kShowPaintErrorMessage = WM_APP + 2;

// The module's windows follow the DPI awareness of the thread that creates
// them (the host's): a DPI-unaware host gets 96-dpi windows that the system
// stretches, an aware one gets windows drawn at the screen's resolution.
// A control's window must share its top-level window's awareness, so while
// one exists the thread takes that window's context (Windows 10 1607 and
// later; elsewhere a process has one awareness anyway). The thread's
// previous context comes back at the end.
class ThreadDpiScope {
 public:
  explicit ThreadDpiScope(HWND topLevel);
  ~ThreadDpiScope();
  ThreadDpiScope(const ThreadDpiScope&) = delete;
  ThreadDpiScope& operator=(const ThreadDpiScope&) = delete;

 private:
  DPI_AWARENESS_CONTEXT previous_ = nullptr;
};

// The resolution a window is drawn at: GetDpiForWindow (Windows 10 1607),
// else the system's (GetDpiForSystem, then the screen's LOGPIXELSY, which
// is what an aware process of an older system draws at; a DPI-unaware
// process reads 96 from all of them).
int windowDpi(HWND h);
// AdjustWindowRectEx at a resolution (AdjustWindowRectExForDpi where the
// system has it).
void adjustWindowRect(RECT& r, DWORD style, DWORD exStyle, int dpi);

COLORREF colorRef(Color c);
// A solid brush kept for the life of the process (for WM_CTLCOLOR*).
HBRUSH cachedBrush(COLORREF c);
// The font for a control at a resolution, "MS Sans Serif" falling back to
// the system's dialog font; kept for the life of the process.
HFONT cachedFont(const Font& f, int dpi);

std::wstring wide(std::string_view utf8);
std::string narrow(std::wstring_view w);

// The key-modifier state right now.
Shift currentShift();

// The module's hidden window (created on demand): owner of the forms that
// have no other.
HWND ownerWindow();
bool isOwnerWindow(HWND h);
// The owner of `form`'s window when it shows: the innermost modal form
// (`ownerForm`), else the host's window that was active when the module was
// called, else the hidden window.
HWND chooseOwner(const Form& form, Form* ownerForm);
// Whether the wait cursor is on; windows answer WM_SETCURSOR with it.
bool waitCursorOn();
// Shows the wait cursor when it is on; returns whether it did.
bool applyWaitCursor();

// Peers found from their window handles.
Win32ControlPeer* controlPeerOf(HWND h);
void setControlPeer(HWND h, Win32ControlPeer* p);

// WM_MOUSEWHEEL, whichever of our windows Windows sent it to (the focused
// one, or the one under the pointer): to the control under the pointer and
// its parents (deliverMouseWheel). True when one used it; otherwise the
// window's default handling scrolls a native control.
bool routeMouseWheel(WPARAM wp, LPARAM lp);

// Runs f; an exception is shown in the standard error box and goes no
// further: nothing unwinds through a Win32 frame.
template <class F>
void callSafely(F&& f) noexcept {
  application().guarded(std::forward<F>(f));
}

// Keeps an error met while painting, to be shown once the paint is over
// (kShowPaintErrorMessage to `form`); an error of the same control that is
// still being reported is not reported again.
void reportPaintError(HWND form, std::exception_ptr error);
void showPaintErrors();

// Keyboard handling shared by the forms and every control window. Each
// returns true when the message was consumed.
bool onKeyDown(Form& form, Control* target, WPARAM key);
bool onChar(Form& form, Control* target, WPARAM& ch);
bool onSysChar(Form& form, WPARAM ch);

// Forwards WM_COMMAND, WM_NOTIFY and WM_CTLCOLOR* that a parent window
// receives to the child control's peer. Returns true with `result` set when
// a peer handled it.
bool forwardToChild(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

}  // namespace rs::ui::win32
