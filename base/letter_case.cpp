#include "base/letter_case.h"

#include "base/text_encoding.h"

namespace rs {

namespace {

// Latin Extended-A pairs: upper case on the even code point, except in the
// two runs where it is on the odd one.
bool oddIsUpper(char32_t cp) { return (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E); }

bool inExtendedAPairs(char32_t cp) { return cp >= 0x100 && cp <= 0x17E && cp != 0x138 && cp != 0x149; }

// Every character the mapping changes lies in the Basic Multilingual Plane,
// and no surrogate is changed: mapping UTF-16 units one by one is exact.
template <char32_t (*Map)(char32_t)>
std::string mapped(std::string_view utf8) {
  std::u16string units = utf8ToUtf16(utf8);
  for (char16_t& u : units) u = static_cast<char16_t>(Map(u));
  return utf16ToUtf8(units);
}

}  // namespace

char32_t serverUpperCase(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 32;
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 32;
  if (cp == 0xFF) return 0x178;
  if (inExtendedAPairs(cp)) {
    const bool odd = cp & 1;
    if (oddIsUpper(cp)) return odd ? cp : cp - 1;
    return odd ? cp - 1 : cp;
  }
  return cp;
}

char32_t serverLowerCase(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 32;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
  if (cp == 0x178) return 0xFF;
  if (inExtendedAPairs(cp)) {
    const bool odd = cp & 1;
    if (oddIsUpper(cp)) return odd ? cp + 1 : cp;
    return odd ? cp : cp + 1;
  }
  return cp;
}

std::string serverUpper(std::string_view utf8) { return mapped<serverUpperCase>(utf8); }
std::string serverLower(std::string_view utf8) { return mapped<serverLowerCase>(utf8); }

}  // namespace rs
