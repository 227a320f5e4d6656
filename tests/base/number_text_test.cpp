/*
 * Checks how text becomes 32-bit integers, 64-bit integers and doubles, and which texts are
 * refused. Each parser has a table of cases in which nullopt stands for a refused text; a
 * parameterized test feeds every row to the parser and compares the optional it returns. The
 * 32-bit rows also go through the throwing variant, so both entry points must agree on what counts
 * as a number. A last test ties parsing to formatNumber by sending doubles through text and back
 * with the same settings.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include "test_print.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "base/errors.h"

namespace rs {
namespace {

// ---- strToInt / tryStrToInt ---------------------------------------------------

struct IntCase {
  // A view is enough because every row points at a string literal, which outlives the tests.
  std::string_view text;
  std::optional<int32_t> expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IntCase. Escaping keeps control characters on one line: the text of the "\t\r\n 42" row prints
// as "\x09\x0D\x0A 42".
void PrintTo(const IntCase& c, std::ostream* os) { *os << test::escaped(c.text); }

class StrToInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToInt, Converts) {
  const IntCase& c = GetParam();
  EXPECT_EQ(tryStrToInt(c.text), c.expected) << "'" << c.text << "'";
  // The expected value also picks the path for the throwing variant: a number must be returned
  // unchanged, while nullopt must turn into a ConversionError.
  if (c.expected) {
    EXPECT_EQ(strToInt(c.text), *c.expected);
  } else {
    try {
      strToInt(c.text);
      ADD_FAILURE() << "no exception for '" << c.text << "'";
    } catch (const ConversionError& e) {
      // The message quotes the whole input, including blanks, so an empty text gives "'' is not a
      // valid integer value".
      EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid integer value");
    }
  }
}

using std::nullopt;
// The negative limit reaches one further than the positive one, so a parser that builds 2147483648
// in an int32_t before negating would fail on a valid text.
constexpr auto kMin32 = std::numeric_limits<int32_t>::min();
constexpr auto kMax32 = std::numeric_limits<int32_t>::max();

// The accepted form is optional leading blanks, at most one sign, then decimal digits up to the
// very end. A blank after the sign or after the digits makes the text invalid. Both limits are
// paired with the value one beyond them, which must give nullopt rather than wrap around or clamp.
INSTANTIATE_TEST_SUITE_P(Texts, StrToInt,
                         ::testing::Values(IntCase{" 12", 12},             //
                                           IntCase{"12", 12},              //
                                           IntCase{"-5", -5},              //
                                           IntCase{"+7", 7},               //
                                           IntCase{"$1F", nullopt},        // hexadecimal is no number here
                                           IntCase{"$1f", nullopt},        //
                                           IntCase{"0x10", nullopt},       // (an order "0x10" is not order 16)
                                           IntCase{"0X1a", nullopt},       //
                                           IntCase{"-$10", nullopt},       //
                                           IntCase{"+0x10", nullopt},      //
                                           IntCase{"  -0x10", nullopt},    //
                                           IntCase{"\t\r\n 42", 42},       // control characters are blanks
                                           IntCase{"0", 0},                //
                                           IntCase{"-0", 0},               //
                                           IntCase{"000123", 123},         //
                                           IntCase{"2147483647", kMax32},  //
                                           IntCase{"-2147483648", kMin32}, //
                                                                                                                                                                                                                       IntCase{"12 ", nullopt},        // no trailing blanks
                                           IntCase{"", nullopt},           //
                                           IntCase{" ", nullopt},          //
                                           IntCase{"abc", nullopt},        //
                                           IntCase{"2147483648", nullopt}, //
                                           IntCase{"-2147483649", nullopt},
                                           IntCase{"99999999999", nullopt},
                                           IntCase{"$100000000", nullopt},
                                           IntCase{"-", nullopt},          //
                                           IntCase{"+", nullopt},          //
                                           IntCase{"$", nullopt},          //
                                           IntCase{"0x", nullopt},         //
                                           IntCase{"$G", nullopt},         //
                                           IntCase{"1 2", nullopt},        //
                                           IntCase{"12a", nullopt},        //
                                           IntCase{"1.0", nullopt},        //
                                           IntCase{"1,0", nullopt},        //
                                           IntCase{"1e3", nullopt},        //
                                           IntCase{"--1", nullopt},        //
                                           IntCase{"- 1", nullopt},        //
                                           IntCase{"x10", nullopt},        //
                                           IntCase{"1x10", nullopt},       //
                                           IntCase{"\xD9\xA3", nullopt}));  // Arabic-Indic digit three

// A plain TEST beside the parameterized one: GoogleTest registers that as Texts/StrToInt, so the
// two suites do not clash and this test does not use the fixture.
TEST(StrToInt, MessageKeepsTheOriginalText) {
  try {
    strToInt("  12 x");
    FAIL();
  } catch (const ConversionError& e) {
    // Compares characters, not pointers. Both leading blanks must still be there, although the
    // parser skips them when it reads a number.
    EXPECT_STREQ(e.what(), "'  12 x' is not a valid integer value");
  }
}

TEST(StrToInt, EmbeddedNulIsNoDigit) {
  // The length 3 is given because a view built from a plain pointer would end at the NUL and see
  // just "1", a valid number. The literal is split since "\02" would be read as a single octal
  // escape.
  EXPECT_EQ(tryStrToInt(std::string_view("1\0" "2", 3)), nullopt);
}

struct Int64Case {
  std::string_view text;
  std::optional<int64_t> expected;
};
void PrintTo(const Int64Case& c, std::ostream* os) { *os << test::escaped(c.text); }

class TryStrToInt64 : public ::testing::TestWithParam<Int64Case> {};

TEST_P(TryStrToInt64, Converts) { EXPECT_EQ(tryStrToInt64(GetParam().text), GetParam().expected) << GetParam().text; }

// The rules match the 32-bit table with wider limits: 2147483648 and -2147483649, refused there,
// are numbers here. Hexadecimal stays invalid even when the value would fit, as with $FFFFFFFF.
// The lowest value comes from numeric_limits because 9223372036854775808 without its minus sign
// does not fit a signed 64-bit literal.
INSTANTIATE_TEST_SUITE_P(
    Texts, TryStrToInt64,
    ::testing::Values(Int64Case{" 12", 12}, Int64Case{"2147483648", 2147483648LL},
                      Int64Case{"-2147483649", -2147483649LL},
                      Int64Case{"9223372036854775807", std::numeric_limits<int64_t>::max()},
                      Int64Case{"-9223372036854775808", std::numeric_limits<int64_t>::min()},
                      Int64Case{"9223372036854775808", nullopt}, Int64Case{"-9223372036854775809", nullopt},
                      Int64Case{"$FFFFFFFF", nullopt}, Int64Case{"$FFFFFFFFFFFFFFFF", nullopt},
                      Int64Case{"0x7FFFFFFFFFFFFFFF", nullopt}, Int64Case{"0x10", nullopt},
                      Int64Case{"$10000000000000000", nullopt}, Int64Case{"12 ", nullopt},
                      Int64Case{"", nullopt}, Int64Case{"abc", nullopt}));

// ---- tryStrToFloat ------------------------------------------------------------

struct FloatCase {
  std::string_view text;
  char decimalSeparator;
  std::optional<double> expected;
};
void PrintTo(const FloatCase& c, std::ostream* os) {
  *os << test::escaped(c.text) << " with " << c.decimalSeparator;
}

class TryStrToFloat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(TryStrToFloat, Converts) {
  const FloatCase& c = GetParam();
  FormatSettings fs;
  fs.decimalSeparator = c.decimalSeparator;
  // Keeps the two separators different. It also gives the "1.000,5" row its meaning: '.' really is
  // the thousands separator there, and the text is still refused.
  fs.thousandSeparator = c.decimalSeparator == ',' ? '.' : ',';
  const auto v = tryStrToFloat(c.text, fs);
  // Must be an ASSERT: if the parser accepted a text that should fail, going on would dereference
  // an empty c.expected below.
  ASSERT_EQ(v.has_value(), c.expected.has_value()) << "'" << c.text << "' with '" << c.decimalSeparator << "'";
  if (v) {
    // Exact comparison on purpose: the result has to be the same double the compiler makes from
    // the literal, for example for 0.1, which has no exact binary form.
    EXPECT_EQ(*v, *c.expected) << "'" << c.text << "'";
    // Needed because -0.0 == 0.0 holds, so the comparison above cannot tell whether "-0" or
    // "-1e-400" kept its sign.
    EXPECT_EQ(std::signbit(*v), std::signbit(*c.expected)) << "'" << c.text << "'";
  }
}

// Unlike integers, floats may have blanks on both sides. Digits may be missing before or after the
// separator but not on both, so ",5" and "5," pass and "," fails. Results too small for a double
// become zero with the sign kept, while results too large give nullopt. Mantissa and exponent
// count together: e300 alone would fit, but the long row of digits before it pushes the value past
// about 1.8e308.
INSTANTIATE_TEST_SUITE_P(
    Comma, TryStrToFloat,
    ::testing::Values(FloatCase{"1,5", ',', 1.5}, FloatCase{"-0,25", ',', -0.25}, FloatCase{"+3", ',', 3.0},
                      FloatCase{"42", ',', 42.0}, FloatCase{" 2,5 ", ',', 2.5}, FloatCase{"\t2,5\n", ',', 2.5},
                      FloatCase{",5", ',', 0.5}, FloatCase{"5,", ',', 5.0}, FloatCase{"1,5e3", ',', 1500.0},
                      FloatCase{"1,5E+3", ',', 1500.0}, FloatCase{"1E-2", ',', 0.01},
                      FloatCase{"0,1", ',', 0.1}, FloatCase{"1234567,891", ',', 1234567.891},
                      FloatCase{"-0", ',', -0.0}, FloatCase{"1e-400", ',', 0.0}, FloatCase{"-1e-400", ',', -0.0},
                      FloatCase{"0,0000001e-320", ',', 0.0},
                      FloatCase{"1.5", ',', std::nullopt},      // '.' is no decimal point here
                      FloatCase{"1.000,5", ',', std::nullopt},  // no thousands separators
                      FloatCase{"1,2,3", ',', std::nullopt}, FloatCase{",", ',', std::nullopt},
                      FloatCase{"", ',', std::nullopt}, FloatCase{"  ", ',', std::nullopt},
                      FloatCase{"-", ',', std::nullopt}, FloatCase{"abc", ',', std::nullopt},
                      FloatCase{"1e", ',', std::nullopt}, FloatCase{"1e+", ',', std::nullopt},
                      FloatCase{"e5", ',', std::nullopt}, FloatCase{"1 5", ',', std::nullopt},
                      FloatCase{"--1", ',', std::nullopt}, FloatCase{"inf", ',', std::nullopt},
                      FloatCase{"nan", ',', std::nullopt}, FloatCase{"0x10", ',', std::nullopt},
                      FloatCase{"1e400", ',', std::nullopt}, FloatCase{"-1e400", ',', std::nullopt},
                      FloatCase{"100000000000000000000000e300", ',', std::nullopt},
                      FloatCase{"1,5x", ',', std::nullopt}));

// Mirrors the comma table, so a parser with a fixed separator cannot pass both: "1,5" and "1.5"
// swap their roles.
INSTANTIATE_TEST_SUITE_P(
    Point, TryStrToFloat,
    ::testing::Values(FloatCase{"1.5", '.', 1.5}, FloatCase{"-0.25", '.', -0.25}, FloatCase{" .5 ", '.', 0.5},
                      FloatCase{"2.5e-1", '.', 0.25}, FloatCase{"1234567.891", '.', 1234567.891},
                      FloatCase{"1,5", '.', std::nullopt},      // ',' is no decimal point here
                      FloatCase{"1,000.5", '.', std::nullopt},  // no thousands separators
                      FloatCase{"1.2.3", '.', std::nullopt}, FloatCase{".", '.', std::nullopt}));

// The parser refuses thousands separators, so formatNumber must produce none with these arguments.
// The values have at most three decimals, so the text can carry them in full.
TEST(TryStrToFloat, RoundTripsWithFormatNumber) {
  FormatSettings fs;  // ','
  for (double v : {0.0, 1.5, -2.25, 1234567.125, 0.001, -99999.999}) {
    const auto parsed = tryStrToFloat(formatNumber(v, 3, false, fs), fs);
    // Stops before the dereference below if the formatted text was refused.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_DOUBLE_EQ(*parsed, v);
  }
}

}  // namespace
}  // namespace rs
