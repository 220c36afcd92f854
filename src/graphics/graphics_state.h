// State of the bitmap table, the dirty rectangle and the drawing settings.
#pragma once

namespace orva {

struct GraphicsState {};

}  // namespace orva
