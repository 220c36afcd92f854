// Text in the platform's outline fonts (Helvetica, Courier, Times), drawn
// anti-aliased into a scratch bitmap and copied into the destination bitmap
// with blit. Without a background colour the destination's own pixels are
// first copied into the scratch bitmap, so that glyph edges are smoothed
// against the real background. See system_text_style.h for the flags.
#pragma once

#include <cstdint>
#include <string_view>

namespace orva {

struct Runtime;

// Empties the font cache and makes the scratch bitmap: max(width, 2048)
// wide (at most a bitmap's widest), H_max rows: 256, or the screen height
// / 15 on screens 3840 rows high or more. A scratch bitmap made before is
// freed first.
void system_text_init(Runtime& rt, uint32_t requested_width);

// Releases every cached font and the scratch bitmap.
void system_text_release(Runtime& rt);

struct SystemTextRequest {
  uint32_t destination = 0;  // bitmap handle
  std::string_view text;     // UTF-8; ends at its first 0 byte
  int32_t x = 0;
  int32_t y = 0;
  int32_t box_width = 0;
  int32_t size = 0;  // pixel height of the line
  uint16_t flags = 0;
  uint32_t background = 0xFFFFFFFF;  // 0x00BBGGRR, or -1 for none
  uint32_t colour = 0;               // 0x00BBGGRR
};

// Draws (or with STYLE_MEASURE_ONLY only measures) the text. Returns the
// bytes of text used plus the drawn width x 65536, or 0 when nothing was
// drawn: no scratch bitmap, size or box width 0, an empty text, nothing of
// the text fitting the box in a cutting mode, or no font to be had.
uint32_t draw_system_text(Runtime& rt, const SystemTextRequest& request);

}  // namespace orva
