#include "graphics/system_text_fitting.h"

#include "graphics/system_text_style.h"

namespace orva {

TextFit fit_text_to_box(std::span<const char32_t> codes, std::span<const int32_t> prefix_widths, int32_t box_width,
                        uint16_t flags) {
  const size_t n = codes.size();
  const TextFit whole{false, n, n};
  const bool by_space = flags & STYLE_CUT_AT_SPACE;
  const bool by_character = flags & STYLE_CUT_AT_CHARACTER;
  if (prefix_widths.size() != n + 1 || prefix_widths[n] <= box_width || (!by_space && !by_character)) return whole;

  // Grow the text one character at a time: j is the first character that
  // makes it wider than the box, s the last space up to and including it
  // (0 while there is none).
  size_t last_space = 0;
  size_t overflow = n;
  for (size_t k = 0; k < n; ++k) {
    if (codes[k] == U' ') last_space = k;
    if (prefix_widths[k + 1] > box_width) {
      overflow = k;
      break;
    }
  }
  if (overflow == n) return whole;  // widths that shrink as the text grows
  if (overflow == 0) return {true, 0, 0};

  const TextFit at_character{false, overflow, overflow};
  if (!by_space) return at_character;
  if (by_character && last_space == 0) return at_character;

  // Keep the text up to and including the space (which may be the
  // overflowing character itself); the characters before it are the ones
  // used.
  const TextFit at_space{false, last_space + 1, last_space};
  if (at_space.drawn == 1 && codes[0] == U' ') return {true, 0, 0};
  return at_space;
}

}  // namespace orva
