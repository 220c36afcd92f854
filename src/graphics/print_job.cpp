/*
 * Carries a print job from opening to the saved document. The state is rt.print.job: a non-null
 * document means a job is open, and page_open tells whether drawing reaches a page. print_begin
 * builds the new job in a local and stores it once the document exists; print_end takes the
 * finished bytes, clears the job, then saves and shows them.
 */
#include "graphics/print_job.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/file_failure_log.h"
#include "files/file_system.h"
#include "graphics/print_output.h"
#include "graphics/print_viewer.h"
#include "platform/process/log_text.h"
#include "runtime/runtime.h"

namespace orva {

std::optional<PrintableArea> print_begin(Runtime& rt) {
  PrintState& ps = rt.print;
  if (ps.job.document) print_end(rt);
  // The document goes to the data folder when the job ends: a job that
  // could not be kept is refused now, while the game can still be told.
  const PrintoutPlace destination = check_printout_folder(rt.files.folders);
  if (!destination) {
    log_file_failure("print into", destination.path, destination.error);
    return std::nullopt;
  }

  const PaperSetup& paper = ps.paper;
  PrintJob job;
  job.paper_width = paper.width;
  job.paper_height = paper.height;
  // Letter paper, 612 x 792, becomes 792 x 612 here; the margins keep their sides.
  if (paper.orientation == PAPER_LANDSCAPE || paper.orientation == PAPER_REVERSE_LANDSCAPE) {
    std::swap(job.paper_width, job.paper_height);
  }
  job.margin_top = paper.margin_top;
  job.margin_left = paper.margin_left;
  job.margin_bottom = paper.margin_bottom;
  job.margin_right = paper.margin_right;
  job.document = ps.pdf->document(job.paper_width, job.paper_height);
  if (!job.document) return std::nullopt;

  PrintableArea area;
  // Letter in portrait with 18-point margins gives 576 x 756.
  area.width = static_cast<int32_t>(std::trunc(job.paper_width - (job.margin_left + job.margin_right)));
  area.height = static_cast<int32_t>(std::trunc(job.paper_height - (job.margin_top + job.margin_bottom)));
  ps.job = std::move(job);
  return area;
}

bool print_page_begin(Runtime& rt) {
  PrintJob& job = rt.print.job;
  if (!job.document || job.page_open) return false;
  job.page_open = true;
  return true;
}

bool print_page_end(Runtime& rt) {
  PrintJob& job = rt.print.job;
  if (!job.document || !job.page_open) return false;
  job.document->end_page();
  job.page_open = false;
  return true;
}

void print_end(Runtime& rt) {
  PrintState& ps = rt.print;
  if (!ps.job.document) return;
  if (ps.job.page_open) print_page_end(rt);
  const int pages = ps.job.document->pages();
  const std::vector<uint8_t> pdf = ps.job.document->finish();
  // Cleared before the checks and the save, so that each early return below leaves no job open and
  // a new one can begin.
  ps.job = PrintJob{};
  if (pages == 0) {
    write_log_line(stderr, "orva: ", "print job ended without pages; nothing saved");
    return;
  }
  if (pdf.empty()) {
    write_log_line(stderr, "orva: ", "the printed document could not be made");
    return;
  }
  const PrintoutPlace saved = save_printout(rt.files.folders, pdf, std::time(nullptr));
  if (!saved) {
    log_file_failure("save the printed document", saved.path, saved.error);
    return;
  }
  // Reached after a successful save, so a failed one leaves the path of the previous document.
  ps.last_document = saved.path;
  show_printout(ps.viewer, saved.path);
}

}  // namespace orva
