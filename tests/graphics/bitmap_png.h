// Writes a bitmap's pixels (physical layout, red, green, blue) to a PNG file,
// so that a failing drawing test leaves a picture to look at.
#pragma once

#include <string>

#include "graphics/bitmap.h"

namespace orva::test {

// Returns false when the bitmap has no pixels or the file cannot be written.
bool write_bitmap_png(const Bitmap& bitmap, const std::string& path);

}  // namespace orva::test
