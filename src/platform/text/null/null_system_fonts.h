// System fonts that draw nothing: for runs that need text measured in a
// known way but never shown. Every name is a font; every character advances
// by half the size; the line box is 0.8 of the size above the baseline and
// 0.2 below it. Canvases keep no pixels, so storing one leaves a bitmap as
// it was.
#pragma once

#include <memory>

#include "platform/text/system_fonts.h"

namespace orva {

std::unique_ptr<SystemFonts> make_null_system_fonts();

}  // namespace orva
