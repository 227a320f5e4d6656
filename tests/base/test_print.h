#pragma once
// Printable, one-line forms of test data for GoogleTest parameter names.
#include <string>
#include <string_view>

namespace rs::test {

// Printable ASCII as it is, every other byte as \xHH.
inline std::string escaped(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"') {
      out.push_back(c);
    } else {
      out += "\\x";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0x0F]);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace rs::test
