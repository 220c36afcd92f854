/*
 * Turns a variant into its font source, owned by the caller.
 */
#include "platform/text/system_fonts.h"

#include "platform/text/cairo/cairo_system_fonts.h"
#include "platform/text/null/null_system_fonts.h"

namespace orva {

std::unique_ptr<SystemFonts> make_system_fonts(SystemFontsVariant variant) {
  switch (variant) {
    case SystemFontsVariant::cairo: return make_cairo_system_fonts();
    case SystemFontsVariant::none: return make_null_system_fonts();
  }
  // Reached only by a value outside the enumerators.
  return nullptr;
}

}  // namespace orva
