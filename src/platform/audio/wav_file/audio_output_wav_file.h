// A 16-bit PCM WAV file written as it grows: a header with the sizes left
// open, the samples, and the sizes filled in by finish().
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace orva {

class WavFileWriter {
 public:
  WavFileWriter() = default;
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;
  ~WavFileWriter() { finish(); }

  // Creates (or truncates) the file and writes the header.
  bool open(const std::string& path, uint32_t rate, uint16_t channels);
  // Appends float samples in -1..1, converted to 16 bits. Samples past the
  // size a WAV file can describe are dropped.
  void write(const float* samples, size_t count);
  // Fills in the sizes and closes the file.
  void finish();
  bool is_open() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  uint32_t data_bytes_ = 0;
};

}  // namespace orva
