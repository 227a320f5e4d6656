#include "tools/demo_logo.h"

#include <cmath>

namespace rs::tools {

Bitmap demoLogo() {
  // A navy disc with a white ring on a white field, with a red band: enough
  // to see in the report's header that the logo is there and not stretched.
  Bitmap b;
  b.width = 160;
  b.height = 96;
  b.rgb.resize(static_cast<size_t>(b.width) * b.height * 3);
  const double cx = 48, cy = 48;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      uint8_t r = 255, g = 255, bl = 255;
      const double d = std::hypot(x - cx, y - cy);
      if (d < 40) {
        r = 20, g = 40, bl = 110;
        if (d > 30 && d < 34) r = g = bl = 255;
      } else if (x > 96 && y > 36 && y < 60) {
        r = 190, g = 20, bl = 30;
      }
      uint8_t* p = &b.rgb[(static_cast<size_t>(y) * b.width + x) * 3];
      p[0] = r, p[1] = g, p[2] = bl;
    }
  }
  return b;
}

}  // namespace rs::tools
