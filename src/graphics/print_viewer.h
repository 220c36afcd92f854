// Handing a finished document to the desktop's viewer. The viewer is started
// as a program with the document's path as its one argument, never through
// a shell, and is not waited for. Headless runs and test runs start no
// viewer; the path is always written to standard error.
#pragma once

#include <string>

#include "graphics/print_state.h"

namespace orva {

// The program that opens documents: the setting, else $ORVA_PDF_VIEWER,
// else "xdg-open".
std::string viewer_program(const PrintViewer& viewer);

// True when a viewer is to be started: it is enabled, the runtime is not
// under test ($ORVA_TEST unset) and there is a display ($DISPLAY or
// $WAYLAND_DISPLAY).
bool viewer_wanted(const PrintViewer& viewer);

// Starts `program` (looked up in $PATH) on `path`; false when it cannot be
// started. Its standard input is /dev/null and it inherits no other
// descriptors than standard output and error.
bool start_viewer(const std::string& program, const std::string& path);

// Logs the path and, when wanted, opens the document in the viewer.
void show_printout(const PrintViewer& viewer, const std::string& path);

}  // namespace orva
