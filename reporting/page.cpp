#include "reporting/page.h"

namespace rs::reporting {

int ImageStore::idOf(const std::shared_ptr<const Bitmap>& bitmap) {
  // A report shows one or two pictures: a linear search is the fastest.
  for (size_t i = 0; i < bitmaps_.size(); ++i)
    if (bitmaps_[i] == bitmap) return static_cast<int>(i);
  bitmaps_.push_back(bitmap);
  return static_cast<int>(bitmaps_.size() - 1);
}

}  // namespace rs::reporting
