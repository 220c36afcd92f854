// The listing zbasm writes with --listing: each source line with the address
// and the bytes it gave.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "asm/source_map.h"

namespace orva::asm_tool {

// One row per source line: "ADDRESS  BYTES  LINE  SOURCE". A line that gave
// more than eight bytes goes on in rows of eight below it (at most four; a
// longer run ends in "..."); a line that gave none has no address. `file`
// is the source's name in the map (the lines of included files are left out).
std::string listing_text(std::string_view source, const std::string& file, const SourceMap& map,
                         std::span<const uint8_t> image);

}  // namespace orva::asm_tool
