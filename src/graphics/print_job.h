// A print job: one PDF document of one or more pages. print_begin opens it
// on the configured paper, pages are begun and ended in turn, and print_end
// saves the document in the data folder's "Printouts" folder and hands it to
// the desktop's viewer. Calls out of order do nothing harmful: page calls
// without a job fail, a second print_begin first ends the open job.
#pragma once

#include <cstdint>
#include <optional>

namespace orva {

struct Runtime;

// The printable area in points and the resolution in points per inch.
struct PrintableArea {
  int32_t width = 0;
  int32_t height = 0;
  int32_t resolution_x = 72;
  int32_t resolution_y = 72;
};

// Nothing when no document could be made, or when the data folder's
// "Printouts" folder cannot take one (reported on standard error); no job is
// then open.
std::optional<PrintableArea> print_begin(Runtime& rt);
// False without a job or with a page already open.
bool print_page_begin(Runtime& rt);
// False without an open page.
bool print_page_end(Runtime& rt);
// Ends the job: an open page is ended, and a document with pages is saved
// and shown (a failure to save it is reported on standard error). Without a
// job nothing happens.
void print_end(Runtime& rt);

}  // namespace orva
