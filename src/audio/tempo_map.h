// Converts between time and beats for a piece with tempo changes.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/midi_file.h"

namespace orva {

class TempoMap {
 public:
  TempoMap() = default;
  // `changes` sorted by tick, the first at tick 0.
  TempoMap(uint16_t division, const std::vector<TempoChange>& changes);

  double seconds_at_tick(uint64_t tick) const;
  double beats_at_seconds(double seconds) const;

 private:
  struct Segment {
    double start_tick;
    double start_seconds;
    double seconds_per_tick;
  };
  std::vector<Segment> segments_;
  double division_ = 480;
};

}  // namespace orva
