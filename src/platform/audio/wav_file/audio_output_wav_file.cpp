/*
 * Converts float samples to 16-bit PCM and streams them to disk behind a 44-byte header. open()
 * writes that header with both size fields zero, write() appends samples and counts their bytes in
 * data_bytes_, and finish() seeks back to put the sizes in. After a failure failed_ makes write()
 * and the header rewrite do nothing, but finish() still closes the file.
 */
#include "platform/audio/wav_file/audio_output_wav_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace orva {

namespace {

constexpr uint32_t HEADER_BYTES = 44;
// The RIFF size field holds the data bytes plus 36, so this limit keeps both 32-bit sizes from
// wrapping.
constexpr uint32_t MAX_DATA_BYTES = 0xFFFFFFFFu - HEADER_BYTES;

void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

bool WavFileWriter::open(const std::string& path, uint32_t rate, uint16_t channels) {
  // Completes any file still open before its handle and byte count are replaced.
  finish();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  path_ = path;
  failed_ = false;
  uint8_t h[HEADER_BYTES] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  put32(h + 16, 16);
  put16(h + 20, 1);  // PCM
  put16(h + 22, channels);
  put32(h + 24, rate);
  put32(h + 28, rate * channels * 2u);
  put16(h + 32, static_cast<uint16_t>(channels * 2u));
  put16(h + 34, 16);
  h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
  data_bytes_ = 0;
  if (std::fwrite(h, 1, HEADER_BYTES, file_) != HEADER_BYTES) {
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

void WavFileWriter::write(const float* samples, size_t count) {
  if (!file_ || failed_) return;
  // Halving the room left gives whole samples, so the data never ends in the middle of one.
  count = std::min<size_t>(count, (MAX_DATA_BYTES - data_bytes_) / 2);
  uint8_t buf[4096];
  size_t done = 0;
  while (done < count) {
    const size_t n = std::min<size_t>(count - done, sizeof buf / 2);
    for (size_t i = 0; i < n; ++i) {
      // The scale of 32768 keeps every 16-bit sample exact through a round
      // trip to float and back.
      const long v = std::lrint(std::clamp(samples[done + i], -1.0f, 1.0f) * 32768.0f);
      // 1.0 scales to 32768, one more than int16_t holds, and becomes 32767; -1.0 gives -32768
      // exactly.
      put16(buf + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768L, 32767L))));
    }
    if (std::fwrite(buf, 2, n, file_) != n) {
      fail("write");
      return;
    }
    data_bytes_ += static_cast<uint32_t>(2 * n);
    done += n;
  }
}

void WavFileWriter::finish() {
  if (!file_) return;
  if (!failed_) {
    // The sizes go into the header only once every sample is in the file.
    uint8_t b[4];
    put32(b, data_bytes_ + HEADER_BYTES - 8);
    // Flushing first reports a failure of buffered samples as a write error, before the header is
    // touched.
    if (std::fflush(file_) != 0) {
      fail("write");
    } else if (std::fseek(file_, 4, SEEK_SET) != 0 || std::fwrite(b, 1, 4, file_) != 4) {
      fail("write the header of");
    } else {
      put32(b, data_bytes_);
      if (std::fseek(file_, 40, SEEK_SET) != 0 || std::fwrite(b, 1, 4, file_) != 4 || std::fflush(file_) != 0)
        fail("write the header of");
    }
  }
  if (std::fclose(file_) != 0) fail("close");
  file_ = nullptr;
}

void WavFileWriter::fail(const char* what) {
  // Taken first, since later library calls may change errno.
  const int error = errno;
  if (failed_) return;
  failed_ = true;
  std::fprintf(stderr, "orva: cannot %s the audio output %s: %s\n", what, path_.c_str(), std::strerror(error));
}

}  // namespace orva
