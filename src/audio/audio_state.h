// State of the current sound and the music: the audio system the shell
// creates at start-up (none before, and none in runtimes that play nothing).
#pragma once

#include <memory>
#include <set>
#include <string>

namespace orva {

class AudioSystem;

struct AudioState {
  std::shared_ptr<AudioSystem> system;
  // The sound files that could not be played and have been said so on
  // standard error: each is said once, however often the game plays it.
  std::set<std::string> unplayable_sounds;
};

}  // namespace orva
