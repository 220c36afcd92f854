// Standard MIDI Files: the summary the music player reads before playing
// (structure checks, track lengths in beats, tempo changes) and the tempo
// map built from it. A summary must keep its promises: tempo changes sorted
// with the first at tick 0, finite non-negative track lengths, and time
// that never runs backwards through the tempo map.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/midi_file.h"
#include "audio/tempo_map.h"

using namespace orva;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto summary = read_midi_summary(data, size, &error);
  if (!summary) return 0;
  if (summary->division == 0) __builtin_trap();
  if (summary->tempo.empty() || summary->tempo.front().tick != 0) __builtin_trap();
  for (size_t i = 0; i < summary->tempo.size(); ++i) {
    if (summary->tempo[i].us_per_beat == 0) __builtin_trap();
    if (i > 0 && summary->tempo[i].tick < summary->tempo[i - 1].tick) __builtin_trap();
  }
  for (double beats : summary->track_beats) {
    if (!std::isfinite(beats) || beats < 0) __builtin_trap();
  }
  const double longest = longest_track_beats(*summary);
  if (!std::isfinite(longest) || longest < 0) __builtin_trap();

  const TempoMap map(summary->division, summary->tempo);
  std::vector<uint64_t> ticks;
  for (const TempoChange& c : summary->tempo) {
    ticks.push_back(c.tick);
    ticks.push_back(uint64_t{c.tick} + summary->division);
  }
  std::sort(ticks.begin(), ticks.end());
  double last_seconds = -1;
  for (uint64_t tick : ticks) {
    {
      const double seconds = map.seconds_at_tick(tick);
      if (!std::isfinite(seconds) || seconds < last_seconds) __builtin_trap();
      last_seconds = seconds;
      const double beats = map.beats_at_seconds(seconds);
      const double expected = static_cast<double>(tick) / summary->division;
      if (!(std::fabs(beats - expected) <= 1e-6 * (1 + expected))) __builtin_trap();
    }
  }
  return 0;
}
