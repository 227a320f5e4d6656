#pragma once
// File paths to and from UTF-8 text (the module's text inside).
#include <filesystem>
#include <string>
#include <string_view>

namespace rs {

inline std::string pathToUtf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

inline std::filesystem::path utf8ToPath(std::string_view s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

}  // namespace rs
