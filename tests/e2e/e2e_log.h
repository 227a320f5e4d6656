#pragma once
// The window log of an e2e test DLL: one line per event, appended (and the
// file closed) at once, so the driving script sees each line as it happens.
#include <cstdio>
#include <string>
#include <utility>

namespace rs::e2e {

class Log {
 public:
  explicit Log(std::wstring path) : path_(std::move(path)) {}
  void line(const std::string& text) const {
    if (FILE* f = _wfopen(path_.c_str(), L"ab")) {
      std::fputs((text + "\n").c_str(), f);
      std::fclose(f);
    }
  }

 private:
  std::wstring path_;
};

}  // namespace rs::e2e
