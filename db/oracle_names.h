#pragma once
// Oracle's rules for names written without quotes, shared by the module
// (which sends the role password unquoted) and the embedded server (which
// reads statements as Oracle does): the SQL reserved words, which no
// unquoted name may be, and the role passwords SET ROLE takes unquoted.
#include <string_view>

namespace rs::db {

// Whether `upperWord` (in upper case) is one of Oracle's SQL reserved words.
bool isReservedWord(std::string_view upperWord);

// Whether `password` can follow SET ROLE ... IDENTIFIED BY unquoted, as the
// module sends it: a capital letter, then capital letters and digits, at
// most 30 characters (Oracle's limit for a password), and not a reserved
// word ("IDENTIFIED BY SELECT" is a syntax error, not a password).
bool isValidRolePassword(std::string_view password);
// That rule in words, for messages ("The role password must " + rule).
inline constexpr const char* kRolePasswordRule =
    "start with a capital letter and consist of capital letters A-Z and digits only (at most 30), and not be one of "
    "Oracle's SQL reserved words";

}  // namespace rs::db
