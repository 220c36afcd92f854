// State of the current sound and the music: the audio system the shell
// creates at start-up (none before, and none in runtimes that play nothing).
#pragma once

#include <memory>

namespace orva {

class AudioSystem;

struct AudioState {
  std::shared_ptr<AudioSystem> system;
};

}  // namespace orva
