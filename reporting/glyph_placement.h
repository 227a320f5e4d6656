#pragma once
// Where each character of a text run goes on a device, for renderers that
// place glyphs themselves (GDI): the advances come from the same built-in
// metrics as the layout, so a text takes on screen and paper exactly the
// width the layout measured, never more than its box, whatever the
// device's own font measures.
#include <string>
#include <string_view>
#include <vector>

#include "reporting/font_metrics.h"

namespace rs::reporting {

struct PlacedText {
  std::u16string text;    // one UTF-16 unit per Windows-1252 character printed
  std::vector<int> advances;  // device pixels from each character to the next
  int width = 0;          // sum of the advances
};

// The characters of `utf8` as they print (characters outside Windows-1252
// print as '?'), with advances rounded so that character i starts at
// round(x_i * pixelsPerMm), x_i being its exact start in millimetres: no
// rounding error piles up along the text.
PlacedText placeText(std::string_view utf8, FontStyle style, double sizePt, double pixelsPerMm);

}  // namespace rs::reporting
