/*
 * Picks the PDF backend for a variant; a value outside the enumeration gives nullptr, so callers
 * must check for that.
 */
#include "platform/pdf/pdf_output.h"

#include "platform/pdf/cairo/cairo_pdf_document.h"
#include "platform/pdf/null/null_pdf_output.h"

namespace orva {

std::unique_ptr<PdfOutput> make_pdf_output(PdfOutputVariant variant) {
  switch (variant) {
    case PdfOutputVariant::cairo: return make_cairo_pdf_output();
    case PdfOutputVariant::none: return make_null_pdf_output();
  }
  return nullptr;
}

}  // namespace orva
