// The `fonts` file and bitmap text: parsing the file, then measuring,
// best-fit selection, the width table and drawing every character code in
// each of the first fonts, into a small bitmap in any orientation and at a
// position that may lie partly or wholly outside it. The input's first
// eight bytes choose the drawing (x, y, orientation, bitmap size, style);
// the rest is the file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/bitmap_text.h"
#include "graphics/font_file.h"
#include "graphics/handle_drawing.h"
#include "graphics/text_font_query.h"
#include "graphics/text_styles.h"
#include "shell/owned_runtime.h"

using namespace orva;

namespace {

Runtime& runtime() {
  static Runtime* rt = [] {
    auto* r = new OwnedRuntime;
    screen_bitmap_create(r->graphics.bitmaps, 64, 48);
    return r;
  }();
  return *rt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const int32_t x = static_cast<int8_t>(data[0]) * 2;
  const int32_t y = static_cast<int8_t>(data[1]);
  const uint16_t orientation = data[2] & 7;
  const int32_t width = data[3] % 80;
  const int32_t height = data[4] % 60;
  const bool to_screen = data[5] & 0x80;
  const int32_t background = (data[5] & 0x40) ? 0x00112233 : -1;
  const uint16_t style = data[6];
  const uint16_t box = data[7];

  Runtime& rt = runtime();
  rt.text.fonts = font_file_parse(std::vector<uint8_t>(data + 8, data + size));
  const FontFile& fonts = rt.text.fonts;

  std::vector<uint8_t> text;
  for (int c = 1; c < 256; ++c) text.push_back(static_cast<uint8_t>(c));
  const std::string_view text_view(reinterpret_cast<const char*>(text.data()), text.size());

  uint32_t handle = SCREEN_BITMAP;
  if (!to_screen) {
    handle = bitmap_create(rt.graphics.bitmaps, width, height);
    if (handle == BITMAP_TABLE_FULL) __builtin_trap();
  }
  Bitmap* target = bitmap_at(rt.graphics.bitmaps, handle);
  bitmap_set_orientation(*target, orientation);

  uint8_t widths[WIDTH_TABLE_BYTES];
  const uint32_t tried = fonts.count() < 4 ? fonts.count() + 1 : 4;  // and one index past the end
  for (uint16_t f = 0; f < tried; ++f) {
    font_metrics(fonts, f);
    font_export_widths(fonts, f, widths);
    set_text_style(rt.text, background, 0x00FFFFFF, f);
    std::vector<uint8_t> copy = text;
    text_extent(rt.text, copy);
    draw_text(rt, rt.text, handle, x, y, copy);
  }
  font_best_fit(fonts, text_view.substr(0, 20), box, (box & 0x3F) + 1, style);
  dirty_rect_take(rt.graphics);
  if (handle != SCREEN_BITMAP) bitmap_free(rt.graphics.bitmaps, handle);
  return 0;
}
