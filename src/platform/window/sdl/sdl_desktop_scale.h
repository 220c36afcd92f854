// The desktop's scale as SDL's video driver and the X server tell it (see
// desktop_scale.h), once SDL's video is initialised.
#pragma once

namespace orva {

int sdl_desktop_scale();

}  // namespace orva
