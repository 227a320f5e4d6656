#include "reporting/font_metrics.h"

#include <gtest/gtest.h>
#include <hpdf.h>

#include <string>

namespace rs::reporting {
namespace {

// Unicode character of a Windows-1252 byte (0 where the code page has none).
char32_t unicodeOf(unsigned code) {
  static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (code == 0x7F) return 0;
  if (code >= 0x80 && code <= 0x9F) return high[code - 0x80];
  return code;
}

// The built-in tables against the metrics that libharu carries for the same
// base-14 fonts: the PDF viewer draws glyphs of exactly these widths, so any
// difference would misalign right-aligned and centred texts in the PDF.
TEST(FontMetrics, WidthsMatchThePdfBaseFonts) {
  HPDF_Doc doc = HPDF_New(nullptr, nullptr);
  ASSERT_NE(doc, nullptr);
  const struct {
    FontStyle style;
    const char* name;
  } fonts[] = {{FontStyle::Regular, "Helvetica"},
               {FontStyle::Bold, "Helvetica-Bold"},
               {FontStyle::Italic, "Helvetica-Oblique"},
               {FontStyle::BoldItalic, "Helvetica-BoldOblique"}};
  for (const auto& f : fonts) {
    HPDF_Font font = HPDF_GetFont(doc, f.name, "WinAnsiEncoding");
    ASSERT_NE(font, nullptr) << f.name;
    for (unsigned code = 0x20; code <= 0xFF; ++code) {
      const char32_t u = unicodeOf(code);
      // No character, or the Euro sign, which the base-14 metrics predate.
      // The soft hyphen 0xAD is the glyph "hyphen" in WinAnsiEncoding (and
      // so 333 wide in the viewer), but libharu's encoder does not map
      // U+00AD and answers its default width.
      if (u == 0 || u == 0x20AC || u == 0xAD) continue;
      EXPECT_EQ(glyphWidth(f.style, static_cast<unsigned char>(code)),
                HPDF_Font_GetUnicodeWidth(font, static_cast<HPDF_UNICODE>(u)))
          << f.name << " code 0x" << std::hex << code;
    }
  }
  HPDF_Free(doc);
}

TEST(FontMetrics, MeasuresUtf8AsWindows1252) {
  // "Ação" = A(667) ç(500) ã(556) o(556) = 2279/1000 em at 10 pt.
  EXPECT_NEAR(textWidthMm("Ação", FontStyle::Regular, 10), 22.79 * 25.4 / 72, 1e-9);
  // Bold and bold italic share widths; so do regular and italic.
  EXPECT_EQ(textWidthMm("Peças", FontStyle::Bold, 8), textWidthMm("Peças", FontStyle::BoldItalic, 8));
  EXPECT_EQ(textWidthMm("Peças", FontStyle::Regular, 8), textWidthMm("Peças", FontStyle::Italic, 8));
  // A character outside Windows-1252 prints, and measures, as '?'.
  EXPECT_EQ(textWidthMm("\xE2\x82\xB9", FontStyle::Regular, 10), textWidthMm("?", FontStyle::Regular, 10));
  // So does each invalid sequence: a lone lead byte, a stray continuation byte.
  EXPECT_EQ(textWidthMm("\xC3" "A\x80", FontStyle::Regular, 10), textWidthMm("?A?", FontStyle::Regular, 10));
}

struct FitCase {
  const char* name;
  const char* text;
  double boxInDigits;  // box width as a number of digit widths (556 units)
  Align align;
  const char* expected;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitTextTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTextTable, KeepsTheAlignedSide) {
  const FitCase& c = GetParam();
  const double digit = textWidthMm("0", FontStyle::Regular, 10);
  double width = 0;
  const std::string_view got = fitText(c.text, FontStyle::Regular, 10, c.boxInDigits * digit, c.align, width);
  EXPECT_EQ(got, c.expected);
  EXPECT_NEAR(width, textWidthMm(got, FontStyle::Regular, 10), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitTextTable,
    ::testing::Values(FitCase{"FitsWhole", "12345", 5, Align::Left, "12345"},
                      FitCase{"LeftKeepsStart", "12345", 3, Align::Left, "123"},
                      FitCase{"RightKeepsEnd", "12345", 3, Align::Right, "345"},
                      // Centred: dropped from the end first, then the start.
                      FitCase{"CenterKeepsMiddle", "12345", 3, Align::Center, "234"},
                      FitCase{"CenterOddDrop", "123456", 5, Align::Center, "12345"},
                      // Just short of a character's width: that character goes.
                      FitCase{"PartialCharacterGoes", "12345", 2.99, Align::Left, "12"},
                      FitCase{"NothingFits", "12345", 0.5, Align::Right, ""},
                      // "ã" is two bytes and is never cut in half.
                      FitCase{"WholeUtf8Characters", "ããã", 2, Align::Left, "ãã"}));

}  // namespace
}  // namespace rs::reporting
