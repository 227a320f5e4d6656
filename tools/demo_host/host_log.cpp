#include "host_log.h"

#include <cstdio>

namespace rs::demo_host {

namespace {

std::string convert(UINT codePage, const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

std::string utf8(const std::wstring& text) { return convert(CP_UTF8, text); }
std::string ansi(const std::wstring& text) { return convert(CP_ACP, text); }

std::wstring wide(const std::string& utf8Text) {
  if (utf8Text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), int(utf8Text.size()), nullptr, 0);
  std::wstring out(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), int(utf8Text.size()), out.data(), n);
  return out;
}

void HostLog::line(const std::string& text) const {
  if (!path_.empty()) {
    if (FILE* f = _wfopen(path_.c_str(), L"ab")) {
      std::fputs((text + "\n").c_str(), f);
      std::fclose(f);
    }
  }
  if (listBox_ && IsWindow(listBox_)) {
    const LRESULT at = SendMessageW(listBox_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(text).c_str()));
    if (at >= 0) SendMessageW(listBox_, LB_SETTOPINDEX, WPARAM(at), 0);
  }
}

}  // namespace rs::demo_host
