#pragma once
// Windows bitmap files (BMP) to and from raster images. Decoding accepts BMP
// only: other image formats and damaged files give nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/bitmap.h"

namespace rs::session {

std::optional<Bitmap> decodeBmp(std::span<const uint8_t> bytes);

// A 24-bit uncompressed BMP file of `image`.
std::vector<uint8_t> encodeBmp(const Bitmap& image);

}  // namespace rs::session
