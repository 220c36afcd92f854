/*
 * Finds the user's pictures folder, picks an unused dated file name in it and writes RGB pixels
 * there as a PNG. The folder comes from the desktop's user-dirs file, with a fallback under the
 * home folder. Choosing a name creates nothing; folders and file are made only when the image is
 * written, and failure there is reported as false.
 */
#include "platform/window/screenshot_file.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>

namespace orva {

namespace {

// The value of KEY="..." in user-dirs.dirs, with $HOME expanded.
std::string user_dir(const std::string& file, const std::string& key, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // The key must start the line, which also skips commented-out entries; the first match
    // decides.
    if (line.rfind(key + "=", 0) != 0) continue;
    std::string v = line.substr(key.size() + 1);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // With a home of /home/u, "$HOME/Bilder" becomes /home/u/Bilder.
    if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
    // A relative path would depend on the working directory, so it counts as unset.
    if (v.empty() || v[0] != '/') return {};
    return v;
  }
  return {};
}

bool make_folders(const std::string& path) {
  // Starting at 1 skips the root slash: "/a/b" makes "/a", then "/a/b". A part that already exists
  // is no error.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string pictures_folder(const char* (*env)(const char*)) {
  const char* home_env = env("HOME");
  const std::string home = home_env && *home_env ? home_env : "/tmp";
  const char* config = env("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
  const std::string config_dir = config && *config == '/' ? config : home + "/.config";
  std::string dir = user_dir(config_dir + "/user-dirs.dirs", "XDG_PICTURES_DIR", home);
  // A pictures folder set to the home folder itself means "none".
  if (dir.empty() || dir == home || dir == home + "/") dir = home + "/Pictures";
  return dir;
}

std::string screenshot_path(const std::string& folder, const std::string& name) {
  std::string clean;
  // A slash would split the name into folders and a null byte would cut it short, so "a/b" becomes
  // "a_b".
  for (const char c : name) clean += (c == '/' || c == '\0') ? '_' : c;
  if (clean.empty() || clean == "." || clean == "..") clean = "orva";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  base += clean + " " + stamp;
  std::string path = base + ".png";
  // Stamps have one-second resolution, so a second shot within the same second gets " (2)".
  for (int n = 2; exists(path) && n < 1000; ++n) path = base + " (" + std::to_string(n) + ").png";
  return path;
}

bool write_png_rgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  // Three bytes a pixel without row padding: 2 x 2 needs at least 12. Widening before multiplying
  // keeps the product out of int range limits.
  if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * size_t(height) * 3) return false;
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !make_folders(path.substr(0, slash))) return false;
  // The smart pointer closes the file on every return below.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // The cast only satisfies libpng's row type; writing does not modify the rows.
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(rgb.data() + size_t(y) * size_t(width) * 3);
  }
  // libpng reports errors by longjmp; nothing here needs unwinding.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing happens in the deleter, where its result is lost, so flushing first lets a late write
  // error, such as a full disk, turn into false.
  return std::fflush(file.get()) == 0;
}

}  // namespace orva
