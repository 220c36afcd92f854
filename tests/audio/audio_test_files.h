// Generated sound and music files for the audio tests, a temporary game
// folder to put them in, and a capture of the audio log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orva::test {

using Bytes = std::vector<uint8_t>;

void put_le(Bytes& b, uint32_t v, int n);
void put_be(Bytes& b, uint32_t v, int n);
void put_id(Bytes& b, const char* id);

// A canonical PCM WAV file: "RIFF", "WAVE", "fmt " (16 bytes), `between`
// (whole chunks placed between "fmt " and "data", may be empty), "data".
Bytes make_wav(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data, const Bytes& between = {},
               uint16_t format_tag = 1);
// 16-bit samples as little-endian bytes.
Bytes pcm16(const std::vector<int16_t>& samples);

// A Standard MIDI File track builder: events appended with their delta.
struct MidiTrack {
  Bytes bytes;
  void delta(uint32_t ticks);                                                       // variable-length quantity
  void note(uint32_t delta_ticks, uint8_t channel, uint8_t key, uint8_t velocity);  // note on
  void off(uint32_t delta_ticks, uint8_t channel, uint8_t key);                     // note off
  void tempo(uint32_t delta_ticks, uint32_t us_per_beat);
  void end(uint32_t delta_ticks = 0);  // end of track
};
Bytes make_midi(uint16_t format, uint16_t division, const std::vector<MidiTrack>& tracks);

// A folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }  // ends with "/"
  // Writes `bytes` to path() + relative, creating folders on the way.
  std::string write(const std::string& relative, const Bytes& bytes) const;

 private:
  std::string path_;
};

// Reads a whole file (empty when missing).
Bytes read_bytes(const std::string& path);

// Collects the audio log's lines while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  static std::vector<std::string>& lines();
};

}  // namespace orva::test
