#include "audio/audio_resources.h"

#include <cstdio>
#include <memory>

#include "files/file_lookup.h"
#include "shell/runtime.h"

namespace orva {

std::optional<std::string> audio_resource_path(Runtime& rt, std::string_view relative) {
  return find_in(rt.files, relative, 0, Base::Resource);
}

std::optional<std::string> sound_readable_path(Runtime& rt, std::string_view name) {
  return resolve_for_read(rt.files, name, SOUND_PATH_FLAGS);
}

std::optional<std::vector<uint8_t>> read_audio_file(const std::string& path, size_t max_bytes,
                                                    std::string* error) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) {
    if (error) *error = "cannot open " + path;
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
    if (bytes.size() + n > max_bytes) {
      if (error) *error = path + " is too large";
      return std::nullopt;
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
  if (std::ferror(f.get())) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::vector<uint8_t>> read_audio_file_head(const std::string& path, size_t max_bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) return std::nullopt;
  std::vector<uint8_t> bytes(max_bytes);
  bytes.resize(std::fread(bytes.data(), 1, max_bytes, f.get()));
  return bytes;
}

}  // namespace orva
