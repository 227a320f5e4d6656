#pragma once
// Text metrics of the report fonts. Reports use the Arial family; widths are
// measured with the published metrics of its metric twin Helvetica (the PDF
// base-14 fonts Helvetica, Helvetica-Bold, Helvetica-Oblique and
// Helvetica-BoldOblique), so a layout comes out the same on every platform
// and in every renderer: the PDF shows exactly those fonts, and Arial on
// screen or paper has the same advance widths.
//
// Text is measured as it will be printed: each character of the UTF-8 text
// becomes one Windows-1252 byte (WinAnsi), characters outside that code page
// print as '?'.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rs::reporting {

enum class FontStyle : uint8_t { Regular, Bold, Italic, BoldItalic };
enum class Align : uint8_t { Left, Right, Center };

inline constexpr double kMmPerPoint = 25.4 / 72.0;

// Vertical metrics of Arial as a fraction of the font size: the distance
// from the top of a text line to its baseline, and below the baseline. A
// text line is ascent + descent high.
inline constexpr double kAscent = 0.905;
inline constexpr double kDescent = 0.212;

inline constexpr double pointsToMm(double pt) { return pt * kMmPerPoint; }
inline constexpr double mmToPoints(double mm) { return mm / kMmPerPoint; }
inline constexpr double lineHeightMm(double sizePt) { return pointsToMm(sizePt * (kAscent + kDescent)); }
inline constexpr double ascentMm(double sizePt) { return pointsToMm(sizePt * kAscent); }

// Advance width of a Windows-1252 byte in thousandths of the font size.
// Codes without a glyph (controls, and the five bytes the code page leaves
// undefined) measure 0 below 0x20 and as a bullet (350) above.
int glyphWidth(FontStyle style, unsigned char code);

// The Windows-1252 byte a Unicode character prints as ('?' if none).
unsigned char cp1252Code(char32_t cp);

// Width in millimetres of UTF-8 text at `sizePt` points. Invalid UTF-8
// counts one '?' per maximal invalid sequence, as base/text_encoding.h
// converts it.
double textWidthMm(std::string_view utf8, FontStyle style, double sizePt);

// The part of the UTF-8 text, in whole characters, that stays visible in a
// box `maxWidthMm` wide when the text is aligned by `align`: a left-aligned
// text keeps its start, a right-aligned text its end, a centred text its
// middle (characters are dropped from both ends, the end first). `widthMm`
// receives the width of the result. A text that fits comes back whole.
std::string_view fitText(std::string_view utf8, FontStyle style, double sizePt, double maxWidthMm, Align align,
                         double& widthMm);

}  // namespace rs::reporting
