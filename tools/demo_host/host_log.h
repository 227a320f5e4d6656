#pragma once
// The demo host's log: each line goes to the log file (appended and closed
// at once, so that a script reading it sees every step as it happens) and
// to the list on the host's main window. Lines are UTF-8. The host never
// writes a password into it: callers pass only what may be shown.
#include <windows.h>

#include <string>

namespace rs::demo_host {

class HostLog {
 public:
  explicit HostLog(std::wstring path) : path_(std::move(path)) {}
  HostLog(const HostLog&) = delete;
  HostLog& operator=(const HostLog&) = delete;

  // The list box that shows the lines on screen (none before the window
  // exists, or after it is gone).
  void showIn(HWND listBox) { listBox_ = listBox; }
  void line(const std::string& text) const;

 private:
  std::wstring path_;
  HWND listBox_ = nullptr;
};

// UTF-16 to UTF-8 and back, and to the system's ANSI code page.
std::string utf8(const std::wstring& text);
std::wstring wide(const std::string& utf8Text);
std::string ansi(const std::wstring& text);

}  // namespace rs::demo_host
