#pragma once
// The one GDI renderer of laid-out pages, for the screen viewer and the
// printer alike. A page is drawn in vector form (text, lines, fills and the
// pictures stretched to their boxes), never as one bitmap of the page, so
// it is sharp at every zoom and on paper.
//
// Text is drawn in Arial with each character placed at the advance the
// layout's metrics give (reporting/glyph_placement.h): a text takes exactly
// the width the layout measured and never overflows its box, and its
// baseline is where the PDF writer puts it.
#include <windows.h>

#include <span>

#include "reporting/page_cache.h"

namespace rs::reporting::win32 {

// Millimetres to device pixels: x = originX + mm * pixelsPerMmX.
struct DeviceTransform {
  double originX = 0, originY = 0;
  double pixelsPerMmX = 96 / 25.4, pixelsPerMmY = 96 / 25.4;
};

// A box in millimetres to mark (a search hit), drawn under the texts.
struct MarkedBox {
  double left = 0, top = 0, width = 0, height = 0;
};

// Draws the page's primitives on `dc` (the page's white paper is the
// caller's). The device context's state is restored afterwards.
void drawPage(HDC dc, const LaidOutPage& page, const DeviceTransform& transform,
              std::span<const MarkedBox> marks = {});

}  // namespace rs::reporting::win32
