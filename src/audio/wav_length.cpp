#include "audio/wav_length.h"

#include <cctype>
#include <cstring>

#include "base/byte_order.h"

namespace orva {

namespace {

bool id_is(const uint8_t* p, const char* id, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(p[i]) != std::tolower(static_cast<unsigned char>(id[i]))) return false;
  return true;
}

}  // namespace

uint32_t wav_length_ms(const uint8_t* h, size_t size) {
  if (size < 36) return 0;
  if (!id_is(h, "RIFF", 4) || !id_is(h + 8, "WAVEfmt ", 8)) return 0;
  const uint32_t fmt_size = read_le32(h + 16);
  if (read_le16(h + 20) != 1) return 0;
  const uint32_t channels = read_le16(h + 22);
  const uint32_t rate = read_le32(h + 24);
  const uint32_t bits = read_le16(h + 34);

  // Chunk headers are 8 bytes; every offset is checked against the bytes
  // read in 64-bit arithmetic, so no size field can point outside them.
  uint64_t at = 20 + uint64_t{fmt_size};
  if (at + 8 > size) return 0;
  if (id_is(h + at, "fact", 4)) {
    at += 8 + uint64_t{read_le32(h + at + 4)};
    if (at + 8 > size) return 0;
  }
  if (!id_is(h + at, "data", 4)) return 0;
  const uint32_t data_size = read_le32(h + at + 4);

  const uint32_t frame_bytes = (bits / 8) * channels;
  if (frame_bytes == 0 || rate == 0) return 0;
  const uint32_t frames = data_size / frame_bytes;
  return frames * 1000u / rate + SOUND_LENGTH_EXTRA_MS;
}

}  // namespace orva
