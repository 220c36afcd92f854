// The style flags of draw_system_text and the font name they choose.
#pragma once

#include <cstdint>
#include <string_view>

namespace orva {

inline constexpr uint16_t STYLE_COURIER = 1u << 0;
inline constexpr uint16_t STYLE_BOLD = 1u << 1;
// Italic also widens the measured text by size / 6 and the background box
// by size.
inline constexpr uint16_t STYLE_ITALIC = 1u << 2;
inline constexpr uint16_t STYLE_UNDERLINE = 1u << 3;
inline constexpr uint16_t STYLE_TIMES = 1u << 4;  // when STYLE_COURIER is clear
inline constexpr uint16_t STYLE_CENTRE = 1u << 5;
inline constexpr uint16_t STYLE_RIGHT = 1u << 6;     // when STYLE_CENTRE is clear
inline constexpr uint16_t STYLE_VERTICAL = 1u << 7;  // only with a background colour
inline constexpr uint16_t STYLE_CUT_AT_CHARACTER = 1u << 8;
inline constexpr uint16_t STYLE_CUT_AT_SPACE = 1u << 9;
inline constexpr uint16_t STYLE_MEASURE_ONLY = 1u << 15;
// The bits that choose a font: family, weight, slant, underline.
inline constexpr uint16_t STYLE_FONT_BITS = 0x1F;

// "Helvetica", "Courier-Bold", "Times-BoldItalic", ... for the flags.
inline std::string_view system_font_name(uint16_t flags) {
  static constexpr std::string_view NAMES[3][4] = {
      {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"},
      {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"},
      {"Times", "Times-Bold", "Times-Italic", "Times-BoldItalic"},
  };
  const int family = (flags & STYLE_COURIER) ? 1 : (flags & STYLE_TIMES) ? 2 : 0;
  return NAMES[family][(flags >> 1) & 3];
}

}  // namespace orva
