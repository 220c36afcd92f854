// A game's picture for the launcher: the .icns of its bundle, else a BMP or
// JPEG picture at the top of its resource folder (one named like an icon,
// logo or title first), made into a small thumbnail and cached under
// ${XDG_CACHE_HOME:-$HOME/.cache}/orva/thumbnails/. Every file read is the
// game's, so untrusted: sizes are checked before anything is allocated.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orva {

struct Thumbnail {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // 4 bytes a pixel, rows top first
};

// The file the game's picture comes from; "" when it has none.
std::string game_picture_file(const std::string& game_path);

// The picture in `bytes` (an .icns with PNG entries, a BMP or a JPEG),
// shrunk to fit `max_side` x `max_side`; nothing when it is none of these or
// is damaged.
std::optional<Thumbnail> decode_picture(std::span<const uint8_t> bytes, int max_side);

// The game's thumbnail: from the cache when the picture has not changed
// since it was made, else made and stored there (`cache_folder` ends with
// "/"; empty: nothing is stored). Nothing when the game has no picture.
std::optional<Thumbnail> game_thumbnail(const std::string& cache_folder, const std::string& game_path, int max_side);

// The thumbnail as a PNG file in the cache's icons/ folder, for a desktop
// entry's icon; "" when it cannot be written.
std::string write_icon_file(const std::string& cache_folder, const std::string& game_path, const Thumbnail& picture);

}  // namespace orva
