#pragma once
// Character positions in UTF-8 text: the widget layer counts characters
// (code points) for carets and selections on every backend.
#include <cstddef>
#include <string>
#include <string_view>

namespace rs::ui {

size_t utf8Length(std::string_view s);
// Byte offset of character `index` (clamped to the end).
size_t utf8Offset(std::string_view s, size_t index);
std::u32string toU32(std::string_view utf8);
std::string fromU32(std::u32string_view s);
std::string fromU32(char32_t c);

}  // namespace rs::ui
