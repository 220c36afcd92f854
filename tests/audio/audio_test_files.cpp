/*
 * Builds WAV and MIDI files byte by byte in memory, so a test can damage chosen bytes before
 * decoding them or saving them to a folder. Integer writers append to a growing buffer,
 * little-endian for WAV and big-endian for MIDI; the file builders compute chunk lengths from the
 * finished contents. Log lines go to one static list shared by successive captures.
 */
#include "audio_test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "audio/audio_log.h"

namespace orva::test {

void put_le(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put_be(Bytes& b, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Reads exactly four characters, so `id` must have at least that many.
void put_id(Bytes& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

Bytes make_wav(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data, const Bytes& between,
               uint16_t format_tag) {
  Bytes b;
  put_id(b, "RIFF");
  // Everything after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data header.
  // With 200 data bytes and nothing between, that is 236 in a 244-byte file.
  put_le(b, static_cast<uint32_t>(4 + 24 + between.size() + 8 + data.size()), 4);
  put_id(b, "WAVE");
  put_id(b, "fmt ");
  put_le(b, 16, 4);
  put_le(b, format_tag, 2);
  put_le(b, channels, 2);
  put_le(b, rate, 4);
  put_le(b, rate * channels * bits / 8, 4);
  put_le(b, channels * bits / 8, 2);
  put_le(b, bits, 2);
  b.insert(b.end(), between.begin(), between.end());
  put_id(b, "data");
  put_le(b, static_cast<uint32_t>(data.size()), 4);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes pcm16(const std::vector<int16_t>& samples) {
  Bytes b;
  for (int16_t s : samples) put_le(b, static_cast<uint16_t>(s), 2);
  return b;
}

// Groups of 7 bits are collected lowest first, then written in reverse; all but the last written
// carry the top bit. 480 becomes 0x83 0x60. Five groups hold any 32-bit value.
void MidiTrack::delta(uint32_t v) {
  uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while (v >>= 7) buf[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
  while (n--) bytes.push_back(buf[n]);
}
// `ch` is merged into the status byte, so it must be 0 to 15.
void MidiTrack::note(uint32_t d, uint8_t ch, uint8_t key, uint8_t vel) {
  delta(d);
  bytes.insert(bytes.end(), {static_cast<uint8_t>(0x90 | ch), key, vel});
}
void MidiTrack::off(uint32_t d, uint8_t ch, uint8_t key) {
  delta(d);
  bytes.insert(bytes.end(), {static_cast<uint8_t>(0x80 | ch), key, 0x40});
}
// Only the low 24 bits of `us` are stored: 500000 becomes 07 A1 20.
void MidiTrack::tempo(uint32_t d, uint32_t us) {
  delta(d);
  bytes.insert(bytes.end(), {0xFF, 0x51, 0x03, static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8),
                             static_cast<uint8_t>(us)});
}
void MidiTrack::end(uint32_t d) {
  delta(d);
  bytes.insert(bytes.end(), {0xFF, 0x2F, 0x00});
}

Bytes make_midi(uint16_t format, uint16_t division, const std::vector<MidiTrack>& tracks) {
  Bytes b;
  put_id(b, "MThd");
  put_be(b, 6, 4);
  put_be(b, format, 2);
  put_be(b, static_cast<uint32_t>(tracks.size()), 2);
  put_be(b, division, 2);
  for (const MidiTrack& t : tracks) {
    put_id(b, "MTrk");
    put_be(b, static_cast<uint32_t>(t.bytes.size()), 4);
    b.insert(b.end(), t.bytes.begin(), t.bytes.end());
  }
  return b;
}

TempFolder::TempFolder() {
  // mkdtemp replaces the six X characters in place, so the pattern must be a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "orva-audio-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  path_ = made ? std::string(made) + "/" : std::string();
}

TempFolder::~TempFolder() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::write(const std::string& relative, const Bytes& bytes) const {
  const std::filesystem::path p = path_ + relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {
void collect(std::string_view line) { LogCapture::lines().emplace_back(line); }
}  // namespace

// Clearing here, not in the destructor, leaves the lines readable after a capture ends, until the
// next begins.
LogCapture::LogCapture() {
  lines().clear();
  set_audio_log_sink(collect);
}
LogCapture::~LogCapture() { set_audio_log_sink(nullptr); }

std::vector<std::string>& LogCapture::lines() {
  static std::vector<std::string> l;
  return l;
}

}  // namespace orva::test
