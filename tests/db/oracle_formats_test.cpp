// Oracle's format models, called directly: the corners of TO_CHAR and
// TO_DATE that the statements' texts and the session's date format reach.
#include "db/embedded/oracle_formats.h"

#include <gtest/gtest.h>

#include "base/date_time.h"

namespace rs::db::embedded {
namespace {

// Text of a call, or "ORA-nnnnn" for its error.
template <typename F>
std::string outcome(F&& f) {
  try {
    return f();
  } catch (const DatabaseError& e) {
    return e.code();
  }
}

struct NumberCase {
  double value;
  const char* format;
  const char* expected;
};

class NumberFormat : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormat, WritesAsOracle) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(outcome([&] { return formatNumber(Decimal::fromDouble(c.value), c.format); }), c.expected)
      << c.value << " " << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberFormat,
    ::testing::Values(
        // Without FM the text keeps the format's width plus one place for the sign.
        NumberCase{1234.5, "9,999.99", " 1,234.50"}, NumberCase{12, "9,999", "    12"},
        NumberCase{-12, "9,999", "   -12"}, NumberCase{0, "9999", "    0"},
        NumberCase{1234, "FM9,999", "1,234"}, NumberCase{12.3, "99D99", " 12.30"},
        // 0 forces digits: leading from its place, trailing up to its place.
        NumberCase{5, "0999", " 0005"}, NumberCase{0.5, "FM990.90", "0.50"}, NumberCase{0.5, "FM999.99", ".5"},
        NumberCase{12, "FM99.99", "12."}, NumberCase{0.005, "FM990.00", "0.01"},
        NumberCase{5, "S999", "  +5"}, NumberCase{-5, "999MI", "  5-"}, NumberCase{5, "999MI", "  5 "},
        NumberCase{-5, "FM999MI", "5-"}, NumberCase{3.5, "$9.99", " $3.50"},
        // Too wide for the format: '#' for every place and the sign.
        NumberCase{1e10, "9999", "#####"}, NumberCase{123.456, "fm90.90", "######"},
        NumberCase{1, "99X", "ORA-01481"}, NumberCase{1, "9.9.9", "ORA-01481"}));

TEST(NumberText, IsOraclesPlainForm) {
  EXPECT_EQ(oracleNumberText(12.0), "12");
  EXPECT_EQ(oracleNumberText(-0.25), "-.25");
  EXPECT_EQ(oracleNumberText(0.1 + 0.2), ".3");  // the decimal value, as Oracle's NUMBER holds it
  EXPECT_EQ(oracleNumberText(1e20), "100000000000000000000");
  EXPECT_EQ(oracleNumberText(1.5e-7), ".00000015");
  EXPECT_EQ(oracleNumberText(Decimal::fromDouble(2.675).rounded(2)), "2.68");
  EXPECT_EQ(oracleNumberText(Decimal::fromDouble(-2.5).rounded(0)), "-3");
  EXPECT_EQ(oracleNumberText(Decimal::fromDouble(99.96).rounded(1)), "100");
  EXPECT_EQ(oracleNumberText(parseOracleNumber(" +1.50E2 ")), "150");
  for (const char* bad : {"", " ", "1.2.3", "1e", "--1", "12a", ".", "1 2"})
    EXPECT_FALSE(tryParseOracleNumber(bad).has_value()) << bad;
}

struct DateCase {
  const char* format;
  const char* text;
  const char* expected;  // yyyy-mm-dd hh:mm:ss, or the error code
};

class DateReading : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateReading, ReadsAsOracle) {
  const DateCase& c = GetParam();
  const double today = TDateTime::fromDate(2026, 12, 15).days();
  EXPECT_EQ(outcome([&] {
              DateParts p = TDateTime(parseDate(c.text, c.format, today)).parts();
              char buf[40];
              std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                            p.second);
              return std::string(buf);
            }),
            c.expected)
      << c.format << " <- " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DateReading,
    ::testing::Values(
        DateCase{"DD/MM/YYYY", "1/2/2026", "2026-02-01 00:00:00"},
        // Any punctuation stands for any other; none at all is fine when
        // every number has all its digits.
        DateCase{"DD/MM/YYYY", "01.02.2026", "2026-02-01 00:00:00"},
        DateCase{"DD/MM/YYYY", "01022026", "2026-02-01 00:00:00"},
        // Time fields at the end may be left out.
        DateCase{"DD/MM/YYYY HH24:MI:SS", "01/02/2026", "2026-02-01 00:00:00"},
        DateCase{"DD/MM/YYYY HH24:MI", "01/02/2026 08:05", "2026-02-01 08:05:00"},
        // RR takes the century that puts the year nearest 2026.
        DateCase{"DD-MON-RR", "15-JAN-49", "2049-01-15 00:00:00"},
        DateCase{"DD-MON-RR", "15-jan-50", "1950-01-15 00:00:00"},
        DateCase{"DD-MON-RR", "15-Jan-2050", "2050-01-15 00:00:00"},
        DateCase{"DD-MON-YYYY", "15-JANUARY-2026", "2026-01-15 00:00:00"},
        DateCase{"DD/MM/YYYY HH:MI AM", "01/02/2026 12:30 AM", "2026-02-01 00:30:00"},
        DateCase{"DD/MM/YYYY HH:MI PM", "01/02/2026 01:30 PM", "2026-02-01 13:30:00"},
        // Missing year and month are today's; a missing day is the 1st.
        DateCase{"MM/YYYY", "02/2025", "2025-02-01 00:00:00"},
        DateCase{"DD \"de\" MM", "05 de 03", "2026-03-05 00:00:00"},
        DateCase{"DD/MM/YYYY", "29/02/2025", "ORA-01839"}, DateCase{"DD/MM/YYYY", "01/13/2026", "ORA-01843"},
        DateCase{"DD/MM/YYYY", "32/01/2026", "ORA-01847"}, DateCase{"DD/MM/YYYY HH24:MI", "01/02/2026 25:00", "ORA-01850"},
        DateCase{"DD/MM/YYYY", "01/02/2026 10", "ORA-01830"}, DateCase{"DD/MM/YYYY", "x1/02/2026", "ORA-01858"},
        DateCase{"DD/MM/YYYY", "2026-02-01", "ORA-01861"}, DateCase{"YYYY-MM-DD", "0000-01-01", "ORA-01841"},
        DateCase{"DD \"de\" MM", "05 of 03", "ORA-01861"}, DateCase{"QQ/MM", "1/2", "ORA-01821"}));

TEST(DateWriting, WritesAsOracle) {
  const double d = TDateTime::fromParts({2026, 12, 1, 13, 5, 9, 0}).days();
  EXPECT_EQ(formatDate(d, "DD/MM/YYYY HH24:MI:SS"), "01/12/2026 13:05:09");
  EXPECT_EQ(formatDate(d, "DD-MON-RR"), "01-DEC-26");
  EXPECT_EQ(formatDate(d, "fmDD/MM/YYYY"), "1/12/2026");
  // Names are padded to the longest name unless FM, and follow the case of the element.
  EXPECT_EQ(formatDate(d, "Day, DD \"de\" Month"), "Tuesday  , 01 de December ");
  EXPECT_EQ(formatDate(d, "fmDY mon"), "TUE dec");
  EXPECT_EQ(formatDate(d, "HH12:MI AM"), "01:05 PM");
  EXPECT_THROW(formatDate(d, "DD/XX"), DatabaseError);
}

}  // namespace
}  // namespace rs::db::embedded
