#include "reporting/font_metrics.h"

#include <array>
#include <vector>

namespace rs::reporting {
namespace {

// Advance widths (1/1000 em) of Windows-1252 codes 0x20..0xFF, from the
// published AFM metrics of Helvetica and Helvetica-Bold. The oblique faces
// have the same widths as the upright ones. The Euro sign (0x80), which the
// original AFM files predate, takes the width of the figures, as in Arial.
// Codes 0x7F, 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character: bullet width.
constexpr std::array<uint16_t, 224> kRegular = {
    // 0x20  space ! " # $ % & ' ( ) * + , - . /
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
    // 0x30  0-9 : ; < = > ?
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
    // 0x40  @ A-O
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
    // 0x50  P-Z [ \ ] ^ _
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
    // 0x60  ` a-o
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    // 0x70  p-z { | } ~ (7F)
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584, 350,
    // 0x80  Euro (81) quotesinglbase florin quotedblbase ellipsis dagger daggerdbl
    //       circumflex perthousand Scaron guilsinglleft OE (8D) Zcaron (8F)
    556, 350, 222, 556, 333, 1000, 556, 556, 333, 1000, 667, 333, 1000, 350, 611, 350,
    // 0x90  (90) quoteleft quoteright quotedblleft quotedblright bullet endash emdash
    //       tilde trademark scaron guilsinglright oe (9D) zcaron Ydieresis
    350, 222, 222, 333, 333, 350, 556, 1000, 333, 1000, 500, 333, 944, 350, 500, 667,
    // 0xA0  nbsp exclamdown cent sterling currency yen brokenbar section
    //       dieresis copyright ordfeminine guillemotleft logicalnot hyphen registered macron
    278, 333, 556, 556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    // 0xB0  degree plusminus twosuperior threesuperior acute mu paragraph periodcentered
    //       cedilla onesuperior ordmasculine guillemotright onequarter onehalf threequarters questiondown
    400, 584, 333, 333, 333, 556, 537, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    // 0xC0  Agrave..Aring AE Ccedilla Egrave..Edieresis Igrave..Idieresis
    667, 667, 667, 667, 667, 667, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    // 0xD0  Eth Ntilde Ograve..Odieresis multiply Oslash Ugrave..Udieresis Yacute Thorn germandbls
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    // 0xE0  agrave..aring ae ccedilla egrave..edieresis igrave..idieresis
    556, 556, 556, 556, 556, 556, 889, 500, 556, 556, 556, 556, 278, 278, 278, 278,
    // 0xF0  eth ntilde ograve..odieresis divide oslash ugrave..udieresis yacute thorn ydieresis
    556, 556, 556, 556, 556, 556, 556, 584, 611, 556, 556, 556, 556, 500, 556, 500,
};

constexpr std::array<uint16_t, 224> kBold = {
    // 0x20
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
    // 0x30
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
    // 0x40
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
    // 0x50
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
    // 0x60
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    // 0x70
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584, 350,
    // 0x80
    556, 350, 278, 556, 500, 1000, 556, 556, 333, 1000, 667, 333, 1000, 350, 611, 350,
    // 0x90
    350, 278, 278, 500, 500, 350, 556, 1000, 333, 1000, 556, 333, 944, 350, 500, 667,
    // 0xA0
    278, 333, 556, 556, 556, 556, 280, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    // 0xB0
    400, 584, 333, 333, 333, 611, 556, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    // 0xC0
    722, 722, 722, 722, 722, 722, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    // 0xD0
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    // 0xE0
    556, 556, 556, 556, 556, 556, 889, 556, 556, 556, 556, 556, 278, 278, 278, 278,
    // 0xF0
    611, 611, 611, 611, 611, 611, 611, 584, 611, 611, 611, 611, 611, 556, 611, 556,
};

// Unicode characters of Windows-1252 bytes 0x80..0x9F (0 where undefined:
// those bytes map to the C1 controls U+0081 etc.).
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool isBold(FontStyle s) { return s == FontStyle::Bold || s == FontStyle::BoldItalic; }

// Decodes one UTF-8 character at `p` (p < end). Invalid input decodes to
// U+FFFD once per maximal invalid subpart, as base/text_encoding does, so
// the widths measured here belong to the very bytes the PDF shows.
char32_t decode(const unsigned char*& p, const unsigned char* end) {
  const unsigned char b0 = *p++;
  if (b0 < 0x80) return b0;
  int more;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t cp;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    more = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    more = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    more = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0xFFFD;
  }
  for (int k = 0; k < more; ++k) {
    if (p >= end || *p < lo || *p > hi) return 0xFFFD;  // the byte is not consumed
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (*p++ & 0x3F);
  }
  return cp;
}

// Width of each character of the text in 1/1000 em, with the byte offset
// where it starts.
struct Glyph {
  size_t offset;
  int width;
};

void glyphsOf(std::string_view utf8, FontStyle style, std::vector<Glyph>& out) {
  out.clear();
  auto* begin = reinterpret_cast<const unsigned char*>(utf8.data());
  auto* end = begin + utf8.size();
  for (auto* p = begin; p < end;) {
    const size_t offset = static_cast<size_t>(p - begin);
    out.push_back({offset, glyphWidth(style, cp1252Code(decode(p, end)))});
  }
}

}  // namespace

int glyphWidth(FontStyle style, unsigned char code) {
  if (code < 0x20) return 0;
  return (isBold(style) ? kBold : kRegular)[code - 0x20];
}

unsigned char cp1252Code(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] != 0 && kHighControls[i] == cp) return static_cast<unsigned char>(0x80 + i);
  // The undefined bytes stand for the C1 controls of the same value.
  if (cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D) return static_cast<unsigned char>(cp);
  return '?';
}

double textWidthMm(std::string_view utf8, FontStyle style, double sizePt) {
  const auto& table = isBold(style) ? kBold : kRegular;
  long units = 0;
  auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  auto* end = p + utf8.size();
  while (p < end) {
    if (*p >= 0x20 && *p < 0x80) {  // the common case: printable ASCII
      units += table[*p++ - 0x20];
      continue;
    }
    units += glyphWidth(style, cp1252Code(decode(p, end)));
  }
  return pointsToMm(static_cast<double>(units) * sizePt / 1000.0);
}

std::string_view fitText(std::string_view utf8, FontStyle style, double sizePt, double maxWidthMm, Align align,
                         double& widthMm) {
  // Widths are sums of products: compare with a little room for rounding.
  constexpr double kEps = 1e-9;
  widthMm = textWidthMm(utf8, style, sizePt);
  if (widthMm <= maxWidthMm + kEps) return utf8;
  std::vector<Glyph> glyphs;
  glyphsOf(utf8, style, glyphs);
  const double mmPerUnit = pointsToMm(sizePt / 1000.0);
  long total = 0;
  for (const Glyph& g : glyphs) total += g.width;
  // Visible glyphs are [first, last).
  size_t first = 0, last = glyphs.size();
  bool dropEnd = true;
  while (first < last && static_cast<double>(total) * mmPerUnit > maxWidthMm + kEps) {
    const bool fromEnd = align == Align::Left || (align == Align::Center && dropEnd);
    if (fromEnd)
      total -= glyphs[--last].width;
    else
      total -= glyphs[first++].width;
    dropEnd = !dropEnd;
  }
  widthMm = static_cast<double>(total) * mmPerUnit;
  const size_t from = first < glyphs.size() ? glyphs[first].offset : utf8.size();
  const size_t to = last < glyphs.size() ? glyphs[last].offset : utf8.size();
  return utf8.substr(from, to - from);
}

}  // namespace rs::reporting
