// State of bitmap-font text: the loaded `fonts` file, the current text style
// and the text-style stack. It persists across events.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/font_file.h"

namespace orva {

struct TextStyle {
  int32_t background = 0;  // colour value; negative: no background box
  uint32_t colour = 0;     // colour value of the ink
  uint16_t font = 0;       // font index, not checked against the font count
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

inline constexpr uint32_t TEXT_STYLE_STACK_SIZE = 48;

struct TextState {
  FontFile fonts;
  TextStyle style;
  std::array<TextStyle, TEXT_STYLE_STACK_SIZE> stack{};
  uint32_t depth = 0;
  // The game's texts name the control key; on a platform whose command key is
  // called "Cmd" they are rewritten before they are measured or drawn. Linux
  // calls it "Ctrl", so texts stay as they are. The text services keep this
  // in step with the platform's command key name.
  bool rewrite_key_names = false;
};

}  // namespace orva
