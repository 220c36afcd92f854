#include "graphics/bitmap.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "graphics/bitmap_budget.h"
#include "graphics/graphics_state.h"

namespace orva {

HeapBytes allocate_zeroed(size_t size) {
  if (size == 0) return HeapBytes{};
  return HeapBytes{static_cast<uint8_t*>(std::calloc(size, 1))};
}

HeapBytes allocate_uncleared(size_t size) {
  if (size == 0) return HeapBytes{};
  return HeapBytes{static_cast<uint8_t*>(std::malloc(size))};
}

namespace {

void release_slot(Bitmap& b) { b = Bitmap{}; }

// Fills a slot for a new bitmap of width x height over `pixels`.
void fill_slot(BitmapTable& table, Bitmap& b, HeapBytes pixels, uint16_t width, uint16_t height,
               bool with_platform_context) {
  release_slot(b);
  b.pixels = std::move(pixels);
  b.line_length = static_cast<uint16_t>(width * BYTES_PER_PIXEL);
  b.physical_width = b.logical_width = width;
  b.physical_height = b.logical_height = height;
  b.clip_right = width;
  b.clip_bottom = height;
  b.in_use = true;
  if (with_platform_context && table.context_factory && b.pixels) {
    b.platform_context = table.context_factory(b);
  }
}

// Physical extent along the logical x and y axes of the orientation.
int32_t extent_x(const Bitmap& b) { return (b.orientation & 1) ? b.physical_height : b.physical_width; }
int32_t extent_y(const Bitmap& b) { return (b.orientation & 1) ? b.physical_width : b.physical_height; }

}  // namespace

uint32_t bitmap_create(BitmapTable& table, int32_t width, int32_t height, bool with_platform_context) {
  const int32_t w = width < 0 ? -width : width;
  if (w > MAX_BITMAP_WIDTH || height < 0 || height > MAX_BITMAP_HEIGHT) return BITMAP_TABLE_FULL;

  uint32_t handle = table.count;
  for (uint32_t h = 1; h < table.count; ++h) {
    if (!table.slots[h].occupied()) {
      handle = h;
      break;
    }
  }
  if (handle >= MAX_BITMAPS) return BITMAP_TABLE_FULL;

  const size_t bytes = size_t(w) * BYTES_PER_PIXEL * size_t(height);
  if (!bitmap_budget_allows(table, bytes)) return BITMAP_TABLE_FULL;
  HeapBytes pixels = allocate_zeroed(bytes);
  if (bytes != 0 && !pixels) return BITMAP_TABLE_FULL;

  if (handle == table.count) ++table.count;
  fill_slot(table, table.slots[handle], std::move(pixels), static_cast<uint16_t>(w), static_cast<uint16_t>(height),
            with_platform_context);
  return handle;
}

void bitmap_free(BitmapTable& table, uint32_t handle) {
  if (handle >= table.count || handle >= MAX_BITMAPS) return;
  Bitmap& b = table.slots[handle];
  if (!b.occupied()) return;
  b.platform_context.reset();
  b.in_use = false;
  while (table.count > 1 && !table.slots[table.count - 1].occupied()) --table.count;
  release_slot(b);
}

void screen_bitmap_create(BitmapTable& table, int32_t width, int32_t height) {
  bitmap_free(table, SCREEN_BITMAP);
  const int32_t w = std::clamp(width, 0, MAX_BITMAP_WIDTH);
  const int32_t h = std::clamp(height, 0, MAX_BITMAP_HEIGHT);
  HeapBytes pixels = allocate_uncleared(size_t(w) * BYTES_PER_PIXEL * size_t(h));
  Bitmap& screen = table.slots[SCREEN_BITMAP];
  if (pixels) {
    fill_slot(table, screen, std::move(pixels), static_cast<uint16_t>(w), static_cast<uint16_t>(h), true);
  } else {
    fill_slot(table, screen, HeapBytes{}, 0, 0, false);
  }
}

void screen_bitmap_create(GraphicsState& graphics) {
  screen_bitmap_create(graphics.bitmaps, graphics.largest_display_width.load(), graphics.largest_display_height.load());
}

void bitmap_set_orientation(Bitmap& b, uint16_t orientation) {
  if ((orientation & 1) != (b.orientation & 1)) std::swap(b.logical_width, b.logical_height);
  b.orientation = orientation;
  b.clip_left = 0;
  b.clip_top = 0;
  b.clip_right = extent_x(b);
  b.clip_bottom = extent_y(b);
}

void bitmap_set_clip(Bitmap& b, int32_t x, int32_t y, int32_t width, int32_t height) {
  const int32_t right_limit = std::min<int32_t>(b.logical_width, extent_x(b));
  const int32_t bottom_limit = std::min<int32_t>(b.logical_height, extent_y(b));
  if (x == -1) {
    b.clip_left = 0;
    b.clip_top = 0;
    b.clip_right = right_limit;
    b.clip_bottom = bottom_limit;
    return;
  }
  b.clip_left = std::max(x, 0);
  b.clip_top = std::max(y, 0);
  b.clip_right = std::min(x + width, right_limit);
  b.clip_bottom = std::min(y + height, bottom_limit);
}

ClipBox bitmap_get_clip(const Bitmap& b) {
  return {b.clip_left, b.clip_top, b.clip_right - b.clip_left, b.clip_bottom - b.clip_top};
}

std::optional<DrawSource> bitmap_view(Bitmap& b, uint32_t handle) {
  if (b.orientation > 7) return std::nullopt;
  DrawSource v;
  v.handle = handle;
  v.bitmap = &b;
  // The logical size as the pixels can hold it: the screen's logical size is
  // set by the window and may run ahead of its allocation. The mapping below
  // is laid out over this size.
  const int32_t ex = b.pixels ? extent_x(b) : 0, ey = b.pixels ? extent_y(b) : 0;
  v.logical_width = std::min<int32_t>(b.logical_width, ex);
  v.logical_height = std::min<int32_t>(b.logical_height, ey);
  // Along an axis that runs forward from the mapping's corner, pixels exist up
  // to the allocation's extent, beyond the logical size when the window is
  // smaller than the screen; along one that runs backward they end at the
  // logical size. The clip stays as set, bounded by the pixels only.
  const bool x_forward = b.orientation == 0 || b.orientation == 3 || b.orientation == 6 || b.orientation == 7;
  const bool y_forward = b.orientation == 0 || b.orientation == 1 || b.orientation == 4 || b.orientation == 7;
  v.width = x_forward ? ex : v.logical_width;
  v.height = y_forward ? ey : v.logical_height;
  v.clip_left = std::clamp(b.clip_left, 0, v.width);
  v.clip_right = std::clamp(b.clip_right, 0, v.width);
  v.clip_top = std::clamp(b.clip_top, 0, v.height);
  v.clip_bottom = std::clamp(b.clip_bottom, 0, v.height);

  // Steps and start for a pixel of `px` bytes in rows of `py` bytes. An empty
  // view keeps the start at the buffer (nothing is ever addressed through it).
  const ptrdiff_t W = v.logical_width, H = v.logical_height;
  const bool empty = v.width == 0 || v.height == 0;
  struct Mapping {
    ptrdiff_t xstep, ystep, start;
  };
  auto mapping = [&](ptrdiff_t px, ptrdiff_t py) -> Mapping {
    Mapping m;
    switch (b.orientation) {
      case 0: m = {px, py, 0}; break;
      case 1: m = {-py, px, (W - 1) * py}; break;
      case 2: m = {-px, -py, W * px + (H - 1) * py - px}; break;
      case 3: m = {py, -px, H * px - px}; break;
      case 4: m = {-px, py, W * px - px}; break;
      case 5: m = {-py, -px, (W - 1) * py + H * px - px}; break;
      case 6: m = {px, -py, (H - 1) * py}; break;
      default: m = {py, px, 0}; break;
    }
    if (empty) m.start = 0;
    return m;
  };
  const Mapping pm = mapping(BYTES_PER_PIXEL, b.line_length);
  v.start = b.pixels.get() + pm.start;
  v.xstep = pm.xstep;
  v.ystep = pm.ystep;
  const Mapping mm = mapping(1, b.physical_width);
  v.mask_xstep = mm.xstep;
  v.mask_ystep = mm.ystep;
  v.mask_start = b.key_mask ? b.key_mask.get() + mm.start : nullptr;
  return v;
}

namespace detail {

bool rotated_view(Bitmap& b, uint32_t handle, DrawSource& view) {
  const std::optional<DrawSource> v = bitmap_view(b, handle);
  if (!v) return false;
  view = *v;
  return true;
}

}  // namespace detail

}  // namespace orva
