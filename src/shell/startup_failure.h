// What a player sees when a game cannot start: one line on standard error
// (for a terminal and the logs), then a message box (for a game started from
// the desktop, where standard error is seen by no one). The box holds the
// runtime's short text and, on a second line, the file and the reason, the
// same words as the line.
#pragma once

#include <string>
#include <string_view>

namespace orva {

class Platform;

// Writes "orva: DETAIL" on standard error, then shows BOX_TEXT (Mac Roman)
// with DETAIL (UTF-8, "PATH: REASON") below it and returns once the box has
// been dismissed. Without a platform the box's text goes to standard error
// too, as "orva: message: TEXT".
void report_startup_failure(Platform* platform, std::string_view box_text, std::string_view detail);

// The system's words for why `path` cannot be opened for reading
// ("Permission denied"); "not a regular file" for one that opens but cannot
// be read as a file.
std::string open_failure_reason(const std::string& path);

}  // namespace orva
