// PDF output that makes no document: pages are counted so a print job runs
// its course, nothing is drawn, and finish() hands back no bytes.
#pragma once

#include <memory>

#include "platform/pdf/pdf_output.h"

namespace orva {

std::unique_ptr<PdfOutput> make_null_pdf_output();

}  // namespace orva
