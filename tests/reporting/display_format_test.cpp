#include "reporting/display_format.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "db/row_set.h"
#include "reporting/report_test_support.h"

namespace rs::reporting {
namespace {

FormatSettings settings(char decimal, char thousands, char dateSep, std::string shortDate = "dd/mm/yyyy") {
  FormatSettings fs;
  fs.decimalSeparator = decimal;
  fs.thousandSeparator = thousands;
  fs.dateSeparator = dateSep;
  fs.shortDateFormat = std::move(shortDate);
  return fs;
}

const FormatSettings kBrazil = settings(',', '.', '/');
const FormatSettings kUs = settings('.', ',', '/', "mm/dd/yyyy");
const FormatSettings kDashDate = settings(',', '.', '-');

const char* const kTrace = "0000\\-00\\/00\\/00\\-00\\-0\\-0;0;";

using Input = std::variant<double, TDateTime, std::string>;

struct FormatCase {
  const char* name;
  const char* pattern;
  Input value;
  FormatSettings fs;
  const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class DisplayFormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DisplayFormatTable, Formats) {
  const FormatCase& c = GetParam();
  const DisplayFormat format(c.pattern);
  std::string got;
  if (auto* d = std::get_if<double>(&c.value)) got = format.formatNumber(*d, c.fs);
  if (auto* t = std::get_if<TDateTime>(&c.value)) got = format.formatDate(*t, c.fs);
  if (auto* s = std::get_if<std::string>(&c.value)) got = format.formatText(*s, c.fs);
  EXPECT_EQ(got, c.expected);
}

const TDateTime kMarch5 = TDateTime::fromDate(2024, 3, 5);

INSTANTIATE_TEST_SUITE_P(
    Numbers, DisplayFormatTable,
    ::testing::Values(
        FormatCase{"WholeZero", "#,0;-#,0", 0.0, kBrazil, "0"},
        FormatCase{"WholeGroupsThousands", "#,0;-#,0", 1234567.0, kBrazil, "1.234.567"},
        FormatCase{"WholeGroupsWithUsSeparator", "#,0;-#,0", 1234567.0, kUs, "1,234,567"},
        // The negative section writes the minus; rounding is half away from zero.
        FormatCase{"WholeNegativeRoundsAway", "#,0;-#,0", -1234.5, kBrazil, "-1.235"},
        FormatCase{"WholeCarryAddsGroup", "#,0;-#,0", 999.5, kBrazil, "1.000"},
        // A negative that rounds to zero prints as zero, without a sign.
        FormatCase{"WholeNegativeRoundingToZero", "#,0;-#,0", -0.4, kBrazil, "0"},
        FormatCase{"ThreeDecimals", "#,0.000;-#,0.000", 1234.5, kBrazil, "1.234,500"},
        FormatCase{"ThreeDecimalsUs", "#,0.000;-#,0.000", 1234.5, kUs, "1,234.500"},
        FormatCase{"ThreeDecimalsSmallNegative", "#,0.000;-#,0.000", -0.0005, kBrazil, "-0,001"},
        FormatCase{"ThreeDecimalsBelowHalf", "#,0.000;-#,0.000", 0.0004, kBrazil, "0,000"},
        // Taken to 15 significant digits first, as the platform does: the
        // binary 1234567.8915 (…89149999…) rounds up.
        FormatCase{"ThreeDecimalsFifteenDigits", "#,0.000;-#,0.000", 1234567.8915, kBrazil, "1.234.567,892"},
        // Without a negative section the first one gets a leading minus.
        FormatCase{"OneSectionNegative", "#,0", -1500.0, kBrazil, "-1.500"},
        FormatCase{"ZeroSection", "0.0;-0.0;'nada'", 0.01, kBrazil, "nada"},
        FormatCase{"MinimumDigits", "0000", 42.0, kBrazil, "0042"},
        FormatCase{"OptionalDecimals", "0.##", 2.5, kBrazil, "2,5"},
        FormatCase{"LiteralAround", "'R$ '#,0.00' kg'", 1234.5, kBrazil, "R$ 1.234,50 kg"}));

INSTANTIATE_TEST_SUITE_P(
    Dates, DisplayFormatTable,
    ::testing::Values(FormatCase{"DayMonthYear", "dd/mm/yyyy", kMarch5, kBrazil, "05/03/2024"},
                      // '/' is the locale's date separator.
                      FormatCase{"DayMonthYearDashes", "dd/mm/yyyy", kMarch5, kDashDate, "05-03-2024"},
                      // No pattern: the locale's short date format.
                      FormatCase{"NoPatternShortDate", "", kMarch5, kUs, "03/05/2024"},
                      FormatCase{"NoPatternWithTime", "", TDateTime(kMarch5.days() + 0.5), kBrazil,
                                 "05/03/2024 12:00:00"}));

INSTANTIATE_TEST_SUITE_P(
    Masks, DisplayFormatTable,
    ::testing::Values(
        FormatCase{"TraceFourteenDigits", kTrace, std::string("12345678901234"), kBrazil, "1234-56/78/90-12-3-4"},
        // Missing places print the blank character (a blank, the mask's last
        // field being empty); the literals after them still print.
        FormatCase{"TraceFewerDigits", kTrace, std::string("12345"), kBrazil, "1234-5 /  /  -  - - "},
        // Characters past the 14th follow unchanged.
        FormatCase{"TraceMoreDigits", kTrace, std::string("1234567890123456"), kBrazil, "1234-56/78/90-12-3-456"},
        FormatCase{"TraceEmpty", kTrace, std::string(""), kBrazil, ""},
        // The pattern's slashes are escaped: literal '/', whatever the locale.
        FormatCase{"TraceEscapedSlashIgnoresLocale", kTrace, std::string("12345678901234"), kDashDate,
                   "1234-56/78/90-12-3-4"},
        // An unescaped '/' is the locale's date separator.
        FormatCase{"PlainSlashIsDateSeparator", "00/00;0; ", std::string("1234"), kDashDate, "12-34"},
        // No blank field at all: the platform's default blank '_'.
        FormatCase{"DefaultBlank", "00/00;0", std::string("1"), kBrazil, "1_/__"},
        // Literals saved in the value: the value's characters line up with
        // the whole mask.
        FormatCase{"SavedLiterals", "00/00;1;*", std::string("12/3"), kBrazil, "12/3*"},
        FormatCase{"MultibyteCharacters", "cc-cc;0; ", std::string("çãõá"), kBrazil, "çã-õá"}));

TEST(DisplayFormat, FormatsFieldsByTheirType) {
  const db::RowSet rows = test::makeRows(
      {{"N", db::FieldType::Int64}, {"D", db::FieldType::Double}, {"T", db::FieldType::Text},
       {"DT", db::FieldType::DateTime}},
      {{int64_t{1234567}, 1234.5, std::string("12345678901234"), kMarch5.days()},
       {db::Cell{}, db::Cell{}, db::Cell{}, db::Cell{}}});
  const DisplayFormat none;
  // Without a pattern: whole numbers in full (no grouping), decimals with the
  // locale's mark, dates in the short date format.
  EXPECT_EQ(none.formatField(rows.field(0, "N"), kBrazil), "1234567");
  EXPECT_EQ(none.formatField(rows.field(0, "D"), kBrazil), "1234,5");
  EXPECT_EQ(none.formatField(rows.field(0, "DT"), kUs), "03/05/2024");
  EXPECT_EQ(none.formatField(rows.field(0, "T"), kBrazil), "12345678901234");
  // With one: by type, so one pattern can serve numbers and dates alike.
  EXPECT_EQ(DisplayFormat("#,0;-#,0").formatField(rows.field(0, "N"), kBrazil), "1.234.567");
  EXPECT_EQ(DisplayFormat("#,0.000;-#,0.000").formatField(rows.field(0, "D"), kBrazil), "1.234,500");
  EXPECT_EQ(DisplayFormat("dd/mm/yyyy").formatField(rows.field(0, "DT"), kDashDate), "05-03-2024");
  EXPECT_EQ(DisplayFormat(kTrace).formatField(rows.field(0, "T"), kBrazil), "1234-56/78/90-12-3-4");
  // A null prints nothing, whatever the pattern.
  for (const char* column : {"N", "D", "T", "DT"}) {
    EXPECT_EQ(none.formatField(rows.field(1, column), kBrazil), "") << column;
    EXPECT_EQ(DisplayFormat("#,0;-#,0").formatField(rows.field(1, column), kBrazil), "") << column;
  }
}

TEST(DisplayFormat, PlainNumbersIgnoreTheCLocale) {
  // Fifteen significant digits, the locale's decimal mark, no exponent for
  // ordinary values, and no "-0".
  EXPECT_EQ(plainNumberText(0.1 + 0.2, kBrazil), "0,3");
  EXPECT_EQ(plainNumberText(-0.0, kBrazil), "0");
  EXPECT_EQ(plainNumberText(1234.5, kUs), "1234.5");
}

}  // namespace
}  // namespace rs::reporting
