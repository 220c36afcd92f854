// Colour effects on a rectangle of one bitmap, in its logical coordinates
// and clip: changing hue, saturation, brightness and contrast, turning grey,
// and painting a hue gradient square.
#pragma once

#include <cstdint>

#include "graphics/bitmap.h"

namespace orva {

struct GraphicsState;

// Pixels marked transparent in the bitmap's key mask are left alone; the
// others are rewritten directly (not blended). A hue or saturation of -1
// keeps the pixel's own. The view is a source view: it carries the mask.
void adjust_colours(GraphicsState& graphics, const DrawSource& bitmap, int32_t x, int32_t y, int32_t width,
                    int32_t height, int32_t hue, int32_t saturation, int32_t brightness, int32_t contrast);
void grey_rect(GraphicsState& graphics, const DrawSource& bitmap, int32_t x, int32_t y, int32_t width, int32_t height,
               int32_t brightness, int32_t contrast);

// A |width| x |height| square: black top row, full value bottom row, grey
// left column, the saturated hue in the right column. A negative width puts
// the grey column on the right, a negative height the black row at the
// bottom. Written through the blend level. A width or height of 0 paints
// nothing.
void gradient_rect(GraphicsState& graphics, const DrawTarget& target, int32_t x, int32_t y, int32_t width,
                   int32_t height, uint8_t hue);

}  // namespace orva
