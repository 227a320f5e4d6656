#pragma once
// Upper and lower case of letters as the ERP's database server's UPPER and
// LOWER map them: a-z, the Latin-1 letters (à-þ; ÿ and Ÿ) and the case
// pairs of Latin Extended-A; every other character stays as it is. The
// embedded server's UPPER/LOWER and the pickers' search text use this one
// mapping, so a typed "acém" meets the column's Upper(...) as "ACÉM".
#include <string>
#include <string_view>

namespace rs {

char32_t serverUpperCase(char32_t cp);
char32_t serverLowerCase(char32_t cp);

// The same over UTF-8 text (invalid bytes become U+FFFD).
std::string serverUpper(std::string_view utf8);
std::string serverLower(std::string_view utf8);

}  // namespace rs
