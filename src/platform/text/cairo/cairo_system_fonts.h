// System fonts drawn with cairo: CairoTextFont and CairoTextCanvas.
#pragma once

#include <memory>

#include "platform/text/system_fonts.h"

namespace orva {

std::unique_ptr<SystemFonts> make_cairo_system_fonts();

}  // namespace orva
