#pragma once
// Laid-out pages: drawing primitives in millimetres from the page's top-left
// corner, in drawing order (later primitives cover earlier ones). This is
// what every renderer consumes (PDF, a text dump for tests, the screen and
// the printer); it holds no window or device code, so a renderer is a small
// loop over the primitives.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "base/bitmap.h"
#include "reporting/document.h"

namespace rs::reporting {

// One line of text in its box. `textWidth` is the width measured with the
// built-in metrics; the layout has already cut the text to the box, so a
// renderer only places it: textLeft() for the x of its start, baseline() for
// the y of its baseline (or the box top for devices that place text by its
// top, such as GDI with TA_TOP).
struct TextRun {
  std::string text;  // UTF-8
  double left = 0, top = 0, width = 0, height = 0;
  double textWidth = 0;
  TextFont font;
  Align align = Align::Left;

  double textLeft() const {
    switch (align) {
      case Align::Right: return left + width - textWidth;
      case Align::Center: return left + (width - textWidth) / 2;
      default: return left;
    }
  }
  double baseline() const { return top + ascentMm(font.sizePt); }
};

// A straight line of the given thickness in points, centred on the path.
struct LineRun {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double thicknessPt = 0.75;
  Rgb color;
};

struct RectRun {
  double left = 0, top = 0, width = 0, height = 0;
  Rgb fill;
};

// A picture of the ImageStore stretched to the box.
struct ImageRun {
  int imageId = 0;
  double left = 0, top = 0, width = 0, height = 0;
};

using Primitive = std::variant<TextRun, LineRun, RectRun, ImageRun>;

struct Page {
  int number = 0;  // 1-based
  double widthMm = 210, heightMm = 297;
  std::vector<Primitive> items;
};

// The pictures that pages show, each once, numbered from 0 in the order
// they first appear. The same bitmap object always gets the same id.
class ImageStore {
 public:
  int idOf(const std::shared_ptr<const Bitmap>& bitmap);
  const Bitmap& bitmap(int id) const { return *bitmaps_.at(static_cast<size_t>(id)); }
  int size() const { return static_cast<int>(bitmaps_.size()); }

 private:
  std::vector<std::shared_ptr<const Bitmap>> bitmaps_;
};

// Receives the pages of a layout, in order, one at a time. The page and the
// store are valid only during the call (the layout reuses the page); an
// image id on a page is valid in the store from that page on.
class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual void addPage(const Page& page, const ImageStore& images) = 0;
};

// Keeps every page (for the screen preview, which draws pages on demand and
// needs their count, and for tests).
class PageList : public PageSink {
 public:
  void addPage(const Page& page, const ImageStore& images) override {
    pages.push_back(page);
    this->images = images;
  }
  std::vector<Page> pages;
  ImageStore images;
};

}  // namespace rs::reporting
