#include "graphics/system_text.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/graphics_state.h"
#include "graphics/handle_drawing.h"
#include "graphics/system_text_context.h"
#include "graphics/system_text_fitting.h"
#include "graphics/system_text_state.h"
#include "graphics/system_text_style.h"
#include "runtime/runtime.h"

namespace orva {
namespace {

constexpr int32_t MIN_SCRATCH_WIDTH = 2048;
constexpr int32_t DEFAULT_MAX_HEIGHT = 256;
constexpr int32_t TALL_SCREEN = 3840;
constexpr int32_t ITALIC_BOX_LIMIT = 2048;
// Rounding noise in summed advances is not a pixel of width.
constexpr double WIDTH_TOLERANCE = 1e-6;
// Widths beyond any bitmap are all the same: the cut rules and the copies
// need no more, and the value stays a valid 32-bit integer.
constexpr double MAX_TEXT_WIDTH = 1 << 30;

struct Scratch {
  uint32_t handle = 0;
  Bitmap* bitmap = nullptr;
  TextCanvas* canvas = nullptr;
};

// The scratch bitmap, when it is still the one system_text_init made (the
// game could have freed its slot and reused it).
std::optional<Scratch> scratch_bitmap(Runtime& rt) {
  const int32_t handle = rt.system_text.scratch;
  if (handle < 0) return std::nullopt;
  Bitmap* b = bitmap_at(rt.graphics.bitmaps, static_cast<uint32_t>(handle));
  if (!b || !b->pixels) return std::nullopt;
  auto* context = dynamic_cast<SystemTextContext*>(b->platform_context.get());
  if (!context) return std::nullopt;
  return Scratch{static_cast<uint32_t>(handle), b, &context->canvas()};
}

int32_t screen_height(Runtime& rt) {
  if (const Bitmap* screen = bitmap_at(rt.graphics.bitmaps, SCREEN_BITMAP)) return screen->physical_height;
  return rt.graphics.largest_display_height.load();
}

// A straight copy into the scratch bitmap: the background it takes must be
// the destination's pixels exactly, whatever the blend level.
void copy_into_scratch(Runtime& rt, const Scratch& s, uint32_t src, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  const uint8_t level = rt.graphics.blend.set(0);
  blit(rt, s.handle, 0, 0, src, sx, sy, w, h, false, false);
  rt.graphics.blend.set(level);
}

void fill_scratch(const Scratch& s, int32_t w, int32_t h, uint32_t colour) {
  Bitmap& b = *s.bitmap;
  w = std::min<int32_t>(w, b.physical_width);
  h = std::min<int32_t>(h, b.physical_height);
  // The pixel as a little-endian word: red, green, blue in bytes 1..3, the
  // spare byte 0 kept.
  const uint32_t rgb =
      uint32_t{colour_red(colour)} << 8 | uint32_t{colour_green(colour)} << 16 | uint32_t{colour_blue(colour)} << 24;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = b.pixels.get() + size_t(y) * b.line_length;
    for (int32_t x = 0; x < w; ++x) {
      uint32_t p;
      std::memcpy(&p, row + 4 * size_t(x), 4);
      p = (p & 0xFFu) | rgb;
      std::memcpy(row + 4 * size_t(x), &p, 4);
    }
  }
}

RgbColour rgb_of(uint32_t colour) {
  return {colour_red(colour) / 255.0, colour_green(colour) / 255.0, colour_blue(colour) / 255.0};
}

// Draws the text on the scratch bitmap's top `size` rows, its line box's
// top at row 0 and its start at column 0. Only the first `columns` columns
// are touched.
void render_text(const Scratch& s, const TextFont& font, std::u32string_view codes, int32_t columns, int32_t size,
                 uint16_t flags, uint32_t colour) {
  Bitmap& b = *s.bitmap;
  columns = std::min<int32_t>(columns, b.physical_width);
  TextCanvas& canvas = *s.canvas;
  canvas.load(b.pixels.get(), b.line_length, columns, size);
  canvas.draw_text(font, codes, 0, font.ascent(), rgb_of(colour), flags & STYLE_UNDERLINE, columns, size);
  canvas.store(b.pixels.get(), b.line_length, columns, size);
}

void measure_prefixes(SystemTextState& st, const TextFont& font) {
  font.advances(st.codes, st.advances);
  st.prefix_widths.assign(1, 0);
  double sum = 0;
  for (double a : st.advances) {
    sum += a;
    st.prefix_widths.push_back(static_cast<int32_t>(std::min(std::ceil(sum - WIDTH_TOLERANCE), MAX_TEXT_WIDTH)));
  }
  // An advance list that does not match the text counts as no width.
  st.prefix_widths.resize(st.codes.size() + 1, st.prefix_widths.back());
}

}  // namespace

void system_text_init(Runtime& rt, uint32_t requested_width) {
  SystemTextState& st = rt.system_text;
  font_cache_clear(st.fonts);
  if (st.scratch >= 0 && scratch_bitmap(rt)) bitmap_free(rt.graphics.bitmaps, static_cast<uint32_t>(st.scratch));
  st.scratch = NO_SCRATCH;

  const int32_t rows = screen_height(rt);
  st.max_height = rows >= TALL_SCREEN ? rows / 15 : DEFAULT_MAX_HEIGHT;
  const int32_t width = std::min<int32_t>(
      std::max<int32_t>(static_cast<int32_t>(std::min<uint32_t>(requested_width, 65535)), MIN_SCRATCH_WIDTH),
      MAX_BITMAP_WIDTH);

  BitmapTable& table = rt.graphics.bitmaps;
  const uint32_t handle = bitmap_create(table, width, st.max_height);
  if (handle == BITMAP_TABLE_FULL) return;
  std::unique_ptr<TextCanvas> canvas = st.system_fonts->canvas(width, st.max_height);
  if (!canvas) {
    bitmap_free(table, handle);
    return;
  }
  table.slots[handle].platform_context = std::make_unique<SystemTextContext>(std::move(canvas));
  st.scratch = static_cast<int32_t>(handle);
}

void system_text_release(Runtime& rt) {
  SystemTextState& st = rt.system_text;
  font_cache_clear(st.fonts);
  if (st.scratch >= 0 && scratch_bitmap(rt)) bitmap_free(rt.graphics.bitmaps, static_cast<uint32_t>(st.scratch));
  st.scratch = NO_SCRATCH;
}

uint32_t draw_system_text(Runtime& rt, const SystemTextRequest& r) {
  SystemTextState& st = rt.system_text;
  const int32_t size = std::min(r.size, st.max_height);
  const int32_t box = r.box_width;
  if (size <= 0 || box <= 0 || r.text.empty() || r.text.front() == 0) return 0;
  const std::optional<Scratch> scratch = scratch_bitmap(rt);
  if (!scratch || r.destination == scratch->handle) return 0;

  uint16_t flags = r.flags;
  const bool has_background = r.background != COLOUR_NONE;
  if (!has_background) flags &= static_cast<uint16_t>(~STYLE_VERTICAL);

  split_characters(r.text, st.characters);
  if (st.characters.empty()) return 0;
  const TextFont* font = font_cache_lookup(st.fonts, *st.system_fonts, size, flags);
  if (!font) return 0;
  character_codes(st.characters, st.characters.size(), st.codes);
  measure_prefixes(st, *font);

  const TextFit fit = fit_text_to_box(st.codes, st.prefix_widths, box, flags);
  if (fit.nothing) return 0;
  const bool italic = flags & STYLE_ITALIC;
  const int32_t text_width = st.prefix_widths[fit.drawn];
  const int32_t drawn_width = text_width + (italic ? size / 6 : 0);
  const uint32_t result = character_bytes(st.characters, fit.used) + static_cast<uint32_t>(drawn_width) * 65536u;
  if (flags & STYLE_MEASURE_ONLY) return result;

  // The scratch bitmap is read and written in its own layout.
  bitmap_set_orientation(*scratch->bitmap, 0);
  const std::u32string_view drawn(st.codes.data(), fit.drawn);
  const bool centre = flags & STYLE_CENTRE;
  const bool right = !centre && (flags & STYLE_RIGHT);

  // Only the columns that can be copied out are prepared and drawn: the
  // text's width and room for glyphs reaching past their advance.
  const int32_t columns = std::min<int32_t>(text_width + size, scratch->bitmap->physical_width);
  // Background: the colour (under the box, widened by italic, and at least
  // under all the text copied out), or the destination's own pixels.
  if (has_background) {
    int32_t filled = italic ? std::min(size + box, ITALIC_BOX_LIMIT) : box;
    filled = std::max(filled, drawn_width);
    fill_scratch(*scratch, std::min(filled, columns), size, r.background);
  } else {
    copy_into_scratch(rt, *scratch, r.destination, r.x, r.y, std::min(box, columns), size);
  }
  render_text(*scratch, *font, drawn, columns, size, flags, r.colour);

  if (flags & STYLE_VERTICAL) {
    // In orientation 3 the scratch's rows run along the destination's x axis
    // and its columns upwards along y: the text reads from bottom to top.
    const int32_t height = centre || right ? drawn_width : std::min(drawn_width, box);
    const int32_t dy = centre ? r.y + (box - drawn_width) / 2 : right ? r.y : r.y + box - height;
    Bitmap& b = *scratch->bitmap;
    bitmap_set_orientation(b, 3);
    blit(rt, r.destination, r.x, dy, scratch->handle, 0, b.physical_width - height, size, height, false, false);
    bitmap_set_orientation(b, 0);
    return result;
  }

  const int32_t width = centre || right ? drawn_width : std::min(drawn_width, box);
  const int32_t dx = centre ? r.x + (box - drawn_width) / 2 : right ? r.x + box - drawn_width : r.x;
  if ((centre || right) && !has_background) {
    // Smooth the glyph edges against the pixels where the text will land.
    copy_into_scratch(rt, *scratch, r.destination, dx, r.y, std::min(drawn_width, columns), size);
    render_text(*scratch, *font, drawn, columns, size, flags, r.colour);
  }
  blit(rt, r.destination, dx, r.y, scratch->handle, 0, 0, width, size, false, false);
  return result;
}

}  // namespace orva
