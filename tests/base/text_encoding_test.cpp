/*
 * Checks conversions between UTF-8, UTF-16 and ANSI code pages, and the ASCII-only case helpers.
 * Valid text is converted in both directions from tables of pairs, so each row tests two
 * functions. Malformed input has its own one-way tests, since the replacement characters do not
 * tell what stood there before. Loops over code points and over all 256 byte values cover the
 * ranges between the hand-picked rows. Expectations that rest on 1252 as the fallback code page
 * are compiled only off Windows.
 */
#include "base/text_encoding.h"

#include <gtest/gtest.h>

#include "test_print.h"

#include <string>

namespace rs {
namespace {

// The sources are UTF-8, so plain literals are UTF-8 text.
const std::string kPortuguese = "Ação: pão, café, avô, nº 5, 1º lugar, Çé";

// ---- UTF-8 <-> UTF-16 ------------------------------------------------------------

struct Utf16Case {
  // Both members own their text and know its length, which lets a row contain a NUL; the "a\0b"
  // row passes the length 3 explicitly for that reason.
  std::string utf8;
  std::u16string utf16;
};
void PrintTo(const Utf16Case& c, std::ostream* os) { *os << test::escaped(c.utf8); }

class Utf8Utf16 : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf8Utf16, BothWays) {
  const Utf16Case& c = GetParam();
  EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
  EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
}

// The rows cover one to four UTF-8 bytes. Above U+FFFF, UTF-16 needs two units: for U+1F600,
// subtracting 0x10000 leaves 0xF600, whose upper ten bits 0x3D give D83D and whose lower ten bits
// 0x200 give DE00. U+FFFD is also valid input, so finding it in a result does not by itself prove
// an error.
INSTANTIATE_TEST_SUITE_P(Texts, Utf8Utf16,
                         ::testing::Values(Utf16Case{"", u""}, Utf16Case{"abc", u"abc"},
                                           Utf16Case{"ç", u"\u00E7"}, Utf16Case{"ã", u"\u00E3"},
                                           Utf16Case{"é", u"\u00E9"}, Utf16Case{"º", u"\u00BA"},
                                           Utf16Case{"€", u"\u20AC"},
                                           Utf16Case{"Ação", u"A\u00E7\u00E3o"},
                                           Utf16Case{"😀", u"\xD83D\xDE00"},  // U+1F600, a surrogate pair
                                           Utf16Case{"\U0010FFFF", u"\xDBFF\xDFFF"},
                                           Utf16Case{"\uFFFD", u"\uFFFD"},
                                           Utf16Case{std::string("a\0b", 3), std::u16string(u"a\0b", 3)}));

TEST(Utf8Utf16, PortugueseRoundTrip) {
  EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(kPortuguese)), kPortuguese);
  EXPECT_EQ(utf8ToUtf16("nº"), u"n\u00BA");
}

struct InvalidUtf8Case {
  std::string bytes;
  std::u16string expected;
};
void PrintTo(const InvalidUtf8Case& c, std::ostream* os) { *os << test::escaped(c.bytes); }

class InvalidUtf8 : public ::testing::TestWithParam<InvalidUtf8Case> {};

// The number of replacements depends on where a sequence stops being possible. E2 82 is a proper
// start of a character, so both bytes share one U+FFFD. In E0 80 AF the 80 may not follow E0, so
// E0 is replaced alone, and then 80 and AF are each replaced as lone continuation bytes.
TEST_P(InvalidUtf8, BecomesReplacementCharacters) { EXPECT_EQ(utf8ToUtf16(GetParam().bytes), GetParam().expected); }

// One U+FFFD per maximal invalid subpart (Unicode's recommended practice).
INSTANTIATE_TEST_SUITE_P(
    Bytes, InvalidUtf8,
    ::testing::Values(InvalidUtf8Case{"\xC3", u"\uFFFD"},                         // truncated
                      InvalidUtf8Case{"\xC3(", u"\uFFFD("},                      // bad continuation
                      InvalidUtf8Case{"\xE2\x82", u"\uFFFD"},                    // truncated 3-byte
                      InvalidUtf8Case{"\xE2\x82x", u"\uFFFDx"},                  //
                      InvalidUtf8Case{"\xF0\x9F\x98", u"\uFFFD"},                // truncated 4-byte
                      InvalidUtf8Case{"\x80", u"\uFFFD"},                        // lone continuation
                      InvalidUtf8Case{"\xBF\x80", u"\uFFFD\uFFFD"},              //
                      InvalidUtf8Case{"\xC0\xAF", u"\uFFFD\uFFFD"},              // overlong '/'
                      InvalidUtf8Case{"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},    // overlong
                      InvalidUtf8Case{"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},    // surrogate D800
                      InvalidUtf8Case{"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // > U+10FFFF
                      InvalidUtf8Case{"\xFF", u"\uFFFD"},                        //
                      InvalidUtf8Case{"\xE7", u"\uFFFD"},                        // 1252 'ç' is no UTF-8
                      InvalidUtf8Case{"p\xE3o", u"p\uFFFDo"}));

TEST(Utf16ToUtf8, LoneSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(utf16ToUtf8(u"\xD800"), "\uFFFD");
  // The literal is split because 'a' is a hexadecimal digit and would otherwise become part of the
  // escape.
  EXPECT_EQ(utf16ToUtf8(u"\xDC00" u"a"), "\uFFFDa");
  // A high surrogate followed by another high one: the first is replaced alone and must not
  // swallow the second.
  EXPECT_EQ(utf16ToUtf8(u"\xD800\xD800"), "\uFFFD\uFFFD");
  EXPECT_EQ(utf16ToUtf8(u"a\xD83D"), "a\uFFFD");
  EXPECT_EQ(utf16ToUtf8(u"\xDE00\xD83D"), "\uFFFD\uFFFD");  // reversed pair
}

TEST(Utf8Utf16, EveryScalarValueRoundTrips) {
  std::string utf8;
  // Steps by one up to U+3000, which takes in the changes from one to two and from two to three
  // bytes, then by 97 to keep the loop short. It starts at 1; NUL is covered by a row of the Texts
  // table.
  for (char32_t cp = 1; cp <= 0x10FFFF; cp += (cp < 0x3000 ? 1 : 97)) {
    // Surrogates are no characters of their own. Their three-byte form is invalid UTF-8, as the ED
    // A0 80 row shows, so they could not round-trip.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::u32string one(1, cp);
    // Encode by the standard library's rules to compare against.
    std::string expected;
    if (cp < 0x80) {
      expected += static_cast<char>(cp);
    } else if (cp < 0x800) {
      // Two bytes carry 5 + 6 bits: U+00E7 gives 0xC0 | 3 = C3 and 0x80 | 0x27 = A7.
      expected += static_cast<char>(0xC0 | (cp >> 6));
      expected += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      // Three bytes carry 4 + 6 + 6 bits: U+20AC splits into 2, 2 and 0x2C, giving E2 82 AC.
      expected += static_cast<char>(0xE0 | (cp >> 12));
      expected += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      expected += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // Four bytes carry 3 + 6 + 6 + 6 bits: U+1F600 splits into 0, 0x1F, 0x18 and 0, giving F0 9F
      // 98 80.
      expected += static_cast<char>(0xF0 | (cp >> 18));
      expected += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      expected += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      expected += static_cast<char>(0x80 | (cp & 0x3F));
    }
    const std::u16string u16 = utf8ToUtf16(expected);
    // The size is checked first, so a wrong intermediate form is caught even if the way back would
    // undo it. ASSERT ends the loop at the first bad code point instead of reporting thousands.
    ASSERT_EQ(u16.size(), cp < 0x10000 ? 1u : 2u) << std::hex << static_cast<unsigned>(cp);
    ASSERT_EQ(utf16ToUtf8(u16), expected) << std::hex << static_cast<unsigned>(cp);
  }
}

// ---- Windows-1252 ----------------------------------------------------------------

TEST(Ansi, SystemCodePageOffWindowsIs1252) {
#ifndef _WIN32
  // On Windows the code page depends on the system's settings, so no fixed value can be expected
  // there.
  EXPECT_EQ(systemAnsiCodePage(), 1252u);
  EXPECT_EQ(ansiToUtf8("p\xE3o"), "pão");  // default argument
  EXPECT_EQ(utf8ToAnsi("pão"), "p\xE3o");
#endif
}

struct AnsiCase {
  std::string ansi;
  std::string utf8;
};
void PrintTo(const AnsiCase& c, std::ostream* os) { *os << test::escaped(c.utf8); }

class Cp1252 : public ::testing::TestWithParam<AnsiCase> {};

TEST_P(Cp1252, BothWays) {
  const AnsiCase& c = GetParam();
  EXPECT_EQ(ansiToUtf8(c.ansi, 1252), c.utf8);
  EXPECT_EQ(utf8ToAnsi(c.utf8, 1252), c.ansi);
}

// From A0 to FF a byte equals its code point, so E7 is U+00E7. The range 80 to 9F is where 1252
// differs, for example 80 is U+20AC, and a plain widening of bytes would fail there. "\x93"
// "a\x94" is split so that the escape does not take in the 'a'.
INSTANTIATE_TEST_SUITE_P(
    Texts, Cp1252,
    ::testing::Values(AnsiCase{"", ""}, AnsiCase{"abc", "abc"}, AnsiCase{"\xE7", "ç"}, AnsiCase{"\xE3", "ã"},
                      AnsiCase{"\xE9", "é"}, AnsiCase{"\xBA", "º"}, AnsiCase{"\xAA", "ª"}, AnsiCase{"\xC7", "Ç"},
                      AnsiCase{"\x80", "€"}, AnsiCase{"\x8A", "Š"}, AnsiCase{"\x9F", "Ÿ"},
                      AnsiCase{"\x93" "a\x94", "“a”"}, AnsiCase{"\x96", "–"}, AnsiCase{"\x99", "™"},
                      AnsiCase{"\xA0", "\u00A0"}, AnsiCase{"\xFF", "ÿ"},
                      // The undefined bytes are the C1 controls of the same value.
                      AnsiCase{"\x81", "\u0081"}, AnsiCase{"\x8D", "\u008D"}, AnsiCase{"\x8F", "\u008F"},
                      AnsiCase{"\x90", "\u0090"}, AnsiCase{"\x9D", "\u009D"},
                      AnsiCase{"A\xE7\xE3o: p\xE3o, caf\xE9, av\xF4, n\xBA 5, 1\xBA lugar, \xC7\xE9",
                               "Ação: pão, café, avô, nº 5, 1º lugar, Çé"},
                      AnsiCase{"10 \x80 e 5\xAA", "10 € e 5ª"}));

TEST(Cp1252, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = ansiToUtf8(all, 1252);
  EXPECT_EQ(utf8ToAnsi(utf8, 1252), all);
  // No byte may end up as a replacement character, not even the five that 1252 leaves undefined.
  EXPECT_EQ(utf8.find("\uFFFD"), std::string::npos);
}

TEST(Cp1252, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(utf8ToAnsi("\u0100", 1252), "?");             // Ā: no best fit to 'A'
  EXPECT_EQ(utf8ToAnsi("a😀b", 1252), "a?b");              // one '?' per character
  // U+0080 differs from U+0081, which does have a byte: 80 is already taken by the euro sign.
  EXPECT_EQ(utf8ToAnsi("\u0080", 1252), "?");              // C1 control without a byte
  EXPECT_EQ(utf8ToAnsi("\u4E2D\u6587", 1252), "??");
  EXPECT_EQ(utf8ToAnsi("p\xE3o", 1252), "p?o");            // invalid UTF-8
}

TEST(Ansi, OtherCodePages) {
  EXPECT_EQ(ansiToUtf8("a\xC3\xA7\xFF", 65001), "aç\uFFFD");  // 65001 is UTF-8
  EXPECT_EQ(utf8ToAnsi("aç", 65001), "aç");
#ifndef _WIN32
  // In code page 850 itself, ç is byte 87, so getting it from E7 shows that the 1252 table was
  // used.
  EXPECT_EQ(ansiToUtf8("\xE7", 850), "ç");  // taken as 1252 off Windows
  // 28591 is ISO 8859-1, which has no euro sign; the byte 80 comes from 1252.
  EXPECT_EQ(utf8ToAnsi("ç€", 28591), "\xE7\x80");
#endif
}

// ---- ASCII case ----------------------------------------------------------------------

TEST(AsciiCase, OnlyAsciiLettersChange) {
  // The bytes of ç and ã are all 0x80 or above, so a bytewise change of ASCII letters leaves them
  // whole.
  EXPECT_EQ(asciiUpper("ação abc Z1_"), "AçãO ABC Z1_");
  EXPECT_EQ(asciiLower("AÇÃO ABC z1_"), "aÇÃo abc z1_");
  EXPECT_EQ(asciiUpper(""), "");
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string up = asciiUpper(all), low = asciiLower(all);
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // ASCII upper and lower case lie 32 apart: 'a' is 97 and 'A' is 65. The range test uses the
    // int b, because a char of 128 or more may be negative.
    EXPECT_EQ(up[b], (b >= 'a' && b <= 'z') ? static_cast<char>(b - 32) : c);
    EXPECT_EQ(low[b], (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : c);
  }
}

struct EqualsCase {
  const char* a;
  const char* b;
  bool equal;
};
void PrintTo(const EqualsCase& c, std::ostream* os) { *os << c.a << " vs " << c.b; }

class EqualsIgnoreAsciiCase : public ::testing::TestWithParam<EqualsCase> {};

// Runs each pair in both orders, since the result must not depend on which text comes first.
TEST_P(EqualsIgnoreAsciiCase, Compares) {
  EXPECT_EQ(equalsIgnoreAsciiCase(GetParam().a, GetParam().b), GetParam().equal);
  EXPECT_EQ(equalsIgnoreAsciiCase(GetParam().b, GetParam().a), GetParam().equal);
}

// '@' and '`', like '[' and '{', differ by 32 just as letter pairs do, but lie right outside the
// letter ranges. A comparison that merely ignored bit 0x20 would wrongly call them equal.
INSTANTIATE_TEST_SUITE_P(Pairs, EqualsIgnoreAsciiCase,
                         ::testing::Values(EqualsCase{"SELECT", "select", true}, EqualsCase{"Select", "sElEcT", true},
                                           EqualsCase{"", "", true}, EqualsCase{"a", "", false},
                                           EqualsCase{"abc", "abd", false}, EqualsCase{"ação", "AçãO", true},
                                           EqualsCase{"ação", "AÇÃO", false},  // non-ASCII is compared as is
                                           EqualsCase{"@", "`", false},        // 0x40 vs 0x60
                                           EqualsCase{"[", "{", false}));

}  // namespace
}  // namespace rs
