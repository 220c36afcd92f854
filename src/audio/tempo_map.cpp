/*
 * Turns a list of tempo changes into segments of constant tempo, each with its start in ticks and
 * in seconds, so that both lookups pick a segment and go on linearly from its start.
 */
#include "audio/tempo_map.h"

namespace orva {

TempoMap::TempoMap(uint16_t division, const std::vector<TempoChange>& changes)
    : division_(division == 0 ? 480 : division) {
  double seconds = 0.0;
  for (const TempoChange& c : changes) {
    const double spt = c.us_per_beat / 1e6 / division_;
    if (!segments_.empty()) {
      const Segment& prev = segments_.back();
      // Time runs on at the previous tempo: with division 480 and 500000 us per beat, a change at
      // tick 960 starts at 1.0 s.
      seconds = prev.start_seconds + (c.tick - prev.start_tick) * prev.seconds_per_tick;
      // Two changes at one tick: the later one wins.
      if (c.tick == prev.start_tick) segments_.pop_back();
    }
    segments_.push_back({static_cast<double>(c.tick), seconds, spt});
  }
  // Without changes, one segment of 0.5 s per beat covers everything.
  if (segments_.empty()) segments_.push_back({0.0, 0.0, 0.5 / division_});
}

double TempoMap::seconds_at_tick(uint64_t tick) const {
  const double t = static_cast<double>(tick);
  const Segment* seg = &segments_.front();
  for (const Segment& s : segments_)
    if (s.start_tick <= t) seg = &s;
  return seg->start_seconds + (t - seg->start_tick) * seg->seconds_per_tick;
}

double TempoMap::beats_at_seconds(double seconds) const {
  const Segment* seg = &segments_.front();
  for (const Segment& s : segments_)
    if (s.start_seconds <= seconds) seg = &s;
  const double tick = seg->start_tick + (seconds - seg->start_seconds) / seg->seconds_per_tick;
  return tick / division_;
}

}  // namespace orva
