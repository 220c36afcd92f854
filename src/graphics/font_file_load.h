// Reading the `fonts` file at start-up.
#pragma once

#include <string_view>

namespace orva {

struct Runtime;

inline constexpr std::string_view FONT_FILE_NAME = "fonts";
// What start-up shows before it ends the process (status 1, so that a
// script or a desktop sees the game did not run) when the file cannot be
// found.
inline constexpr std::string_view FONT_FILE_MISSING_MESSAGE = "FONTS file missing";

enum class FontFileStatus {
  Loaded,
  Missing,     // not found: start-up shows FONT_FILE_MISSING_MESSAGE and exits with status 1
  Unreadable,  // found but not read whole (an I/O error, larger than MAX_FONT_FILE_BYTES,
               // no memory): no fonts, one log line naming the file
};

// Reads `fonts` from the game's folders with path flags 0 (no subfolder, no
// extension) into the runtime's text state.
FontFileStatus font_file_load(Runtime& rt);

}  // namespace orva
