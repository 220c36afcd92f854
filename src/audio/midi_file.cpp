#include "audio/midi_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "audio/tempo_map.h"
#include "base/byte_order.h"

namespace orva {

namespace {

constexpr uint32_t MAX_TICK = 0x7FFFFFFF;

class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  size_t left() const { return n_ - at_; }
  bool u8(uint8_t& v) {
    if (at_ >= n_) return false;
    v = p_[at_++];
    return true;
  }
  bool peek(uint8_t& v) const {
    if (at_ >= n_) return false;
    v = p_[at_];
    return true;
  }
  bool u32(uint32_t& v) {
    if (left() < 4) return false;
    v = read_be32(p_ + at_);
    at_ += 4;
    return true;
  }
  // A variable-length quantity: at most 4 bytes, 28 bits.
  bool vlq(uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!u8(b)) return false;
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
  // Running status carries on through meta and sysex events, and from one
  // track into the next.
  uint8_t status = 0;
  std::vector<TempoChange> tempo;
  std::string error;
};

// The player refuses these meta events at any other length.
bool meta_length_fits(uint8_t type, uint32_t len) {
  switch (type) {
    case 0x2F: return len == 0;  // end of track
    case 0x51: return len == 3;  // tempo
    case 0x54: return len == 5;  // SMPTE offset
    case 0x58: return len == 4;  // time signature
    case 0x59: return len == 2;  // key signature
    default: return true;
  }
}

// Reads one track as the synthesiser's player does: events follow one
// another until an end-of-track event or until the track's declared length
// is used up, checked between events (an event may run past the declared
// length: it is read whole from the bytes after it). `r` holds everything
// from the track's first byte to the end of the file. Returns the bytes
// read, or nothing when an event is malformed or the file ends inside one.
std::optional<size_t> read_track(Reader r, uint32_t declared, Parse& s) {
  auto bad = [&s](const char* text) {
    s.error = text;
    return std::optional<size_t>{};
  };
  std::array<std::array<uint16_t, 128>, 16> open{};
  uint64_t tick = 0;
  uint8_t& status = s.status;
  const size_t available = r.left();
  auto used = [&] { return available - r.left(); };
  bool ended = false;
  while (!ended && used() < declared) {
    uint32_t delta;
    if (!r.vlq(delta)) return bad("bad delta time");
    tick += delta;
    if (tick > MAX_TICK) return bad("track too long");
    uint8_t b;
    if (!r.peek(b)) return bad("event cut short");
    if (b & 0x80) {
      status = b;
      r.skip(1);
    } else if (status == 0) {
      return bad("data byte without status");
    }
    if (status == 0xFF) {
      uint8_t type;
      uint32_t len;
      if (!r.u8(type) || !r.vlq(len) || len > r.left()) return bad("bad meta event");
      if (!meta_length_fits(type, len)) return bad("meta event of the wrong length");
      const uint8_t* d = r.here();
      r.skip(len);
      if (type == 0x2F) ended = true;
      if (type == 0x51) {
        const uint32_t us = read_be24(d);
        if (us == 0) return bad("tempo of 0");
        s.tempo.push_back({static_cast<uint32_t>(tick), us});
      }
      continue;
    }
    if (status == 0xF0) {
      uint32_t len;
      if (!r.vlq(len) || !r.skip(len)) return bad("bad sysex event");
      continue;
    }
    // The escape F7 and the system messages are not read by the player.
    if (status > 0xF0) return bad("system message or sysex escape in file");
    uint8_t d1 = 0, d2 = 0;
    const uint8_t kind = status & 0xF0;
    const bool two = kind != 0xC0 && kind != 0xD0;
    if (!r.u8(d1) || (two && !r.u8(d2))) return bad("event cut short");
    const int ch = status & 0x0F;
    s.channel_end[ch] = std::max<int64_t>(s.channel_end[ch], static_cast<int64_t>(tick));
    // Data bytes above 127 are passed on; the synthesiser plays no note for
    // such a key or velocity.
    if (d1 > 127) continue;
    if (kind == 0x90 && d2 > 0) {
      if (d2 <= 127 && open[ch][d1] < 0xFFFF) ++open[ch][d1];
    } else if (kind == 0x80 || kind == 0x90) {
      if (open[ch][d1] > 0) --open[ch][d1];
    }
  }
  for (int ch = 0; ch < 16; ++ch)
    for (uint16_t n : open[ch])
      if (n > 0) {
        s.channel_end[ch] = std::max<int64_t>(s.channel_end[ch], static_cast<int64_t>(tick));
        break;
      }
  return used();
}

std::optional<MidiSummary> summarise(const uint8_t* data, size_t size, std::string* error) {
  auto refuse = [&](const std::string& text) -> std::optional<MidiSummary> {
    if (error) *error = text;
    return std::nullopt;
  };
  if (!data || size > MAX_MIDI_BYTES) return refuse("MIDI file too large");
  // The header as the synthesiser reads it: "MThd", a length whose last
  // byte is 6 (a longer header is not skipped: the tracks must follow the
  // six bytes), the format's low byte, a track count whose high byte is 0
  // (the player reads it as a count of 65,536 or more), the division.
  if (size < 14 || std::memcmp(data, "MThd", 4) != 0 || data[7] != 6) return refuse("not a MIDI file");
  MidiSummary out;
  out.format = data[9];
  if (out.format > 2) return refuse("unknown MIDI file format");
  if (data[10] != 0) return refuse("too many MIDI tracks");
  const uint16_t tracks = data[11];
  out.division = read_be16(data + 12);
  if (out.division & 0x8000) return refuse("time-code MIDI files are not supported");
  if (out.division == 0) return refuse("MIDI division of 0");

  Parse p;
  p.channel_end.fill(-1);
  uint64_t at = 14;
  for (uint16_t found = 0; found < tracks; ++found) {
    // A track's declared length may run past the end of the file (a known
    // defect of real files): its events are read to its end-of-track event
    // from the bytes there are, and only a track after it is then missing.
    Reader r(data + std::min<uint64_t>(at, size), size - std::min<uint64_t>(at, size));
    uint32_t id, len;
    if (!r.u32(id) || !r.u32(len)) return refuse("MIDI track cut short");
    // The player takes no other chunk where it expects a track.
    if (id != 0x4D54726B /* MTrk */) return refuse("MIDI chunk other than a track");
    // The player reads a length from 2^31 up as negative: no events.
    if (len > 0x7FFFFFFF) return refuse("MIDI track length out of range");
    const std::optional<size_t> used = read_track(Reader(r.here(), r.left()), len, p);
    if (!used) return refuse("bad MIDI track: " + p.error);
    at += 8 + std::max<uint64_t>(*used, len);
  }

  std::stable_sort(p.tempo.begin(), p.tempo.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  if (p.tempo.empty() || p.tempo.front().tick != 0) p.tempo.insert(p.tempo.begin(), TempoChange{});
  out.tempo = std::move(p.tempo);
  int64_t last_channel_event = 0;
  for (int64_t end : p.channel_end) {
    if (end < 0) continue;
    out.track_beats.push_back(static_cast<double>(end) / out.division);
    last_channel_event = std::max(last_channel_event, end);
  }

  // The piece lasts to its last channel event; an end-of-track event long
  // after it changes nothing that is heard.
  const TempoMap map(out.division, out.tempo);
  if (map.seconds_at_tick(static_cast<uint64_t>(last_channel_event)) > MAX_MIDI_SECONDS)
    return refuse("MIDI piece too long");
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
