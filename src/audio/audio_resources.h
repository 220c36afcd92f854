// Finding and reading the sound and music files through the file layer,
// which matches names without regard to letter case and keeps them inside
// their base folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orva {

struct Runtime;

// Path flags of a sound resource: the name with ".wav" appended.
inline constexpr uint8_t SOUND_PATH_FLAGS = 5;

// The resource folder's file for `relative`, taken as it stands (folder and
// extension included), or nothing.
std::optional<std::string> audio_resource_path(Runtime& rt, std::string_view relative);

// The sound resource `name` (".wav" appended), the data folder's copy first.
std::optional<std::string> sound_readable_path(Runtime& rt, std::string_view name);

// The whole file, or nothing when it cannot be read or is larger than
// `max_bytes`; `error` says which.
std::optional<std::vector<uint8_t>> read_audio_file(const std::string& path, size_t max_bytes, std::string* error);

// Up to `max_bytes` from the start of the file.
std::optional<std::vector<uint8_t>> read_audio_file_head(const std::string& path, size_t max_bytes);

}  // namespace orva
