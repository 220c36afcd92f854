#include "files/bounded_read.h"

#include <sys/stat.h>

#include <cstddef>
#include <new>
#include <optional>

#include "files/file_lookup.h"
#include "files/file_stream.h"
#include "files/regular_file.h"

namespace orva {
namespace {

constexpr size_t CHUNK_BYTES = 64 * 1024;

// The bytes left from the stream's position for a regular file; -1 when the
// size is not known beforehand (a pipe or a device).
int64_t regular_bytes_left(std::FILE* f) {
  struct stat st {};
  if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const long at = std::ftell(f);
  return st.st_size - (at > 0 ? at : 0);
}

std::string size_text(size_t bytes) {
  if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

BoundedRead read_bounded(std::FILE* f, size_t max_bytes) {
  BoundedRead out;
  if (!f) return out;
  const int64_t expected = regular_bytes_left(f);
  if (expected > 0 && static_cast<uint64_t>(expected) > max_bytes) {
    out.status = ReadStatus::TooLarge;
    return out;
  }
  try {
    // A file of known size takes one allocation, one byte larger so that
    // growth since the fstat shows; other files grow by doubling.
    const size_t limit = max_bytes + 1;
    const size_t first = expected >= 0 ? static_cast<size_t>(expected) + 1 : CHUNK_BYTES;
    out.bytes.resize(first < limit ? first : limit);
    size_t used = 0;
    for (;;) {
      used += std::fread(out.bytes.data() + used, 1, out.bytes.size() - used, f);
      if (used > max_bytes) {
        out.bytes = {};
        out.status = ReadStatus::TooLarge;
        return out;
      }
      if (used < out.bytes.size()) break;  // fread stops short only at the end or on an error
      const size_t grown = out.bytes.size() * 2;
      out.bytes.resize(grown < limit ? grown : limit);
    }
    out.bytes.resize(used);
  } catch (const std::bad_alloc&) {
    out.bytes = {};
    out.status = ReadStatus::NoMemory;
    return out;
  }
  if (std::ferror(f)) {
    out.bytes = {};
    out.status = ReadStatus::ReadFailed;
    return out;
  }
  out.status = ReadStatus::Ok;
  return out;
}

BoundedRead read_bounded(const std::string& path, size_t max_bytes) {
  const FileStream f = open_stream_without_waiting(path);
  return read_bounded(f.get(), max_bytes);
}

BoundedRead read_game_file(FileSystem& fs, std::string_view name, uint8_t flags, size_t max_bytes, std::string* path) {
  const std::optional<std::string> found = resolve_for_read(fs, name, flags);
  if (!found) return BoundedRead{};
  if (path) *path = *found;
  return read_bounded(*found, max_bytes);
}

std::string read_failure_text(ReadStatus status, std::string_view file, size_t max_bytes) {
  const std::string name(file);
  switch (status) {
    case ReadStatus::Ok: return {};
    case ReadStatus::CannotOpen: return "cannot open " + name;
    case ReadStatus::TooLarge: return name + " is larger than " + size_text(max_bytes);
    case ReadStatus::NoMemory: return "no memory to read " + name;
    case ReadStatus::ReadFailed: return "cannot read " + name;
  }
  return {};
}

}  // namespace orva
