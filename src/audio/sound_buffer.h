// One decoded sound in the mixer's format: interleaved stereo float samples
// at the mixer's rate.
#pragma once

#include <cstdint>
#include <vector>

namespace orva {

struct SoundBuffer {
  std::vector<float> samples;  // 2 per frame
  uint32_t frames() const { return static_cast<uint32_t>(samples.size() / 2); }
};

}  // namespace orva
