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

// Where a document went, or why it did not.
struct PrintoutPlace {
  std::string path;   // the document's (or, when no name was found, the folder's) path
  std::string error;  // empty on success, else the reason

  explicit operator bool() const { return error.empty(); }
};

// Makes the data folder's "Printouts" folder when missing and checks that a
// document can be written there; `path` is the folder's.
PrintoutPlace check_printout_folder(const Folders& folders);

// Saves `pdf` under printout_file_name in the data folder's "Printouts"
// folder (made when missing); when that name is taken, " 2", " 3", ... is
// added before ".pdf".
PrintoutPlace save_printout(const Folders& folders, std::span<const uint8_t> pdf, std::time_t when);

}  // namespace orva
