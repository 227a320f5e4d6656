// The stand-in client's value conversions: Oracle's NUMBER bytes, fetches
// into define buffers of each external type, binds from each external type.
#include "tests/oci_standin/external_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "db/database_error.h"
#include "tests/oci_standin/oracle_number.h"

namespace rs::oci_standin {
namespace {

using rs::db::DatabaseError;
using rs::db::Value;
using rs::db::embedded::Decimal;
using rs::db::embedded::oracleNumberText;
using rs::db::embedded::parseOracleNumber;
using Bytes = std::vector<uint8_t>;

// Runs `f` and checks it throws Oracle's error `code` with `text`.
void expectOracleError(const std::function<void()>& f, const std::string& code, const std::string& text) {
  try {
    // An exception that is not a DatabaseError passes through this helper uncaught, and GoogleTest
    // then reports it as a failure of the running test.
    f();
    ADD_FAILURE() << "expected " << code << ", nothing thrown";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.code(), code);
    // The message is compared whole, so it has to be the code, a colon, a space and the text, with
    // nothing added after it.
    EXPECT_EQ(std::string(e.what()), code + ": " + text);
  }
}

// Runs `f` and checks it fails loudly: an rs::Error that is not one of
// Oracle's (the stand-in does not know the rule), with `mentions` in it.
void expectLoud(const std::function<void()>& f, const std::string& mentions) {
  try {
    f();
    ADD_FAILURE() << "expected a loud failure mentioning '" << mentions << "', nothing thrown";
  } catch (const DatabaseError& e) {
    // Handlers are tried in order, so a DatabaseError ends up here before the general handler
    // below can take it. A refusal with an Oracle code therefore fails the test even when its text
    // happens to contain `mentions`.
    ADD_FAILURE() << "expected a loud failure, got Oracle's " << e.what();
  } catch (const rs::Error& e) {
    // Only a fragment is looked for, so a message may be reworded as long as it keeps that
    // fragment. The full message is printed when the fragment is missing.
    EXPECT_NE(std::string(e.what()).find(mentions), std::string::npos) << e.what();
  }
}

// The value goes in as decimal text and not as a double, so 40-digit magnitudes and fractions such
// as 0.1 reach the conversions without binary rounding.
ServerValue number(const char* text) { return ServerValue::ofNumber(parseOracleNumber(text)); }

// What one call of fetch leaves behind. The buffer is four bytes longer than the size the
// conversion was told, so a write past the end shows up in it.
struct Fetched {
  FetchOutcome outcome;
  Bytes buffer;
};

// Fetches into a buffer of `size` bytes filled with 0xEE beforehand (so
// bytes the conversion leaves alone are seen).
Fetched fetch(const ServerValue& v, ub2 dty, sb4 size, std::string_view nlsDateFormat = "DD-MON-RR") {
  Fetched f;
  // `size` must not be negative, since the cast would turn it into a huge count. The four extra
  // bytes are the guard zone: the conversion is given `size` alone and must leave them at 0xEE.
  f.buffer.assign(static_cast<size_t>(size) + 4, 0xEE);
  // The fixed day keeps results independent of the clock. Day 45000 is 15 March 2023, with 30
  // December 1899 as day 0.
  f.outcome = convertForFetch(v, dty, f.buffer.data(), size, nlsDateFormat, 45000.0);
  return f;
}

Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }
// Copies by iterators, so zero bytes inside the range are kept and can be compared. There is no
// bounds check: `n` must not exceed the size of `b`.
std::string textOf(const Bytes& b, size_t n) { return std::string(b.begin(), b.begin() + static_cast<long>(n)); }

// ---- NUMBER bytes ----------------------------------------------------------------

// The examples of the OCI guide's "VARNUM Examples" table, and a fraction.
TEST(OracleNumber, EncodesAndDecodesTheDocumentedExamples) {
  // The first byte holds sign and exponent, the rest are base-100 digits. 2767 is 27 and 67 with
  // exponent 1: 193 + 1 = 194, then each digit plus one, 28 and 68. For -2767 the first byte is
  // inverted (255 - 194 = 61), the digits become 101 - 27 = 74 and 101 - 67 = 34, and 102 closes
  // the number. Digits pair up from the decimal point, so the .456 of 123.456 is 45 and 60,
  // written 46 and 61.
  const struct {
    const char* value;
    Bytes bytes;
  } cases[] = {
      {"0", {128}},
      {"5", {193, 6}},
      {"-5", {62, 96, 102}},
      {"2767", {194, 28, 68}},
      {"-2767", {61, 74, 34, 102}},
      {"100000", {195, 11}},
      {"1234567", {196, 2, 24, 46, 68}},
      {".5", {192, 51}},
      {"-.05", {~192 & 0xFF, 96, 102}},
      {"123.456", {194, 2, 24, 46, 61}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(encodeOracleNumber(parseOracleNumber(c.value)), c.bytes);
    // The decoded number is compared with the text of the case itself, so a new case must be
    // spelled the way oracleNumberText prints it, for example ".5" and not "0.5".
    EXPECT_EQ(oracleNumberText(decodeOracleNumber(c.bytes.data(), c.bytes.size())), c.value);
  }
}

TEST(OracleNumber, RangeEdges) {
  // The largest and smallest magnitudes NUMBER holds (40 digits: 20 base-100 digits).
  const Decimal biggest = parseOracleNumber("9." + std::string(39, '9') + "E+125");
  // Forty nines make twenty base-100 digits of 99. The value is 99.99... times 100 to the 62nd, so
  // the first byte is 193 + 62 = 255, the highest a byte can hold, and the length is 1 + 20 = 21.
  const Bytes big = encodeOracleNumber(biggest);
  EXPECT_EQ(big.front(), 255);
  EXPECT_EQ(big.size(), 21u);
  EXPECT_EQ(oracleNumberText(decodeOracleNumber(big.data(), big.size())), oracleNumberText(biggest));
  // 1E-130 is 1 times 100 to the power -65, so the first byte is 193 - 65 = 128. That is also the
  // byte which stands alone for zero, and only the digit byte after it tells the two apart.
  EXPECT_EQ(encodeOracleNumber(parseOracleNumber("1E-130")), (Bytes{128, 2}));
  // A negative of 20 digits has no trailing 102.
  const Decimal negative20 = parseOracleNumber("-1234567890123456789012345678901234567.9");
  // The 37 digits before the point give 19 base-100 digits (1, 23, 45 and so on) and the .9 gives
  // a twentieth, 90. With the exponent byte that fills all 21 bytes and leaves no room for the
  // closing 102.
  const Bytes neg = encodeOracleNumber(negative20);
  EXPECT_EQ(neg.size(), 21u);
  EXPECT_NE(neg.back(), 102);
  EXPECT_EQ(oracleNumberText(decodeOracleNumber(neg.data(), neg.size())), oracleNumberText(negative20));

  // 1E126 is 100 to the 63rd, which would need a first byte of 193 + 63 = 256.
  expectOracleError([] { encodeOracleNumber(parseOracleNumber("1E126")); }, "ORA-01426", "numeric overflow");
  expectOracleError([] { encodeOracleNumber(parseOracleNumber("-1E130")); }, "ORA-01426", "numeric overflow");
  // A number too small is not rounded to zero, and one with too many digits (42 here) is not
  // rounded to fit. Both fail loudly, unlike the overflow above, which has an Oracle code.
  expectLoud([] { encodeOracleNumber(parseOracleNumber("1E-131")); }, "below 1E-130");
  expectLoud([] { encodeOracleNumber(parseOracleNumber("1.23456789012345678901234567890123456789012")); },
             "significant digits");
}

TEST(OracleNumber, RefusesBytesThatAreNoNumber) {
  // A positive digit byte is the digit plus one, so 1 to 100 are valid and 0 and 102 are not. Byte
  // 1 is the digit 0, which may not come first. The last row is built with parentheses and so is
  // 22 copies of 193; these are also bad digits, so the expected text requires the length to be
  // checked before the digits.
  const struct {
    Bytes bytes;
    const char* mentions;
  } cases[] = {
      {{}, "no bytes"},
      {{193}, "without digits"},
      {{193, 102}, "outside 1..100"},
      {{193, 0}, "outside 1..100"},
      {{62, 96}, "trailing 102"},
      {{193, 1, 6}, "leading zero"},
      {Bytes(22, 193), "more than 21"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mentions);
    // The pointer of an empty vector may be null, so the decoder has to look at the length before
    // it reads the first byte.
    expectLoud([&] { decodeOracleNumber(c.bytes.data(), c.bytes.size()); }, c.mentions);
  }
}

// ---- fetch: numbers ----------------------------------------------------------------

TEST(FetchNumber, IntegersDiscardTheFractionAndOverflowWithOra01455) {
  // The rows sit on both sides of each limit. The fraction is cut toward zero before the range is
  // checked: 32767.99 fits two bytes as 32767, and -.5 fits an unsigned integer as 0 while -1 does
  // not. In rows that overflow, `expected` is not used.
  const struct {
    const char* value;
    ub2 dty;
    sb4 size;
    bool overflows;
    int64_t expected;  // as read back at that size and signedness
  } cases[] = {
      {"2.9", SQLT_INT, 4, false, 2},
      {"-2.9", SQLT_INT, 4, false, -2},
      {"127", SQLT_INT, 1, false, 127},
      {"128", SQLT_INT, 1, true, 0},
      {"-128", SQLT_INT, 1, false, -128},
      {"-129", SQLT_INT, 1, true, 0},
      {"32767.99", SQLT_INT, 2, false, 32767},
      {"-32769", SQLT_INT, 2, true, 0},
      {"2147483648", SQLT_INT, 4, true, 0},
      {"-2147483648", SQLT_INT, 4, false, INT32_MIN},
      {"9223372036854775807", SQLT_INT, 8, false, INT64_MAX},
      {"-9223372036854775808", SQLT_INT, 8, false, INT64_MIN},
      {"9223372036854775808", SQLT_INT, 8, true, 0},
      {"1E+30", SQLT_INT, 8, true, 0},
      {".999", SQLT_INT, 8, false, 0},
      {"255", SQLT_UIN, 1, false, 255},
      {"256", SQLT_UIN, 1, true, 0},
      {"-.5", SQLT_UIN, 4, false, 0},
      {"-1", SQLT_UIN, 4, true, 0},
      {"4294967295", SQLT_UIN, 4, false, 4294967295},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " as " + sqltName(c.dty) + " of " + std::to_string(c.size));
    if (c.overflows) {
      expectOracleError([&] { fetch(number(c.value), c.dty, c.size); }, "ORA-01455",
                        "converting column overflows integer datatype");
      continue;
    }
    const Fetched f = fetch(number(c.value), c.dty, c.size);
    EXPECT_EQ(f.outcome.returnedLength, static_cast<ub4>(c.size));
    EXPECT_EQ(f.outcome.returnCode, 0);
    EXPECT_EQ(f.buffer[static_cast<size_t>(c.size)], 0xEE);  // nothing past the integer
    // The bytes are first read at their own width, then widened by signedness: a single byte 0xFF
    // gives -1 for SQLT_INT and 255 for SQLT_UIN.
    int64_t got = 0;
    const bool isSigned = c.dty == SQLT_INT;
    switch (c.size) {
      case 1: got = isSigned ? int64_t{static_cast<int8_t>(f.buffer[0])} : int64_t{f.buffer[0]}; break;
      case 2: {
        uint16_t u;
        std::memcpy(&u, f.buffer.data(), 2);
        got = isSigned ? int64_t{static_cast<int16_t>(u)} : int64_t{u};
        break;
      }
      case 4: {
        uint32_t u;
        std::memcpy(&u, f.buffer.data(), 4);
        got = isSigned ? int64_t{static_cast<int32_t>(u)} : int64_t{u};
        break;
      }
      // All eight bytes are taken as a signed integer, which suits the table because its 8-byte
      // rows are all SQLT_INT. An unsigned value above INT64_MAX would come out negative here.
      default: std::memcpy(&got, f.buffer.data(), 8);
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST(FetchNumber, FloatingPointTakesTheNearestBinaryValue) {
  double d = 0;
  Fetched f = fetch(number("0.1"), SQLT_FLT, 8);
  std::memcpy(&d, f.buffer.data(), 8);
  // The comparison is exact on purpose: the result must be the very double the compiler gives for
  // the literal, not one close to it.
  EXPECT_EQ(d, 0.1);
  f = fetch(number("-123456.789"), SQLT_BDOUBLE, 8);
  std::memcpy(&d, f.buffer.data(), 8);
  EXPECT_EQ(d, -123456.789);
  float x = 0;
  f = fetch(number("0.1"), SQLT_FLT, 4);
  std::memcpy(&x, f.buffer.data(), 4);
  EXPECT_EQ(x, 0.1f);
  EXPECT_EQ(f.outcome.returnedLength, 4u);
  // A float has 24 significant bits, so 2^24 + 1 lies exactly halfway between the neighbours 2^24
  // and 2^24 + 2.
  f = fetch(number("16777217"), SQLT_BFLOAT, 4);  // ties to even: 2^24
  std::memcpy(&x, f.buffer.data(), 4);
  EXPECT_EQ(x, 16777216.0f);

  // A value beyond a float's largest, about 3.4E+38, must fail and not turn into infinity.
  expectLoud([] { fetch(number("1E+100"), SQLT_FLT, 4); }, "float's range");
  expectLoud([] { fetch(number("1"), SQLT_FLT, 2); }, "4 bytes");
  // SQLT_FLT accepts both 4 and 8 bytes, but SQLT_BDOUBLE is not narrowed to a float when the
  // buffer has only 4.
  expectLoud([] { fetch(number("1"), SQLT_BDOUBLE, 4); }, "4 bytes");
  expectLoud([] { fetch(number("1"), SQLT_INT, 3); }, "1, 2, 4 or 8");
}

TEST(FetchNumber, VarnumAndNumberBytes) {
  // A VARNUM starts with a byte that counts the NUMBER bytes after it. The count itself is not
  // included in that byte but is in the returned length: 4 in the buffer, 5 in the outcome.
  Fetched f = fetch(number("-2767"), SQLT_VNU, 22);
  EXPECT_EQ(Bytes(f.buffer.begin(), f.buffer.begin() + 5), (Bytes{4, 61, 74, 34, 102}));
  EXPECT_EQ(f.outcome.returnedLength, 5u);
  // SQLT_NUM has no count byte, so returnedLength is what tells where the number ends. The rest of
  // the 21 bytes is left as it was.
  f = fetch(number("1234567"), SQLT_NUM, 21);
  EXPECT_EQ(Bytes(f.buffer.begin(), f.buffer.begin() + 5), (Bytes{196, 2, 24, 46, 68}));
  EXPECT_EQ(f.outcome.returnedLength, 5u);
  EXPECT_EQ(f.buffer[5], 0xEE);
  // 1234567 takes five NUMBER bytes plus the count, six in all. Cutting digits would give a
  // different number, so a short buffer is an error here and not a truncation.
  expectLoud([] { fetch(number("1234567"), SQLT_VNU, 4); }, "too short");
}

TEST(FetchNumber, AsTextIsTheDefaultNumberText) {
  // `original` is the length of the number's text alone: "42" padded to five bytes still counts 2,
  // and the terminator after "-12.25" is not counted. That string is given an explicit length
  // because its constructor would otherwise stop at the zero byte.
  const struct {
    const char* value;
    ub2 dty;
    sb4 size;
    std::string written;
    ub4 original;
    ub2 code;
  } cases[] = {
      {".5", SQLT_CHR, 10, ".5", 2, 0},
      {"-12.25", SQLT_STR, 10, std::string("-12.25\0", 7), 6, 0},
      {"42", SQLT_AFC, 5, "42   ", 2, 0},
      {"123456", SQLT_CHR, 4, "1234", 6, kTruncatedCode},
      {"1E+40", SQLT_CHR, 10, "1E+40", 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const Fetched f = fetch(number(c.value), c.dty, c.size);
    EXPECT_EQ(textOf(f.buffer, c.written.size()), c.written);
    EXPECT_EQ(f.outcome.originalLength, c.original);
    EXPECT_EQ(f.outcome.returnCode, c.code);
  }
}

// ---- fetch: text --------------------------------------------------------------------

TEST(FetchText, CharacterTypesWriteTruncateAndPadAsDocumented) {
  // Most expected strings end in 0xEE, which shows where writing stopped. SQLT_STR gives up one
  // byte to the terminator, so a size of 4 holds three characters. SQLT_VCS gives up two to the
  // prefix, so a size of 5 also holds three and returns 2 + 3 = 5.
  const struct {
    const char* name;
    std::string value;
    ub2 dty;
    sb4 size;
    std::string written;  // the buffer's first bytes after the fetch
    ub4 returned;
    ub2 code;
  } cases[] = {
      {"VARCHAR2 fits", "abc", SQLT_CHR, 5, "abc\xEE", 3, 0},
      {"VARCHAR2 exactly", "abcde", SQLT_CHR, 5, "abcde\xEE", 5, 0},
      {"VARCHAR2 truncated", "abcdef", SQLT_CHR, 4, "abcd\xEE", 4, kTruncatedCode},
      {"LONG as VARCHAR2", "abc", SQLT_LNG, 5, "abc\xEE", 3, 0},
      {"STRING fits", "abc", SQLT_STR, 4, std::string("abc\0\xEE", 5), 3, 0},
      {"STRING keeps a byte for the terminator", "abcd", SQLT_STR, 4, std::string("abc\0\xEE", 5), 3,
       kTruncatedCode},
      {"CHAR pads with blanks", "ab", SQLT_AFC, 5, "ab   \xEE", 5, 0},
      {"CHAR truncated", "abcdef", SQLT_AFC, 3, "abc\xEE", 3, kTruncatedCode},
      {"CHAR column keeps its blanks", "ab  ", SQLT_CHR, 6, "ab  \xEE", 4, 0},
      {"VARCHAR length prefix", "abc", SQLT_VCS, 6, std::string("\x03\0abc\xEE", 6), 5, 0},
      {"VARCHAR truncated", "abcdef", SQLT_VCS, 5, std::string("\x03\0abc\xEE", 6), 5, kTruncatedCode},
      {"multi-byte text cut between characters", "\xC3\xA7\xC3\xA3o", SQLT_CHR, 4, "\xC3\xA7\xC3\xA3\xEE", 4,
       kTruncatedCode},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string written = c.written;
    if (c.dty == SQLT_VCS) {  // the prefix is a host-order ub2
      // The returned length includes the two prefix bytes and the prefix does not, so 5 gives 3.
      // Overwriting the table's bytes keeps the case valid on hosts of either byte order.
      const uint16_t n = static_cast<uint16_t>(c.returned - 2);
      std::memcpy(written.data(), &n, 2);
    }
    const Fetched f = fetch(ServerValue::ofText(c.value), c.dty, c.size);
    EXPECT_FALSE(f.outcome.null);
    EXPECT_EQ(textOf(f.buffer, written.size()), written);
    EXPECT_EQ(f.outcome.returnedLength, c.returned);
    EXPECT_EQ(f.outcome.originalLength, c.value.size());
    EXPECT_EQ(f.outcome.returnCode, c.code);
  }
}

TEST(FetchText, EdgesThatAreNullsOrUndocumented) {
  // Oracle keeps no empty strings: an empty text is a null, whatever the type.
  for (ub2 dty : {SQLT_CHR, SQLT_STR, SQLT_AFC, SQLT_INT, SQLT_DAT}) {
    SCOPED_TRACE(sqltName(dty));
    const Fetched f = fetch(ServerValue::ofText(""), dty, 8);
    EXPECT_TRUE(f.outcome.null);
    EXPECT_EQ(f.buffer[0], 0xEE);
  }
  // A cut inside a multi-byte character: not documented.
  expectLoud([] { fetch(ServerValue::ofText("a\xC3\xA7"), SQLT_CHR, 2); }, "multi-byte character");
  // With a size of 0 there is no room even for the terminator, so this is an error and not a
  // truncation to nothing.
  expectLoud([] { fetch(ServerValue::ofText("a"), SQLT_STR, 0); }, "terminator");
  // Text into SQLT_BIN is reported as not implemented, while a number into the same type is
  // refused with ORA-00932 (see RefusedPairsAreOra00932).
  expectLoud([] { fetch(ServerValue::ofText("a"), SQLT_BIN, 4); }, "not implemented");
}

TEST(FetchText, AsNumbersAndDates) {
  // Blanks around the number are ignored, and the fraction is then dropped as for a NUMBER column.
  Fetched f = fetch(ServerValue::ofText(" 42.7 "), SQLT_INT, 4);
  int32_t i = 0;
  std::memcpy(&i, f.buffer.data(), 4);
  EXPECT_EQ(i, 42);
  f = fetch(ServerValue::ofText("-5"), SQLT_VNU, 22);
  EXPECT_EQ(Bytes(f.buffer.begin(), f.buffer.begin() + 4), (Bytes{3, 62, 96, 102}));
  expectOracleError([] { fetch(ServerValue::ofText("12a"), SQLT_FLT, 8); }, "ORA-01722", "invalid number");

  // The text is read with the session format and then laid out as a DATE: 1992 gives 19 + 100 and
  // 92 + 100, month and day stand as they are, and hour, minute and second are each stored plus
  // one, so 14:30:05 becomes 15, 31, 6.
  f = fetch(ServerValue::ofText("17-10-1992 14:30:05"), SQLT_DAT, 7, "DD-MM-YYYY HH24:MI:SS");
  EXPECT_EQ(Bytes(f.buffer.begin(), f.buffer.begin() + 8), (Bytes{119, 192, 10, 17, 15, 31, 6, 0xEE}));
  // Only the exception type is checked here, not which Oracle code is raised.
  EXPECT_THROW(fetch(ServerValue::ofText("not a date"), SQLT_DAT, 7, "DD-MM-YYYY"), DatabaseError);
}

// ---- fetch: dates, bytes, nulls --------------------------------------------------------

TEST(FetchDate, SevenBytesOrTheSessionFormat) {
  const ServerValue d = ServerValue::ofDate({1992, 10, 17, 14, 30, 5, 0});
  Fetched f = fetch(d, SQLT_DAT, 7);
  EXPECT_EQ(Bytes(f.buffer.begin(), f.buffer.begin() + 8), (Bytes{119, 192, 10, 17, 15, 31, 6, 0xEE}));
  EXPECT_EQ(f.outcome.returnedLength, 7u);
  // Because the time bytes are stored plus one, midnight is 1, 1, 1 and not zeros.
  f = fetch(ServerValue::ofDate({2000, 1, 2, 0, 0, 0, 0}), SQLT_DAT, 7);
  EXPECT_EQ(Bytes(f.buffer.begin(), f.buffer.begin() + 7), (Bytes{120, 100, 1, 2, 1, 1, 1}));

  // The text has 19 characters, so 20 bytes is the smallest size that takes it with its
  // terminator.
  f = fetch(d, SQLT_STR, 20, "YYYY-MM-DD HH24:MI:SS");
  EXPECT_EQ(textOf(f.buffer, 20), std::string("1992-10-17 14:30:05\0", 20));
  f = fetch(d, SQLT_CHR, 20, "DD-MON-RR");
  EXPECT_EQ(textOf(f.buffer, f.outcome.returnedLength), "17-OCT-92");
  f = fetch(d, SQLT_CHR, 4, "DD-MON-RR");
  EXPECT_EQ(f.outcome.returnCode, kTruncatedCode);
  EXPECT_EQ(f.outcome.originalLength, 9u);
  // A DATE is written whole or not at all, whereas the same date as text, just above, may be cut.
  expectLoud([&] { fetch(d, SQLT_DAT, 6); }, "7 bytes");
}

TEST(FetchBytes, RawAsBytesOrHexadecimalText) {
  const ServerValue raw = ServerValue::ofBytes({0x00, 0x7D, 0xAB, 0xFF});
  Fetched f = fetch(raw, SQLT_BIN, 8);
  EXPECT_EQ(Bytes(f.buffer.begin(), f.buffer.begin() + 5), (Bytes{0x00, 0x7D, 0xAB, 0xFF, 0xEE}));
  EXPECT_EQ(f.outcome.returnedLength, 4u);
  EXPECT_EQ(f.outcome.returnCode, 0);
  // The lengths of a binary fetch count raw bytes, here 3 of 4. In the text fetches below they
  // count hexadecimal digits, two for each byte, so the same value has an original length of 8.
  f = fetch(raw, SQLT_LBI, 3);
  EXPECT_EQ(f.outcome.returnedLength, 3u);
  EXPECT_EQ(f.outcome.originalLength, 4u);
  EXPECT_EQ(f.outcome.returnCode, kTruncatedCode);
  EXPECT_EQ(f.buffer[3], 0xEE);
  f = fetch(raw, SQLT_CHR, 10);
  EXPECT_EQ(textOf(f.buffer, f.outcome.returnedLength), "007DABFF");
  f = fetch(raw, SQLT_STR, 5);
  EXPECT_EQ(textOf(f.buffer, 5), std::string("007D\0", 5));
  EXPECT_EQ(f.outcome.originalLength, 8u);
  EXPECT_EQ(f.outcome.returnCode, kTruncatedCode);
}

TEST(Fetch, RefusedPairsAreOra00932) {
  // The 8-byte buffer used below is large enough for each type listed, so the refusals come from
  // the pairing of value and type and not from the size.
  const struct {
    ServerValue value;
    ub2 dty;
    const char* text;
  } cases[] = {
      {number("1"), SQLT_BIN, "inconsistent datatypes: expected BINARY got NUMBER"},
      {number("1"), SQLT_DAT, "inconsistent datatypes: expected DATE got NUMBER"},
      {ServerValue::ofDate({2020, 1, 1, 0, 0, 0, 0}), SQLT_INT, "inconsistent datatypes: expected NUMBER got DATE"},
      {ServerValue::ofDate({2020, 1, 1, 0, 0, 0, 0}), SQLT_FLT, "inconsistent datatypes: expected NUMBER got DATE"},
      {ServerValue::ofDate({2020, 1, 1, 0, 0, 0, 0}), SQLT_LBI, "inconsistent datatypes: expected BINARY got DATE"},
      {ServerValue::ofBytes({1}), SQLT_INT, "inconsistent datatypes: expected NUMBER got BINARY"},
      {ServerValue::ofBytes({1}), SQLT_DAT, "inconsistent datatypes: expected DATE got BINARY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    expectOracleError([&] { fetch(c.value, c.dty, 8); }, "ORA-00932", c.text);
  }
  expectLoud([] { fetch(number("1"), SQLT_BLOB, 8); }, "locator");
  expectLoud([] { fetch(number("1"), 7, 8); }, "external type code 7");
}

TEST(Fetch, NullsWriteNothingAndIndicatorsFollowTheOutcome) {
  const Fetched f = fetch(ServerValue::null(), SQLT_INT, 4);
  EXPECT_TRUE(f.outcome.null);
  // Eight bytes are the four of the integer and the four guard bytes, so this proves that nothing
  // at all was written.
  EXPECT_EQ(f.buffer, Bytes(8, 0xEE));

  // The fields of each outcome are null, original length, returned length and return code. 32767
  // is the largest value an sb2 holds, so a truncated value of that length still reports it and
  // one byte more gives -2.
  const struct {
    FetchOutcome outcome;
    sb2 indicator;
  } cases[] = {
      {{true, 0, 0, 0}, -1},
      {{false, 3, 3, 0}, 0},
      {{false, 10, 4, kTruncatedCode}, 10},
      {{false, 32767, 4, kTruncatedCode}, 32767},
      {{false, 32768, 4, kTruncatedCode}, -2},
  };
  for (const auto& c : cases) EXPECT_EQ(indicatorOf(c.outcome), c.indicator);
}

// ---- server values -------------------------------------------------------------------

TEST(ServerValueOf, CellsByKindAndColumnType) {
  using rs::db::FieldType;
  EXPECT_EQ(serverValueOf(rs::db::Cell{}, FieldType::Int32).kind, ServerValue::Kind::Null);

  ServerValue v = serverValueOf(rs::db::Cell{int64_t{-1200}}, FieldType::Int64);
  EXPECT_EQ(v.kind, ServerValue::Kind::Number);
  EXPECT_EQ(oracleNumberText(v.number), "-1200");
  v = serverValueOf(rs::db::Cell{2.675}, FieldType::Double);  // the NUMBER 2.675, not the double's expansion
  EXPECT_EQ(oracleNumberText(v.number), "2.675");

  // 2020-02-29 12:00 as days; a fraction of a second rounds to the second,
  // up into the next day at midnight.
  const double leapNoon = rs::TDateTime::fromDate(2020, 2, 29).days() + 0.5;
  v = serverValueOf(rs::db::Cell{leapNoon}, FieldType::DateTime);
  EXPECT_EQ(v.kind, ServerValue::Kind::Date);
  EXPECT_EQ(v.date, (rs::DateParts{2020, 2, 29, 12, 0, 0, 0}));
  const double almostMarch = rs::TDateTime::fromDate(2020, 3, 1).days() - 0.4 / 86400;
  EXPECT_EQ(serverValueOf(rs::db::Cell{almostMarch}, FieldType::DateTime).date, (rs::DateParts{2020, 3, 1}));
  const double justBefore = rs::TDateTime::fromDate(2020, 3, 1).days() - 0.6 / 86400;
  EXPECT_EQ(serverValueOf(rs::db::Cell{justBefore}, FieldType::DateTime).date,
            (rs::DateParts{2020, 2, 29, 23, 59, 59, 0}));
  // The column type decides before the cell's kind: an integer cell in a DateTime column is a day
  // count, not a Number.
  EXPECT_EQ(serverValueOf(rs::db::Cell{int64_t{0}}, FieldType::DateTime).date, (rs::DateParts{1899, 12, 30}));

  v = serverValueOf(rs::db::Cell{std::string("ab  ")}, FieldType::Text);
  EXPECT_EQ(v.kind, ServerValue::Kind::Text);
  EXPECT_EQ(v.text, "ab  ");
  v = serverValueOf(rs::db::Cell{rs::db::Blob{1, 2}}, FieldType::Blob);
  EXPECT_EQ(v.kind, ServerValue::Kind::Bytes);
  EXPECT_EQ(v.bytes, (Bytes{1, 2}));
}

// ---- bind ---------------------------------------------------------------------------

template <typename T>
Bytes raw(T v) {
  // Copies the value as it lies in memory, in host byte order. The width comes from the type of
  // the argument, which is why the cases spell out int8_t{-5} or uint32_t{4000000000u}. The type
  // must be trivially copyable.
  Bytes b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

TEST(Bind, EachExternalTypeGivesTheServerValue) {
  // The prefix says 3 but five characters follow, so the expected "xyz" shows that the prefix sets
  // the end of the text and not the bound length.
  Bytes vcs = raw(uint16_t{3});
  for (char c : std::string("xyz!!")) vcs.push_back(static_cast<uint8_t>(c));
  // Unsigned integers arrive as int64, and 4000000000 shows that four bytes are not sign-extended
  // on the way. A VARNUM or NUMBER becomes an int64 when it is whole and a double otherwise: 192,
  // 51 is 50 times 1/100, that is 0.5.
  const struct {
    const char* name;
    ub2 dty;
    Bytes bytes;
    Value expected;
  } cases[] = {
      {"VARCHAR2", SQLT_CHR, bytesOf("caf\xC3\xA9"), Value::unicodeString("caf\xC3\xA9")},
      {"VARCHAR2 keeps blanks", SQLT_CHR, bytesOf(" a "), Value::unicodeString(" a ")},
      {"CHAR keeps trailing blanks", SQLT_AFC, bytesOf("ab  "), Value::unicodeString("ab  ")},
      {"LONG", SQLT_LNG, bytesOf("long"), Value::unicodeString("long")},
      {"STRING stops at the terminator", SQLT_STR, bytesOf(std::string("abc\0xyz", 7)), Value::unicodeString("abc")},
      {"STRING of only a terminator", SQLT_STR, Bytes{0, 'x'}, Value::null()},
      {"VARCHAR", SQLT_VCS, vcs, Value::unicodeString("xyz")},
      {"empty VARCHAR2", SQLT_CHR, Bytes{}, Value::null()},
      {"INTEGER 1", SQLT_INT, raw(int8_t{-5}), Value::int64(-5)},
      {"INTEGER 2", SQLT_INT, raw(int16_t{-300}), Value::int64(-300)},
      {"INTEGER 4", SQLT_INT, raw(int32_t{INT32_MIN}), Value::int64(INT32_MIN)},
      {"INTEGER 8", SQLT_INT, raw(int64_t{INT64_MAX}), Value::int64(INT64_MAX)},
      {"UNSIGNED 1", SQLT_UIN, raw(uint8_t{250}), Value::int64(250)},
      {"UNSIGNED 4", SQLT_UIN, raw(uint32_t{4000000000u}), Value::int64(4000000000)},
      {"FLOAT 4", SQLT_FLT, raw(0.5f), Value::dbl(0.5)},
      {"FLOAT 8", SQLT_FLT, raw(2.675), Value::dbl(2.675)},
      {"BINARY_DOUBLE", SQLT_BDOUBLE, raw(-1.25), Value::dbl(-1.25)},
      {"BINARY_FLOAT", SQLT_BFLOAT, raw(8.0f), Value::dbl(8.0)},
      {"DATE", SQLT_DAT, Bytes{119, 192, 10, 17, 15, 31, 6},
       Value::date(rs::TDateTime::fromParts({1992, 10, 17, 14, 30, 5, 0}))},
      {"VARNUM whole", SQLT_VNU, Bytes{4, 61, 74, 34, 102}, Value::int64(-2767)},
      {"VARNUM fraction", SQLT_VNU, Bytes{2, 192, 51}, Value::dbl(0.5)},
      {"VARNUM zero", SQLT_VNU, Bytes{1, 128}, Value::int64(0)},
      {"NUMBER", SQLT_NUM, Bytes{196, 2, 24, 46, 68}, Value::int64(1234567)},
      {"RAW", SQLT_BIN, Bytes{0, 1, 255}, Value::blob({0, 1, 255})},
      {"LONG RAW", SQLT_LBI, Bytes{9}, Value::blob({9})},
      {"empty RAW", SQLT_BIN, Bytes{}, Value::null()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(convertBind(c.dty, c.bytes.data(), static_cast<ub4>(c.bytes.size()), 0), c.expected);
  }
}

TEST(Bind, IndicatorMinusOneIsNullWhateverTheValue) {
  // Three bytes are a wrong length for SQLT_INT and SQLT_DAT, so the indicator has to be looked at
  // before the value, or these two would throw.
  const Bytes junk{1, 2, 3};
  for (ub2 dty : {SQLT_CHR, SQLT_INT, SQLT_DAT, SQLT_VNU}) {
    EXPECT_EQ(convertBind(dty, junk.data(), 3, -1), Value::null()) << sqltName(dty);
  }
  // -2 has a meaning only as an output of indicatorOf; on a bind it is refused and not read as a
  // null.
  expectLoud([&] { convertBind(SQLT_CHR, junk.data(), 3, -2); }, "indicator -2");
}

TEST(Bind, RefusesWhatOracleRefusesOrWhatIsUndocumented) {
  // The literal does have a zero after the c, but the length of 3 leaves it out. The search for
  // the terminator must not go past the given length.
  expectOracleError([] { convertBind(SQLT_STR, "abc", 3, 0); }, "ORA-01480",
                    "trailing null missing from STR bind value");
  // Some rows hold for less visible reasons. The bytes 53 and 88 give the year (53 - 100) * 100 +
  // (88 - 100) = -4712. The hour byte 25 stands for hour 24. The shifted 1 is 9223372036854775808,
  // one more than an int64 holds. The prefix 9, 0 is larger than the one byte that follows in
  // either byte order. 1.00000000000000000001 would become exactly 1 as a double, so it is refused
  // and not rounded.
  const struct {
    const char* name;
    ub2 dty;
    Bytes bytes;
    const char* mentions;
  } cases[] = {
      {"invalid UTF-8", SQLT_CHR, Bytes{'a', 0xC3}, "UTF-8"},
      {"overlong UTF-8", SQLT_CHR, Bytes{0xC0, 0xAF}, "UTF-8"},
      {"UTF-8 surrogate", SQLT_CHR, Bytes{0xED, 0xA0, 0x80}, "UTF-8"},
      {"integer of 3 bytes", SQLT_INT, Bytes{1, 2, 3}, "1, 2, 4 or 8"},
      {"unsigned beyond int64", SQLT_UIN, raw(uint64_t{1} << 63), "64-bit"},
      {"float of 2 bytes", SQLT_FLT, Bytes{1, 2}, "4 bytes"},
      {"NaN", SQLT_BDOUBLE, raw(std::numeric_limits<double>::quiet_NaN()), "not finite"},
      {"February 30", SQLT_DAT, Bytes{120, 120, 2, 30, 1, 1, 1}, "not a date"},
      {"hour byte 25", SQLT_DAT, Bytes{120, 120, 2, 1, 25, 1, 1}, "not a date"},
      {"year before 1", SQLT_DAT, Bytes{53, 88, 1, 1, 1, 1, 1}, "not a date"},
      {"DATE of 6 bytes", SQLT_DAT, Bytes{120, 120, 1, 1, 1, 1}, "7 bytes"},
      {"VARNUM length past the buffer", SQLT_VNU, Bytes{5, 193, 6}, "length byte"},
      {"VARNUM bad digit", SQLT_VNU, Bytes{2, 193, 0}, "outside"},
      {"VARCHAR length past the buffer", SQLT_VCS, Bytes{9, 0, 'a'}, "SQLT_VCS"},
      {"a number no double holds", SQLT_NUM, encodeOracleNumber(parseOracleNumber("1.00000000000000000001")),
       "neither a 64-bit integer nor a double"},
      {"a LOB locator", SQLT_BLOB, Bytes{1}, "locator"},
      {"an unknown type", 15, Bytes{1}, "external type code 15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectLoud([&] { convertBind(c.dty, c.bytes.data(), static_cast<ub4>(c.bytes.size()), 0); }, c.mentions);
  }
}

// A number fetched as a VARNUM and bound back is the same number.
TEST(Bind, VarnumRoundTrip) {
  // The values are chosen so that each one survives as an int64 or a double: 1E+20 is too big for
  // an int64 but exact as a double, and the smallest int64 still comes back as an integer.
  for (const char* text : {"0", "1", "-1", "99", "100", "-100", "12.5", "-0.001", "123456789012345", "1E+20",
                           "-9223372036854775808", "0.1"}) {
    SCOPED_TRACE(text);
    const ServerValue v = number(text);
    const Fetched f = fetch(v, SQLT_VNU, 22);
    // The returned length already includes the count byte, which is the length convertBind expects
    // for a VARNUM.
    const Value bound = convertBind(SQLT_VNU, f.buffer.data(), f.outcome.returnedLength, 0);
    const Decimal back =
        bound.isInteger() ? Decimal::fromInt(bound.asInt64()) : Decimal::fromShortestDouble(bound.asDouble());
    // The bound value may be an integer or a double, so both sides are turned into Oracle's number
    // text, where 12.5 looks the same whichever way it came.
    EXPECT_EQ(oracleNumberText(back), oracleNumberText(v.number));
  }
}

}  // namespace
}  // namespace rs::oci_standin
