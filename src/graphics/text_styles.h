// The current text style and the 48-entry text-style stack.
#pragma once

#include <cstdint>

#include "graphics/text_state.h"

namespace orva {

void set_text_style(TextState& text, int32_t background, uint32_t colour, uint16_t font);

// Stores the current style at the current depth, then deepens the stack by
// one up to the last entry; once there, further pushes overwrite it.
void push_text_style(TextState& text);

// Goes up one entry and loads it; at depth 0 it loads entry 0 and stays.
void pop_text_style(TextState& text);

}  // namespace orva
