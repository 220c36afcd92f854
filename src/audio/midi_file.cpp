/*
 * Checks a MIDI image from header to last track and boils it down to channel lengths in beats and
 * a tempo list. The header gives the division and track count; each MTrk chunk is then walked
 * event by event, all tracks adding to one shared Parse. Only afterwards are the tempo changes
 * sorted, the ticks turned into beats and the playing time checked against the limit. The first
 * fault ends the work with a text for the caller.
 */
#include "audio/midi_file.h"

#include <algorithm>
#include <array>
#include <new>

#include "audio/tempo_map.h"

namespace orva {

namespace {

constexpr uint32_t MAX_TICK = 0x7FFFFFFF;

// Big-endian cursor over bytes it does not own. A read that would pass the end returns false, and
// at_ never exceeds n_, so left() cannot wrap.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  size_t left() const { return n_ - at_; }
  bool u8(uint8_t& v) {
    if (at_ >= n_) return false;
    v = p_[at_++];
    return true;
  }
  bool u16(uint16_t& v) {
    if (left() < 2) return false;
    v = static_cast<uint16_t>(p_[at_] << 8 | p_[at_ + 1]);
    at_ += 2;
    return true;
  }
  bool u32(uint32_t& v) {
    if (left() < 4) return false;
    v = uint32_t{p_[at_]} << 24 | uint32_t{p_[at_ + 1]} << 16 | uint32_t{p_[at_ + 2]} << 8 | p_[at_ + 3];
    at_ += 4;
    return true;
  }
  // A variable-length quantity: at most 4 bytes, 28 bits.
  bool vlq(uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!u8(b)) return false;
      // Seven bits per byte, high group first, the top bit meaning that more follow: 81 48 gives 1
      // << 7 | 0x48 = 200.
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool skip(uint64_t k) {
    if (k > left()) return false;
    at_ += static_cast<size_t>(k);
    return true;
  }
  const uint8_t* here() const { return p_ + at_; }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
};

struct Parse {
  std::array<int64_t, 16> channel_end{};  // -1: no events
  std::vector<TempoChange> tempo;
  uint32_t last_tick = 0;
  std::string error;
};

bool fail(Parse& s, const char* text) {
  s.error = text;
  return false;
}

// The reader is a copy limited to one chunk, so events cannot run into the next chunk. Results are
// merged into s, which may already hold those of earlier tracks.
bool read_track(Reader r, Parse& s) {
  // Unreleased note-ons per channel and key. It is a count, not a flag, because the same key may
  // be struck again before its release.
  std::array<std::array<uint16_t, 128>, 16> open{};
  uint64_t tick = 0;
  uint8_t status = 0;
  while (r.left() > 0) {
    uint32_t delta;
    if (!r.vlq(delta)) return fail(s, "bad delta time");
    tick += delta;
    // Checked after each delta of at most 28 bits, so the 64-bit sum cannot wrap and the casts to
    // 32 bits below lose nothing.
    if (tick > MAX_TICK) return fail(s, "track too long");
    uint8_t b;
    if (!r.u8(b)) return fail(s, "event cut short");
    if (b == 0xFF) {
      uint8_t type;
      uint32_t len;
      if (!r.u8(type) || !r.vlq(len) || len > r.left()) return fail(s, "bad meta event");
      const uint8_t* d = r.here();
      // Cannot fail, since len was checked against left(); d still points at the len bytes of the
      // event.
      r.skip(len);
      // End of track: its delta is already in tick, so held notes last until here, and bytes after
      // it in the chunk are ignored.
      if (type == 0x2F) break;
      if (type == 0x51) {
        if (len != 3) return fail(s, "bad tempo event");
        // Microseconds per beat in three bytes: 07 A1 20 gives 500000, which is 120 beats a
        // minute.
        const uint32_t us = uint32_t{d[0]} << 16 | uint32_t{d[1]} << 8 | d[2];
        if (us == 0) return fail(s, "tempo of 0");
        s.tempo.push_back({static_cast<uint32_t>(tick), us});
      }
      status = 0;  // meta and sysex events cancel running status
      continue;
    }
    if (b == 0xF0 || b == 0xF7) {
      uint32_t len;
      if (!r.vlq(len) || !r.skip(len)) return fail(s, "bad sysex event");
      status = 0;
      continue;
    }
    if (b >= 0xF0) return fail(s, "system message in file");
    uint8_t d1 = 0, d2 = 0;
    if (b & 0x80) {
      status = b;
      if (!r.u8(d1)) return fail(s, "event cut short");
    } else {
      if (status == 0) return fail(s, "data byte without status");
      // Running status: the byte is already the first data byte. After 90 3C 40, the bytes 3C 00
      // following the next delta are another 0x90 event, here a release because its velocity is 0.
      d1 = b;
    }
    const uint8_t kind = status & 0xF0;
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte; the other channel
    // messages carry two.
    const bool two = kind != 0xC0 && kind != 0xD0;
    if (two && !r.u8(d2)) return fail(s, "event cut short");
    if ((d1 | d2) & 0x80) return fail(s, "bad data byte");
    const int ch = status & 0x0F;
    s.channel_end[ch] = std::max<int64_t>(s.channel_end[ch], static_cast<int64_t>(tick));
    if (kind == 0x90 && d2 > 0) {
      // Stops at 0xFFFF rather than wrapping to 0, which would make held notes look released.
      if (open[ch][d1] < 0xFFFF) ++open[ch][d1];
    } else if (kind == 0x80 || kind == 0x90) {
      // A release without a matching note-on is ignored, though its time still counted towards the
      // channel's end above.
      if (open[ch][d1] > 0) --open[ch][d1];
    }
  }
  s.last_tick = std::max(s.last_tick, static_cast<uint32_t>(tick));
  for (int ch = 0; ch < 16; ++ch)
    for (uint16_t n : open[ch])
      if (n > 0) {
        s.channel_end[ch] = std::max<int64_t>(s.channel_end[ch], static_cast<int64_t>(tick));
        break;
      }
  return true;
}

std::optional<MidiSummary> summarise(const uint8_t* data, size_t size, std::string* error) {
  auto refuse = [&](const std::string& text) -> std::optional<MidiSummary> {
    if (error) *error = text;
    return std::nullopt;
  };
  if (!data || size > MAX_MIDI_BYTES) return refuse("MIDI file too large");
  Reader r(data, size);
  uint32_t id, len;
  MidiSummary out;
  uint16_t tracks;
  if (!r.u32(id) || id != 0x4D546864 /* MThd */ || !r.u32(len) || len < 6 || len > r.left() || !r.u16(out.format) ||
      !r.u16(tracks) || !r.u16(out.division) || !r.skip(len - 6))
    return refuse("not a MIDI file");
  if (out.format > 2) return refuse("unknown MIDI file format");
  if (out.division & 0x8000) return refuse("time-code MIDI files are not supported");
  if (out.division == 0) return refuse("MIDI division of 0");

  Parse p;
  p.channel_end.fill(-1);
  // Only MTrk chunks count towards the announced number. Each pass consumes at least the 8 bytes
  // of a chunk header, so the loop ends even if the tracks never turn up.
  for (uint16_t found = 0; found < tracks;) {
    if (!r.u32(id) || !r.u32(len) || len > r.left()) return refuse("MIDI track cut short");
    Reader chunk(r.here(), len);
    r.skip(len);
    if (id != 0x4D54726B /* MTrk */) continue;  // other chunk types are skipped
    if (!read_track(chunk, p)) return refuse("bad MIDI track: " + p.error);
    ++found;
  }

  // Stable, so changes at the same tick keep the order in which they were read.
  std::stable_sort(p.tempo.begin(), p.tempo.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  // Keeps the promise that the first entry is at tick 0; the inserted default is 500000
  // microseconds per beat.
  if (p.tempo.empty() || p.tempo.front().tick != 0) p.tempo.insert(p.tempo.begin(), TempoChange{});
  out.tempo = std::move(p.tempo);
  for (int64_t end : p.channel_end)
    if (end >= 0) out.track_beats.push_back(static_cast<double>(end) / out.division);

  const TempoMap map(out.division, out.tempo);
  // Measured to the longest track's last tick, including the time before its end-of-track event,
  // not just to the last note.
  if (map.seconds_at_tick(p.last_tick) > MAX_MIDI_SECONDS) return refuse("MIDI piece too long");
  return out;
}

}  // namespace

std::optional<MidiSummary> read_midi_summary(const uint8_t* data, size_t size, std::string* error) {
  try {
    return summarise(data, size, error);
  } catch (const std::bad_alloc&) {
    if (error) *error = "no memory to read the MIDI file";
    return std::nullopt;
  }
}

double longest_track_beats(const MidiSummary& s) {
  double longest = 0.0;
  for (double b : s.track_beats) longest = std::max(longest, b);
  return longest;
}

}  // namespace orva
