#pragma once
// A drawing surface for controls that paint themselves (the numeric edit
// without the focus, the page viewer). Coordinates are device pixels of the
// control's client area. The Win32 backend draws with GDI; the headless
// backend records the calls so that tests can check what would be drawn.
#include <string_view>

#include "ui/types.h"

namespace rs::ui {

class Canvas {
 public:
  virtual ~Canvas() = default;

  // The control's client area, origin at (0, 0).
  virtual Rect clientRect() const = 0;
  virtual void fillRect(const Rect& r, Color c) = 0;
  // A frame one pixel wide along the inside of r.
  virtual void frameRect(const Rect& r, Color c) = 0;
  virtual void line(Point from, Point to, Color c) = 0;

  // Font for textWidth, textHeight and textOut.
  virtual void setFont(const Font& f) = 0;
  virtual int textWidth(std::string_view utf8) = 0;
  virtual int textHeight() = 0;
  // Text with its top-left corner at (x, y), in colour c, clipped to `clip`;
  // the background under the text is left as it is.
  virtual void textOut(int x, int y, std::string_view utf8, Color c, const Rect& clip) = 0;
  // A caption inside r: one line, aligned as asked, vertically centred when
  // `vcenter`; with `prefix` a '&' underlines the next character.
  virtual void textRect(const Rect& r, std::string_view utf8, Color c, Alignment align, bool vcenter, bool prefix) = 0;
  // A check box glyph filling r.
  virtual void checkBox(const Rect& r, bool checked) = 0;
};

}  // namespace rs::ui
