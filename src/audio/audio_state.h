// State of the current sound and the music.
#pragma once

namespace orva {

struct AudioState {};

}  // namespace orva
