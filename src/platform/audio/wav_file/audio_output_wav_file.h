// A 16-bit PCM WAV file written as it grows: a header with the sizes left
// open, the samples, and the sizes filled in by finish(). Every write, the
// header's rewrite and the close are checked: the first failure is said
// once on standard error, naming the file, and the file is written no
// further.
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
  // Whether a write, the header's rewrite or the close failed.
  bool failed() const { return failed_; }

 private:
  // Records the failure of `what` (errno at the call) and says so the
  // first time.
  void fail(const char* what);

  std::FILE* file_ = nullptr;
  std::string path_;
  uint32_t data_bytes_ = 0;
  bool failed_ = false;
};

}  // namespace orva
