#pragma once
// The resolution a window is shown at, and the conversion of the layer's
// geometry (pixels at 96 dots per inch, as the windows are designed) to the
// screen's device pixels and back. A form keeps one for its native window;
// the backend tells it the window's resolution when the window is made and
// whenever the system moves the window to another resolution.
//
// Rectangles are converted edge by edge, so that controls that touch at 96
// dpi still touch at any resolution (no gap or overlap from rounding each
// width on its own).
#include "ui/types.h"

namespace rs::ui {

class DpiScale {
 public:
  static constexpr int kDesignDpi = 96;

  constexpr DpiScale() = default;
  // A resolution below 1 (a failed reading) counts as the design one.
  explicit constexpr DpiScale(int dpi) : dpi_(dpi > 0 ? dpi : kDesignDpi) {}

  constexpr int dpi() const { return dpi_; }

  // Design pixels to device pixels, rounded to the nearest (halves away
  // from zero, as MulDiv does).
  constexpr int toDevice(int designPixels) const { return mulDiv(designPixels, dpi_, kDesignDpi); }
  constexpr int toDesign(int devicePixels) const { return mulDiv(devicePixels, kDesignDpi, dpi_); }
  constexpr Rect toDevice(const Rect& r) const { return {toDevice(r.left), toDevice(r.top), toDevice(r.right), toDevice(r.bottom)}; }
  constexpr Point toDesign(Point p) const { return {toDesign(p.x), toDesign(p.y)}; }
  // The height in device pixels of the characters of a font of `points`
  // points (a point is 1/72 inch).
  constexpr int fontPixels(int points) const { return mulDiv(points, dpi_, 72); }

  friend constexpr bool operator==(const DpiScale&, const DpiScale&) = default;

 private:
  static constexpr int mulDiv(int v, int num, int den) {
    const long long p = static_cast<long long>(v) * num;
    return static_cast<int>(p >= 0 ? (p + den / 2) / den : -((-p + den / 2) / den));
  }
  int dpi_ = kDesignDpi;
};

}  // namespace rs::ui
