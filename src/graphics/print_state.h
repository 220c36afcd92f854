// State of printing: the paper the jobs use, the open job (a PDF document
// being drawn), the print font that persists across jobs, and how finished
// documents reach the desktop's viewer.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/pdf/pdf_output.h"
#include "platform/text/system_fonts.h"

namespace orva {

// Paper orientations as the print system numbers them; 2 and 4 are the
// landscape ones, which exchange the paper's width and height.
inline constexpr int32_t PAPER_PORTRAIT = 1;
inline constexpr int32_t PAPER_LANDSCAPE = 2;
inline constexpr int32_t PAPER_REVERSE_PORTRAIT = 3;
inline constexpr int32_t PAPER_REVERSE_LANDSCAPE = 4;

// The paper of new jobs, in points: US Letter in portrait with 18-point
// margins unless set otherwise.
struct PaperSetup {
  double width = 612;
  double height = 792;
  double margin_top = 18;
  double margin_left = 18;
  double margin_bottom = 18;
  double margin_right = 18;
  int32_t orientation = PAPER_PORTRAIT;
};

struct PrintJob {
  std::unique_ptr<PdfDocument> document;  // null: no job
  bool page_open = false;
  double paper_width = 0;   // exchanged for landscape
  double paper_height = 0;  // exchanged for landscape
  double margin_top = 0;    // never exchanged
  double margin_left = 0;
  double margin_bottom = 0;
  double margin_right = 0;
};

struct PrintFont {
  bool courier = true;
  bool bold = false;
  bool italic = false;
  int32_t size = 12;  // points
};

struct PrintViewer {
  // The command that opens a finished document (a program and its
  // arguments, split at blanks), given its path as its last argument.
  // Empty: $ORVA_PDF_VIEWER, else "xdg-open".
  std::string command;
  // False when the runtime runs headless: documents are only saved.
  bool enabled = true;
  // Where the viewer's output goes: the debug log's descriptor, or -1 for
  // nowhere.
  int output_fd = -1;
  // When a viewer was last started.
  std::optional<std::chrono::steady_clock::time_point> last_start;
};

struct PrintState {
  PaperSetup paper;
  PrintJob job;
  PrintFont font;
  PrintViewer viewer;
  std::string last_document;  // path of the last document saved
  // Where documents and the measuring fonts come from.
  std::unique_ptr<PdfOutput> pdf = make_pdf_output(PdfOutputVariant::cairo);
  std::unique_ptr<SystemFonts> fonts = make_system_fonts(SystemFontsVariant::cairo);
  // The font print_text_extent measured with last, kept for the next call.
  std::unique_ptr<TextFont> measuring_font;
  std::string measuring_font_name;
};

}  // namespace orva
