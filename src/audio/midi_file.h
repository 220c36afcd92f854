// What the music player needs to know of a Standard MIDI File before it is
// played: that it is well formed and of sane size, the length of each MIDI
// channel's part in beats (each channel plays as its own track), and the
// tempo changes that turn rendered time into beats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orva {

// Larger files are refused unread.
inline constexpr size_t MAX_MIDI_BYTES = size_t{16} << 20;
// A piece whose channel events reach further than this is refused.
inline constexpr double MAX_MIDI_SECONDS = 4 * 3600.0;

struct TempoChange {
  uint32_t tick = 0;
  uint32_t us_per_beat = 500000;  // microseconds per quarter note
};

struct MidiSummary {
  uint16_t format = 0;
  uint16_t division = 0;  // ticks per quarter note
  // Length in beats of each channel that has events, in channel order:
  // the time of its last event (a note's end being its note-off); a note
  // never released lasts to the end of its file track.
  std::vector<double> track_beats;
  // Sorted by tick; the first is at tick 0 (120 beats a minute unless the
  // file says otherwise at tick 0).
  std::vector<TempoChange> tempo;
};

// Takes the files the synthesiser's player takes, read as it reads them, and
// refuses (with a description in `error`) the others: a missing or short
// header, a header length other than 6, fewer tracks than announced, a chunk
// other than a track where a track must come, a track cut short before its
// end-of-track event, a time-code division, a data byte with no status before
// it, system messages and the sysex escape, meta events of the wrong length;
// and, beyond the player, a division or tempo of 0 or channel events further
// than MAX_MIDI_SECONDS.
std::optional<MidiSummary> read_midi_summary(const uint8_t* data, size_t size, std::string* error);

// The largest track length, or 0.0 for a file without channel events.
double longest_track_beats(const MidiSummary& s);

}  // namespace orva
