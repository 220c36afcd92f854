// A runtime whose resource and data folders are fresh temporary folders,
// with helpers to read back the bitmaps that loading creates.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "graphics/bitmap.h"
#include "pictures/bmp_builder.h"
#include "pictures/temp_folder.h"
#include "support/runtime_fixture.h"

namespace orva::test {

class PictureTest : public RuntimeFixture {
 protected:
  PictureTest() {
    runtime().files.folders.resource_folder = resources.folder();
    runtime().files.folders.data_folder = data.folder();
  }

  BitmapTable& bitmaps() { return runtime().graphics.bitmaps; }

  int slots_in_use() {
    int n = 0;
    for (const Bitmap& b : bitmaps().slots) n += b.occupied() ? 1 : 0;
    return n;
  }

  // The bitmap's colours, top row first; checks that no spare byte was set.
  Picture read_back(uint32_t handle) {
    Picture p;
    const Bitmap* b = bitmap_at(bitmaps(), handle);
    if (!b) {
      ADD_FAILURE() << "no bitmap " << handle;
      return p;
    }
    p.width = b->physical_width;
    p.height = b->physical_height;
    for (uint32_t y = 0; y < p.height; ++y) {
      for (uint32_t x = 0; x < p.width; ++x) {
        const uint8_t* px = b->pixels.get() + y * b->line_length + 4 * x;
        EXPECT_EQ(px[PIXEL_SPARE], 0) << x << "," << y;
        p.colours.push_back(pixel_colour(px));
      }
    }
    return p;
  }

  // The key mask as rows of 'x' (transparent) and '.'; empty without a mask.
  std::vector<std::string> mask_of(uint32_t handle) {
    const Bitmap* b = bitmap_at(bitmaps(), handle);
    std::vector<std::string> rows;
    if (!b || !b->key_mask) return rows;
    for (uint32_t y = 0; y < b->physical_height; ++y) {
      std::string row;
      for (uint32_t x = 0; x < b->physical_width; ++x) row += b->key_mask[y * b->physical_width + x] ? 'x' : '.';
      rows.push_back(row);
    }
    return rows;
  }

  TempFolder resources;
  TempFolder data;
};

}  // namespace orva::test
