#pragma once
// A decoded raster image: 8-bit RGB pixels, rows top to bottom.
#include <cstdint>
#include <vector>

namespace rs {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes
};

}  // namespace rs
