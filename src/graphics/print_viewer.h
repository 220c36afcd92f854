// Handing a finished document to the desktop's viewer. The viewer command is
// a program and its arguments, split at blanks (no shell, no quoting); the
// document's path is added as its last argument, and the viewer is not
// waited for. Its output goes to the debug log when one is open, else
// nowhere: never to the runtime's own standard error. A game that prints in
// a loop starts at most one viewer per VIEWER_START_INTERVAL; the documents
// after it are saved and their paths logged. Headless runs and test runs
// start no viewer; the path is always written to standard error.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "graphics/print_state.h"

namespace orva {

inline constexpr std::chrono::seconds VIEWER_START_INTERVAL{5};

// The command that opens documents: the setting, else $ORVA_PDF_VIEWER,
// else "xdg-open".
std::string viewer_program(const PrintViewer& viewer);

// `command` split into words at spaces and tabs.
std::vector<std::string> command_words(const std::string& command);

// True when a viewer is to be started: it is enabled, there is a command or
// $ORVA_PDF_VIEWER is not set to nothing (which keeps printouts unopened),
// and there is a display ($DISPLAY or $WAYLAND_DISPLAY).
bool viewer_wanted(const PrintViewer& viewer);

// True, and the start recorded, when no viewer was started in the
// VIEWER_START_INTERVAL before `now`.
bool viewer_start_allowed(PrintViewer& viewer, std::chrono::steady_clock::time_point now);

// Starts the program `words[0]` (looked up in $PATH) with the other words
// and `path` as arguments; false when it cannot be started. Its standard
// input is /dev/null, its standard output and error go to `output_fd`
// (/dev/null when -1), and it inherits no other descriptors.
bool start_viewer(const std::vector<std::string>& words, const std::string& path, int output_fd = -1);

// Logs the path and, when wanted and allowed, opens the document in the
// viewer.
void show_printout(PrintViewer& viewer, const std::string& path);

}  // namespace orva
