#pragma once
// Conversions between text and numbers with the module's rules.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/format_settings.h"

namespace rs {

// Whole-number conversion: leading blanks, an optional sign, then decimal
// digits to the end of the text; anything else, an empty text or a number
// outside the signed 32-bit (64-bit) range fails with ConversionError
// "'<text>' is not a valid integer value".
// Details: blanks are the characters up to ' ' and only lead; trailing
// blanks fail. Hexadecimal ("$10", "0x10") is not a number here: a typed
// production order "0x10" must not silently become order 16.
int32_t strToInt(std::string_view text);
std::optional<int32_t> tryStrToInt(std::string_view text);
std::optional<int64_t> tryStrToInt64(std::string_view text);

// A decimal number written with `fs.decimalSeparator` (and no thousands
// separators), optional sign and exponent; leading and trailing blanks
// allowed. Returns nothing for anything else, and for a number too large
// for a double; a number too small for one is 0. Independent of the C
// locale (std::from_chars).
std::optional<double> tryStrToFloat(std::string_view text, const FormatSettings& fs);

}  // namespace rs
