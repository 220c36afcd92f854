// Reading a whole file into memory with a limit on its size, for every
// loader of the game's files (program image, fonts, pictures, sounds, music,
// settings). The size is checked before anything is read or allocated, so a
// huge (or sparse) file costs one fstat; a file that grows while it is read
// is refused at the limit; a refused allocation fails the read instead of
// ending the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace orva {

struct FileSystem;

// The largest file each loader reads. docs/writing-games.md lists them for
// game authors.
inline constexpr size_t MAX_IMAGE_FILE_BYTES = size_t{256} << 20;    // "main.zb"
inline constexpr size_t MAX_FONT_FILE_BYTES = size_t{16} << 20;      // "fonts"
inline constexpr size_t MAX_PICTURE_FILE_BYTES = size_t{64} << 20;   // one BMP or JPEG file
inline constexpr size_t MAX_SETTINGS_FILE_BYTES = size_t{64} << 20;  // the settings file

enum class ReadStatus : uint8_t {
  Ok,
  CannotOpen,
  TooLarge,    // larger than the limit (before or while reading)
  NoMemory,    // the buffer could not be allocated
  ReadFailed,  // an I/O error
};

struct BoundedRead {
  ReadStatus status = ReadStatus::CannotOpen;
  std::vector<uint8_t> bytes;  // the whole file when status is Ok

  bool ok() const { return status == ReadStatus::Ok; }
};

// The rest of the open stream `f` (from its current position; regular files
// are sized first), at most `max_bytes`.
BoundedRead read_bounded(std::FILE* f, size_t max_bytes);

// The whole file at `path`, at most `max_bytes`; a FIFO or a socket cannot be
// opened (it would wait for another process).
BoundedRead read_bounded(const std::string& path, size_t max_bytes);

// The game's file `name` with path flags `flags`, found as resolve_for_read
// finds it (the data folder's copy first), at most `max_bytes`. `path`, when
// given, receives the host path of the file found.
BoundedRead read_game_file(FileSystem& fs, std::string_view name, uint8_t flags, size_t max_bytes,
                           std::string* path = nullptr);

// One line for the log that names the file and says why it was not read,
// e.g. "IMAGES/sky.bmp is larger than 64 MiB"; empty for Ok.
std::string read_failure_text(ReadStatus status, std::string_view file, size_t max_bytes);

}  // namespace orva
