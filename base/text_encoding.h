#pragma once
// Text inside the module is UTF-8. UTF-16 appears only at Win32 calls; the
// connection text of DBSyncXE and the notification log are 8-bit text in the
// system's ANSI code page (Windows-1252 where no code page can be asked).
#include <string>
#include <string_view>

namespace rs {

std::u16string utf8ToUtf16(std::string_view utf8);  // invalid bytes become U+FFFD
std::string utf16ToUtf8(std::u16string_view utf16);  // lone surrogates become U+FFFD
#ifdef _WIN32
std::wstring utf8ToWide(std::string_view utf8);
std::string wideToUtf8(std::wstring_view wide);
#endif

// Decodes one code point from UTF-8 at s[i] (i < s.size()), advancing i.
// Invalid input gives U+FFFD for each maximal invalid subpart (the Unicode
// recommendation): overlong forms, surrogates and values above U+10FFFF are
// invalid.
char32_t decodeUtf8(std::string_view s, std::size_t& i);

// The Windows-1252 byte of a character: the undefined bytes 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D stand for the C1 controls of the same value; '?' for a
// character the code page does not hold.
char unicodeToCp1252(char32_t cp);

// The system ANSI code page: GetACP() on Windows, 1252 elsewhere.
unsigned systemAnsiCodePage();

// Between UTF-8 and an 8-bit code page. Windows-1252 is converted by the
// module's own table on every system (its undefined bytes 0x81, 0x8D, 0x8F,
// 0x90, 0x9D are the C1 controls U+0081 etc., as on Windows); other code
// pages go through the system on Windows and are taken as 1252 elsewhere
// (or where Windows does not know them). Code page 65001 is UTF-8 itself
// (invalid bytes become U+FFFD). Characters the code page cannot hold
// become '?' (no "best fit" substitutes).
std::string ansiToUtf8(std::string_view ansi, unsigned codePage = systemAnsiCodePage());
std::string utf8ToAnsi(std::string_view utf8, unsigned codePage = systemAnsiCodePage());

// a-z / A-Z only: the ERP's names and keywords compare this way.
std::string asciiUpper(std::string_view s);
std::string asciiLower(std::string_view s);
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace rs
