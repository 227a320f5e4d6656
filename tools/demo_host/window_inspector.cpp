#include "window_inspector.h"

#include <commctrl.h>

#include <cstdio>
#include <map>
#include <vector>

#include "host_log.h"

namespace rs::demo_host {

namespace {

// The class of the module's controls that draw themselves: no system
// control reads their text to a screen reader but the window text.
constexpr wchar_t kPaintedClass[] = L"RsPainted";

std::wstring className(HWND h) {
  wchar_t cls[128] = {};
  GetClassNameW(h, cls, 128);
  return cls;
}

std::wstring windowText(HWND h) {
  const int n = GetWindowTextLengthW(h);
  std::wstring t(size_t(n) + 1, L'\0');
  GetWindowTextW(h, t.data(), n + 1);
  t.resize(wcslen(t.c_str()));
  return t;
}

std::string token(const std::wstring& text) {
  std::string t = utf8(text);
  for (char& c : t)
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = '_';
  return t;
}

std::string oneLine(const std::wstring& text) {
  std::string t;
  for (char c : utf8(text)) {
    if (c == '\r') continue;
    t += c == '\n' ? '|' : c;
  }
  return t;
}

std::string rectText(const RECT& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
         std::to_string(r.bottom - r.top);
}

// Adds a window to the std::vector<HWND> at `lp` (window enumerations).
BOOL CALLBACK collectWindow(HWND h, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
  return TRUE;
}

std::vector<HWND> threadWindows() {
  std::vector<HWND> all;
  EnumThreadWindows(GetCurrentThreadId(), collectWindow, reinterpret_cast<LPARAM>(&all));
  return all;
}

std::vector<HWND> descendants(HWND top) {
  std::vector<HWND> all;
  EnumChildWindows(top, collectWindow, reinterpret_cast<LPARAM>(&all));
  return all;
}

// The hints of every tool of the thread's tooltip windows, by the control.
std::map<HWND, std::wstring> hints(const std::vector<HWND>& tops) {
  std::map<HWND, std::wstring> out;
  for (HWND tip : tops) {
    if (className(tip) != TOOLTIPS_CLASSW) continue;
    const int count = int(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[1024] = {};
      TTTOOLINFOW ti{};
      ti.cbSize = TTTOOLINFOW_V2_SIZE;
      ti.lpszText = text;
      if (!SendMessageW(tip, TTM_ENUMTOOLSW, WPARAM(i), reinterpret_cast<LPARAM>(&ti))) continue;
      if ((ti.uFlags & TTF_IDISHWND) && text[0]) out[reinterpret_cast<HWND>(ti.uId)] = text;
    }
  }
  return out;
}

std::string kindOf(HWND h, const std::wstring& cls) {
  if (_wcsicmp(cls.c_str(), L"EDIT") == 0) return (GetWindowLongW(h, GWL_STYLE) & ES_MULTILINE) ? "MEMO" : "EDIT";
  if (_wcsicmp(cls.c_str(), L"COMBOBOX") == 0) return "COMBOBOX";
  if (_wcsicmp(cls.c_str(), L"BUTTON") == 0) return "BUTTON";
  if (_wcsicmp(cls.c_str(), WC_LISTVIEWW) == 0) return "LIST";
  if (_wcsicmp(cls.c_str(), L"LISTBOX") == 0) return "LISTBOX";
  return "CONTROL";
}

void describeList(std::string& out, HWND list, const std::string& name) {
  const int count = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  const int top = int(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
  const int shown = int(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
  out += "TEXT " + name + ".rows " + std::to_string(count) + "\n";
  for (int i = top; i < count && i < top + shown + 1; ++i) {
    RECT r{};
    r.left = LVIR_BOUNDS;
    if (!SendMessageW(list, LVM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r))) continue;
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
    out += "LAYOUT " + name + ".row" + std::to_string(i) + " " + rectText(r) + "\n";
    std::wstring cells;
    for (int col = 0; col < 4; ++col) {
      wchar_t buf[256] = {};
      LVITEMW item{};
      item.iSubItem = col;
      item.pszText = buf;
      item.cchTextMax = 256;
      SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
      cells += (col ? L"|" : L"") + std::wstring(buf);
    }
    out += "TEXT " + name + ".row" + std::to_string(i) + " " + oneLine(cells) + "\n";
  }
}

}  // namespace

std::string describeWindows() {
  const std::vector<HWND> tops = threadWindows();
  const std::map<HWND, std::wstring> hint = hints(tops);
  std::string out;
  for (HWND top : tops) {
    const std::wstring cls = className(top);
    if (cls == TOOLTIPS_CLASSW) continue;
    const std::wstring caption = windowText(top);
    if (caption.empty()) continue;  // the module's hidden owner window and the like
    const bool visible = IsWindowVisible(top) != FALSE;
    RECT r{};
    GetWindowRect(top, &r);
    out += "WINDOW " + std::string(visible ? "1 " : "0 ") + rectText(r) + " " + utf8(caption) + "\n";
    if (!visible) continue;
    const std::string window = token(caption);
    std::map<std::string, int> numbers;
    for (HWND h : descendants(top)) {
      const std::wstring childClass = className(h);
      const std::string kind = kindOf(h, childClass);
      const int number = ++numbers[kind];
      if (!IsWindowVisible(h)) continue;
      std::string name;
      if (auto it = hint.find(h); it != hint.end()) {
        name = token(it->second);
      } else if (kind == "BUTTON" && !windowText(h).empty()) {
        name = token(windowText(h));
      } else {
        name = kind + "#" + std::to_string(number);
      }
      name = window + "/" + name;
      GetWindowRect(h, &r);
      out += "LAYOUT " + name + " " + rectText(r) + "\n";
      if (kind == "EDIT" || kind == "MEMO" || kind == "COMBOBOX") {
        out += "TEXT " + name + " " + oneLine(windowText(h)) + "\n";
      } else if (childClass == kPaintedClass && !GetWindow(h, GW_CHILD)) {
        out += "PAINTED " + name + " " + std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top) +
               " " + oneLine(windowText(h)) + "\n";
      } else if (kind == "LIST") {
        describeList(out, h, name);
      }
    }
  }
  return out;
}

void WindowInspector::refresh() {
  std::string now = describeWindows();
  if (now == last_) return;
  // Replaced whole: a reader never sees half a picture.
  const std::wstring temporary = path_ + L".new";
  FILE* f = _wfopen(temporary.c_str(), L"wb");
  if (!f) return;
  const bool written = std::fwrite(now.data(), 1, now.size(), f) == now.size();
  if (std::fclose(f) != 0 || !written) return;
  if (MoveFileExW(temporary.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) last_ = std::move(now);
}

}  // namespace rs::demo_host
