#include "reporting/font_metrics.h"

#include "base/text_encoding.h"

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

bool isBold(FontStyle s) { return s == FontStyle::Bold || s == FontStyle::BoldItalic; }

// Width of each character of the text in 1/1000 em, with the byte offset
// where it starts.
struct Glyph {
  size_t offset;
  int width;
};

void glyphsOf(std::string_view utf8, FontStyle style, std::vector<Glyph>& out) {
  out.clear();
  for (size_t i = 0; i < utf8.size();) {
    const size_t offset = i;
    out.push_back({offset, glyphWidth(style, cp1252Code(decodeUtf8(utf8, i)))});
  }
}

}  // namespace

int glyphWidth(FontStyle style, unsigned char code) {
  if (code < 0x20) return 0;
  return (isBold(style) ? kBold : kRegular)[code - 0x20];
}

unsigned char cp1252Code(char32_t cp) { return static_cast<unsigned char>(unicodeToCp1252(cp)); }

double textWidthMm(std::string_view utf8, FontStyle style, double sizePt) {
  const auto& table = isBold(style) ? kBold : kRegular;
  long units = 0;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x20 && c < 0x80) {  // the common case: printable ASCII
      units += table[c - 0x20];
      ++i;
      continue;
    }
    units += glyphWidth(style, cp1252Code(decodeUtf8(utf8, i)));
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
