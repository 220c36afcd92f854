// The bitmap table and the pixel format every drawing operation works on.
//
// Pixels are 4 bytes: byte 0 is spare (no software drawing writes it), bytes
// 1, 2, 3 are red, green, blue. Rows are stored top row first, each row
// 4 x physical width bytes long with no gap. Colours pass between the image
// and the drawing operations as 0x00BBGGRR; COLOUR_NONE (-1) means "none".
//
// Each bitmap maps its logical coordinates to memory through one of eight
// orientations. Drawing works on views: every bitmap a drawing operation
// touches is first mapped into a DrawTarget (or DrawSource): logical size,
// clip rectangle, the address of logical (0, 0) and the byte steps of one
// logical column and one logical row. The inner loops then only step
// pointers. Handles become views in the service glue (handle_drawing.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "graphics/blend_level.h"
#include "graphics/dirty_rect.h"
#include "vm/memory_budget.h"

namespace orva {

inline constexpr uint32_t MAX_BITMAPS = 100;
inline constexpr uint32_t SCREEN_BITMAP = 0;
inline constexpr uint32_t BITMAP_TABLE_FULL = 0xFFFFFFFF;  // bitmap_create failure
inline constexpr uint32_t COLOUR_NONE = 0xFFFFFFFF;
inline constexpr uint32_t COLOUR_GRADIENT = 0xFFFFFFFE;
inline constexpr uint32_t BYTES_PER_PIXEL = 4;
// Largest width whose line length (4 x width) fits the 16-bit field.
inline constexpr int32_t MAX_BITMAP_WIDTH = 16383;
inline constexpr int32_t MAX_BITMAP_HEIGHT = 32767;

// Byte offsets inside one pixel.
inline constexpr int PIXEL_SPARE = 0;
inline constexpr int PIXEL_RED = 1;
inline constexpr int PIXEL_GREEN = 2;
inline constexpr int PIXEL_BLUE = 3;

inline uint8_t colour_red(uint32_t colour) { return static_cast<uint8_t>(colour); }
inline uint8_t colour_green(uint32_t colour) { return static_cast<uint8_t>(colour >> 8); }
inline uint8_t colour_blue(uint32_t colour) { return static_cast<uint8_t>(colour >> 16); }
inline uint32_t make_colour(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t{red} | uint32_t{green} << 8 | uint32_t{blue} << 16;
}
// The colour value of the pixel at `p` (bytes 1, 2, 3).
inline uint32_t pixel_colour(const uint8_t* p) { return make_colour(p[PIXEL_RED], p[PIXEL_GREEN], p[PIXEL_BLUE]); }

// Zero-filled heap bytes released with free(): large bitmaps get lazily
// mapped zero pages instead of being written twice.
struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
using HeapBytes = std::unique_ptr<uint8_t[], FreeDeleter>;
// nullptr when `size` is 0 or the allocation fails.
HeapBytes allocate_zeroed(size_t size);
// nullptr when `size` is 0 or the allocation fails; contents undefined.
HeapBytes allocate_uncleared(size_t size);

// A platform drawing context over a bitmap's pixel memory (system-font text
// and presentation use it). The graphics code only owns and releases it.
class PlatformContext {
 public:
  virtual ~PlatformContext() = default;
};
struct Bitmap;
// Makes a context over the bitmap's pixels, or nullptr when the platform has
// none (headless builds).
using PlatformContextFactory = std::unique_ptr<PlatformContext> (*)(Bitmap& bitmap);

struct Bitmap {
  HeapBytes pixels;          // physical_height x line_length bytes
  HeapBytes key_mask;        // physical_width x physical_height bytes, non-zero = transparent; may be null
  uint16_t line_length = 0;  // 4 x physical_width
  uint16_t orientation = 0;  // 0..7 valid; other values make every drawing fail
  uint16_t physical_width = 0;
  uint16_t physical_height = 0;
  uint16_t logical_width = 0;
  uint16_t logical_height = 0;
  int32_t clip_left = 0;   // first logical column drawing may touch
  int32_t clip_right = 0;  // first logical column beyond the clip
  int32_t clip_top = 0;
  int32_t clip_bottom = 0;
  std::unique_ptr<PlatformContext> platform_context;
  bool in_use = false;  // set whenever the slot holds a bitmap

  bool occupied() const { return in_use || platform_context != nullptr; }
};

struct BitmapTable {
  std::array<Bitmap, MAX_BITMAPS> slots{};
  uint32_t count = 1;  // high-water count, screen included; never below 1
  PlatformContextFactory context_factory = nullptr;
  MemoryBudget* budget = nullptr;  // shared with the game's other memory; none: the machine's (bitmap_budget.h)
};

// The slot of `handle` when it names a bitmap in use, else nullptr. Every
// service goes through this: handles above 99 and free slots are ignored.
inline Bitmap* bitmap_at(BitmapTable& table, uint32_t handle) {
  if (handle >= MAX_BITMAPS || handle >= table.count) return nullptr;
  Bitmap& b = table.slots[handle];
  return b.occupied() ? &b : nullptr;
}
inline const Bitmap* bitmap_at(const BitmapTable& table, uint32_t handle) {
  return bitmap_at(const_cast<BitmapTable&>(table), handle);
}

// Creates a zeroed bitmap of |width| x height. Returns its handle, or
// BITMAP_TABLE_FULL when no slot is free, when the size cannot be represented
// (width beyond MAX_BITMAP_WIDTH, negative height) or when the pixels cannot
// be allocated or would pass the bitmap budget (bitmap_budget.h); the table
// is then unchanged. A zero width or height gives a
// bitmap without pixels on which every drawing does nothing.
uint32_t bitmap_create(BitmapTable& table, int32_t width, int32_t height, bool with_platform_context = false);
void bitmap_free(BitmapTable& table, uint32_t handle);
// Re-creates slot 0 at width x height (the largest display size). The pixels
// are not cleared; the shell clears them. Sizes are limited to what a bitmap
// can hold; a size of 0 gives an empty screen.
void screen_bitmap_create(BitmapTable& table, int32_t width, int32_t height);

// Orientation and clip. The clip of a bitmap never reaches past its logical
// size nor past its pixels in the orientation's axes.
void bitmap_set_orientation(Bitmap& bitmap, uint16_t orientation);
void bitmap_set_clip(Bitmap& bitmap, int32_t x, int32_t y, int32_t width, int32_t height);

struct ClipBox {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
ClipBox bitmap_get_clip(const Bitmap& bitmap);

// The view of a bitmap being written. `width` and `height` bound the logical
// columns and rows that have pixels behind them; the clip lies inside them.
// They reach past the logical size where the screen's window is smaller than
// its allocation: drawing there is kept and shows when the window grows.
// `logical_width` and `logical_height` are the size the image sees, never
// more than `width` and `height`. Views are made only by resolving a bitmap,
// which sets every field (they carry no initialisers, so that resolving costs
// no clearing on the hot path of small blits).
struct DrawTarget {
  uint32_t handle;
  Bitmap* bitmap;
  int32_t width;
  int32_t height;
  int32_t logical_width;
  int32_t logical_height;
  int32_t clip_left, clip_top, clip_right, clip_bottom;
  uint8_t* start;   // logical (0, 0)
  ptrdiff_t xstep;  // bytes from one logical column to the next
  ptrdiff_t ystep;  // bytes from one logical row to the next

  bool is_screen() const { return handle == SCREEN_BITMAP; }
  bool in_clip(int32_t x, int32_t y) const {
    return x >= clip_left && x < clip_right && y >= clip_top && y < clip_bottom;
  }
  bool clip_empty() const { return clip_right <= clip_left || clip_bottom <= clip_top; }
  // Only for 0 <= x < width, 0 <= y < height.
  uint8_t* pixel(int32_t x, int32_t y) const { return start + x * xstep + y * ystep; }
};

// The view of a bitmap being read: the target view plus its key mask, which
// follows the same mapping in single bytes. `mask_start` is null when the
// bitmap has no key mask.
struct DrawSource : DrawTarget {
  const uint8_t* mask_start;
  ptrdiff_t mask_xstep;
  ptrdiff_t mask_ystep;

  bool has_mask() const { return mask_start != nullptr; }
  // Only when has_mask() and 0 <= x < width, 0 <= y < height.
  uint8_t mask(int32_t x, int32_t y) const { return mask_start[x * mask_xstep + y * mask_ystep]; }
};

// The mapping itself: empty for an orientation above 7.
std::optional<DrawSource> bitmap_view(Bitmap& bitmap, uint32_t handle);

// The same into a view the caller holds, false instead of empty. Bitmaps in
// orientation 0 are mapped inline: small blits map two bitmaps per copy, and
// the general mapping would cost more than the copy.
inline bool target_view(Bitmap& bitmap, uint32_t handle, DrawTarget& view);
inline bool source_view(Bitmap& bitmap, uint32_t handle, DrawSource& view);

namespace detail {

// bitmap_view into `view`, false when empty.
bool rotated_view(Bitmap& bitmap, uint32_t handle, DrawSource& view);

// The view of a bitmap in orientation 0: logical (x, y) is physical (x, y),
// so pixels exist up to the allocation on both axes.
inline void upright_view(Bitmap& b, uint32_t handle, DrawTarget& v) {
  v.handle = handle;
  v.bitmap = &b;
  const bool has_pixels = b.pixels != nullptr;
  v.width = has_pixels ? b.physical_width : 0;
  v.height = has_pixels ? b.physical_height : 0;
  v.logical_width = std::min<int32_t>(b.logical_width, v.width);
  v.logical_height = std::min<int32_t>(b.logical_height, v.height);
  v.clip_left = std::clamp(b.clip_left, 0, v.width);
  v.clip_right = std::clamp(b.clip_right, 0, v.width);
  v.clip_top = std::clamp(b.clip_top, 0, v.height);
  v.clip_bottom = std::clamp(b.clip_bottom, 0, v.height);
  v.start = b.pixels.get();
  v.xstep = BYTES_PER_PIXEL;
  v.ystep = b.line_length;
}

}  // namespace detail

inline bool target_view(Bitmap& b, uint32_t handle, DrawTarget& view) {
  if (b.orientation == 0) {
    detail::upright_view(b, handle, view);
    return true;
  }
  DrawSource rotated;
  if (!detail::rotated_view(b, handle, rotated)) return false;
  view = rotated;
  return true;
}

inline bool source_view(Bitmap& b, uint32_t handle, DrawSource& view) {
  if (b.orientation == 0) {
    detail::upright_view(b, handle, view);
    view.mask_start = b.key_mask.get();
    view.mask_xstep = 1;
    view.mask_ystep = b.physical_width;
    return true;
  }
  return detail::rotated_view(b, handle, view);
}

}  // namespace orva
