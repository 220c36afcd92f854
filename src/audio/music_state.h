// The music of the runtime: at most one piece at a time, with the beat at
// which it counts as ended. Guarded by music_lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/tempo_map.h"

namespace orva {

struct MusicState {
  std::mutex music_lock;
  // Under music_lock.
  uint16_t music_playing = 0;
  double music_end_beat = 0.0;  // the longest track's length plus 1 beat
  uint32_t track_count = 0;
  TempoMap tempo;
  std::vector<uint8_t> file;  // the piece's bytes, kept while it plays
};

}  // namespace orva
