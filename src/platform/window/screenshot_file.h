// Screenshots: where they go (the user's pictures folder of the XDG user
// directories, unless a folder is given) and the PNG file itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orva {

// XDG_PICTURES_DIR from ${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs,
// else $HOME/Pictures. `env` looks up an environment variable (nullptr when
// it is not set).
std::string pictures_folder(const char* (*env)(const char*));

// A new file name in `folder`: "NAME YYYY-MM-DD HH.MM.SS.png", with a
// counter added when that name is taken. Characters that cannot appear in a
// file name are replaced.
std::string screenshot_path(const std::string& folder, const std::string& name);

// Writes 8-bit RGB pixels (rows top first, 3 bytes a pixel, no gaps) as a
// PNG file. Creates the folder if needed. Returns false on any failure.
bool write_png_rgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace orva
