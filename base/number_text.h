#pragma once
// Conversions between text and numbers with the module's rules.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/format_settings.h"

namespace rs {

// Whole-number conversion as the ERP's platform does it: leading blanks and a
// sign are accepted, then decimal digits (or $/0x hexadecimal) to the end of
// the text; anything else, an empty text or an overflow of 32 bits fails with
// ConversionError "'<text>' is not a valid integer value".
// Details (as Delphi's Val): blanks are the characters up to ' ' and only
// lead; trailing blanks fail. The sign may precede a hexadecimal number too
// ("-$10" is -16). Hexadecimal digits give the bit pattern, so "$FFFFFFFF" is
// -1 and more than 32 (64) significant bits fail; decimal numbers must lie in
// the signed range.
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
