#pragma once
// The demo company's logo: a small drawn emblem, as a bitmap image.
#include "base/bitmap.h"

namespace rs::tools {

Bitmap demoLogo();

}  // namespace rs::tools
