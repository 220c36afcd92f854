// Loading BMP and JPEG pictures from the game's files into new bitmaps, and
// saving a bitmap as a BMP file in the data folder. Names and path flags go
// through the file layer: reading looks in the data folder, then in the
// resource folder; writing goes to the data folder only.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/bmp_decode.h"

namespace orva {

struct Runtime;

// The BMP file `name`; with path flags 0 a name that is not found is tried
// once more with ".BMP" appended. A key mask is built when key point 1 lies
// inside the picture: it hides the colours of key points 1 and 2 (key 2 falls
// back to key 1 when outside). Returns the new handle, or 0.
uint32_t bitmap_load_bmp(Runtime& rt, std::string_view name, KeyPoints keys, uint8_t flags);

// The JPEG file `name`, looked up with PATH_JPEG added to the flags (so that
// the default extension is ".jpg"). Returns the new handle, or 0.
uint32_t bitmap_load_jpeg(Runtime& rt, std::string_view name, uint8_t flags);

// BMP without key points, then JPEG. Returns the handle, or 0 when neither
// loads.
uint32_t picture_load(Runtime& rt, std::string_view name, uint8_t flags);

// Writes the physical pixels of bitmap `handle` as a 24-bit BMP file,
// atomically. False when the handle names no bitmap or the file cannot be
// written.
bool bitmap_save_bmp(Runtime& rt, uint32_t handle, std::string_view name, uint8_t flags);

}  // namespace orva
