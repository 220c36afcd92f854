/*
 * Keeps the current style and its stack: depth is the entry the next push fills, and it stays
 * within 0 to 47.
 */
#include "graphics/text_styles.h"

namespace orva {

void set_text_style(TextState& text, int32_t background, uint32_t colour, uint16_t font) {
  text.style = {background, colour, font};
}

void push_text_style(TextState& text) {
  text.stack[text.depth] = text.style;
  if (text.depth < TEXT_STYLE_STACK_SIZE - 1) ++text.depth;
}

void pop_text_style(TextState& text) {
  if (text.depth > 0) --text.depth;
  text.style = text.stack[text.depth];
}

}  // namespace orva
