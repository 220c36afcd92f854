// Measuring and drawing text in the bitmap fonts of the `fonts` file, in the
// current text style.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "graphics/bitmap.h"
#include "graphics/blend_level.h"
#include "graphics/text_measure.h"
#include "graphics/text_state.h"

namespace orva {

struct GraphicsState;

// Width, height and second metric of `text` in the current font. The text is
// rewritten for key names in place first.
TextExtent text_extent(TextState& state, std::span<uint8_t> text);

// Draws `text` (already rewritten for key names, prepare_text) into
// `target` with its top-left corner at (x, y) in the current font and style:
// the background box when the style has one, then every glyph, each either
// wholly inside the clip (drawn without tests) or partly inside (clipped).
// Reports (x, y, final pen column, y + line height) as dirty when drawing
// into the screen. A missing font draws nothing.
void draw_text(GraphicsState& graphics, const DrawTarget& target, const TextState& state, int32_t x, int32_t y,
               std::string_view text);

// The glyph loop on a resolved target, without background or dirty
// rectangle. Returns the pen column after the last character.
int64_t draw_glyphs(const DrawTarget& target, BlendLevel blend, const Font& font, uint32_t colour, int32_t x, int32_t y,
                    std::string_view text);

}  // namespace orva
