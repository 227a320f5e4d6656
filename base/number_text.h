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
int32_t strToInt(std::string_view text);
std::optional<int32_t> tryStrToInt(std::string_view text);
std::optional<int64_t> tryStrToInt64(std::string_view text);

// A decimal number written with `fs.decimalSeparator` (and no thousands
// separators), optional sign and exponent; leading and trailing blanks
// allowed. Returns nothing for anything else.
std::optional<double> tryStrToFloat(std::string_view text, const FormatSettings& fs);

}  // namespace rs
