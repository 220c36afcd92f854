/*
 * Resolves sound and music names to paths through the runtime's file layer, and reads a file
 * either whole under a size limit or just its start, with an empty optional for failure.
 */
#include "audio/audio_resources.h"

#include <cstdio>
#include <utility>

#include "files/bounded_read.h"
#include "files/file_lookup.h"
#include "files/regular_file.h"
#include "runtime/runtime.h"

namespace orva {

std::optional<std::string> audio_resource_path(Runtime& rt, std::string_view relative) {
  return find_in(rt.files, relative, 0, Base::Resource);
}

std::optional<std::string> sound_readable_path(Runtime& rt, std::string_view name) {
  return resolve_for_read(rt.files, name, SOUND_PATH_FLAGS);
}

std::optional<std::vector<uint8_t>> read_audio_file(const std::string& path, size_t max_bytes, std::string* error) {
  BoundedRead file = read_bounded(path, max_bytes);
  if (!file.ok()) {
    if (error) *error = read_failure_text(file.status, path, max_bytes);
    return std::nullopt;
  }
  // A member is not moved implicitly on return; without the move the whole file would be copied.
  return std::move(file.bytes);
}

std::optional<std::vector<uint8_t>> read_audio_file_head(const std::string& path, size_t max_bytes) {
  const FileStream f = open_stream_without_waiting(path);
  if (!f) return std::nullopt;
  std::vector<uint8_t> bytes(max_bytes);
  // Shrinks to what was read: a 100-byte file with a limit of 512 gives 100 bytes, and an empty
  // one an empty vector, not nullopt.
  bytes.resize(std::fread(bytes.data(), 1, max_bytes, f.get()));
  return bytes;
}

}  // namespace orva
