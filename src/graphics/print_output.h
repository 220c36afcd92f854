// Where printed documents go: <data folder>/Printouts/<display name>
// <date-time>.pdf, written atomically (a temporary file in that folder,
// renamed into place) and never over an existing document.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orva {

struct Folders;

// "<name> YYYY-MM-DD HH.MM.SS.pdf", `when` in local time. Characters that
// cannot stand in a file name ("/", control characters) become "-"; an
// empty name becomes "Printout"; a very long one is cut.
std::string printout_file_name(std::string_view display_name, std::time_t when);

// Saves `pdf` under printout_file_name in the data folder's "Printouts"
// folder (made when missing); when that name is taken, " 2", " 3", ... is
// added before ".pdf". Returns the path, or nothing when the file could not
// be written.
std::optional<std::string> save_printout(const Folders& folders, std::span<const uint8_t> pdf, std::time_t when);

}  // namespace orva
