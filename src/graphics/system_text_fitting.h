// Cutting a system-font text to its box: at the last character that fits,
// or at the last space that fits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace orva {

struct TextFit {
  bool nothing = false;  // nothing fits: the call draws nothing and returns 0
  size_t drawn = 0;      // characters drawn
  size_t used = 0;       // characters reported as used
};

// `codes` are the text's characters; `prefix_widths[k]` is the width in
// whole pixels of its first k characters (k = 0 .. codes.size()). `flags`
// are the style flags (only the two cut bits matter).
TextFit fit_text_to_box(std::span<const char32_t> codes, std::span<const int32_t> prefix_widths, int32_t box_width,
                        uint16_t flags);

}  // namespace orva
