#include "reporting/glyph_placement.h"

#include <cmath>

#include "base/text_encoding.h"

namespace rs::reporting {

namespace {

// The Unicode character of a Windows-1252 byte.
char16_t unicodeOfCp1252(unsigned char b) {
  static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (b >= 0x80 && b < 0xA0) return high[b - 0x80];
  return b;
}

}  // namespace

PlacedText placeText(std::string_view utf8, FontStyle style, double sizePt, double pixelsPerMm) {
  PlacedText out;
  const double mmPerUnit = pointsToMm(sizePt) / 1000.0;
  double xMm = 0;
  long startPx = 0;
  for (size_t i = 0; i < utf8.size();) {
    const auto code = static_cast<unsigned char>(unicodeToCp1252(decodeUtf8(utf8, i)));
    out.text.push_back(unicodeOfCp1252(code));
    xMm += glyphWidth(style, code) * mmPerUnit;
    const long endPx = std::lround(xMm * pixelsPerMm);
    out.advances.push_back(static_cast<int>(endPx - startPx));
    startPx = endPx;
  }
  out.width = static_cast<int>(startPx);
  return out;
}

}  // namespace rs::reporting
