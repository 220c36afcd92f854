/*
 * Finds a picture for a game, decodes it to RGBA and shrinks it to a thumbnail. game_thumbnail
 * drives the work: game_picture_file picks the file, cache_key names its cached copy, and only
 * when read_cached finds nothing usable is the picture read and passed to decode_picture, which
 * chooses a decoder by the leading bytes. Each decoder ends in shrink, so a result fits max_side
 * whatever its source. Problems with a picture give an empty result rather than an error, and a
 * cache file that fails its checks is made again.
 */
#include "launcher/game_picture.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "files/atomic_write.h"
#include "files/bounded_read.h"
#include "graphics/bitmap.h"
#include "graphics/bmp_decode.h"
#include "graphics/jpeg_decode.h"
#include "library/content_hash.h"
#include "platform/window/screenshot_file.h"

namespace orva {

namespace {

// A picture larger than this on either side is not made into a thumbnail.
constexpr uint32_t MAX_PICTURE_SIDE = 4096;
// A cache file is this text, the width and height, a line break and then the raw RGBA bytes:
// "orva-thumbnail 64 48" is followed by 64 * 48 * 4 = 12288 bytes.
constexpr std::string_view CACHE_MAGIC = "orva-thumbnail ";

std::string hex(uint64_t n) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(n));
  return text;
}

std::string lower(std::string text) {
  for (char& c : text) c = c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
  return text;
}

bool ends_with(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Box-filters `width` x `height` RGBA pixels down to fit max_side.
Thumbnail shrink(int width, int height, const std::vector<uint8_t>& rgba, int max_side) {
  const int side = std::max(width, height);
  // Small pictures are returned as they are, never enlarged.
  if (side <= max_side) return {width, height, rgba};
  Thumbnail out;
  // Both sides scale by max_side / side: 400 x 300 with max_side 128 becomes 128 x 96. The lower
  // bound of 1 keeps a very thin picture from losing a side altogether.
  out.width = std::max(1, width * max_side / side);
  out.height = std::max(1, height * max_side / side);
  out.rgba.resize(size_t(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y) {
    // Each output row averages the source rows from y0 up to but not including y1: going from 300
    // rows to 96, row 1 covers 3, 4 and 5. At least one row and one column are always taken, so n
    // below cannot be zero.
    const int y0 = y * height / out.height, y1 = std::max(y0 + 1, (y + 1) * height / out.height);
    for (int x = 0; x < out.width; ++x) {
      const int x0 = x * width / out.width, x1 = std::max(x0 + 1, (x + 1) * width / out.width);
      uint64_t sum[4] = {};
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          for (int c = 0; c < 4; ++c) sum[c] += rgba[(size_t(sy) * width + sx) * 4 + c];
        }
      }
      const uint64_t n = uint64_t(y1 - y0) * (x1 - x0);
      for (int c = 0; c < 4; ++c) out.rgba[(size_t(y) * out.width + x) * 4 + c] = uint8_t(sum[c] / n);
    }
  }
  return out;
}

std::optional<Thumbnail> decode_png(std::span<const uint8_t> bytes, int max_side) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  // Only the header has been read so far, so an oversized picture is refused before its pixels get
  // memory; what passes needs at most 4096 * 4096 * 4 bytes.
  if (image.width == 0 || image.height == 0 || image.width > MAX_PICTURE_SIDE || image.height > MAX_PICTURE_SIDE) {
    png_image_free(&image);
    return std::nullopt;
  }
  // The format has to be set first, since PNG_IMAGE_SIZE works out the buffer from it and
  // png_image_finish_read converts to it.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return shrink(int(image.width), int(image.height), rgba, max_side);
}

// The side of the PNG picture in `bytes` (the larger of width and height),
// read from its header; 0 when it is not one.
uint32_t png_side(std::span<const uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // Reads no pixels, so decode_icns can compare every PNG entry and decode only the one it keeps.
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return 0;
  const uint32_t side = std::max(image.width, image.height);
  png_image_free(&image);
  return side;
}

// Of the PNG entries of an .icns file, the smallest that fills the thumbnail,
// else the largest. The entries are each a 4-byte type, a 4-byte big-endian
// length counting those 8 bytes, and the data.
std::optional<Thumbnail> decode_icns(std::span<const uint8_t> bytes, int max_side) {
  // The file's own length field may be smaller than the data but not larger; with end inside
  // bytes, the entry reads below stay inside too.
  if (bytes.size() < 8 || be32(bytes.data() + 4) > bytes.size()) return std::nullopt;
  const size_t end = be32(bytes.data() + 4);
  std::span<const uint8_t> best;
  uint32_t best_side = 0;
  const uint32_t wanted = uint32_t(max_side);
  for (size_t at = 8; at + 8 <= end;) {
    const uint32_t length = be32(bytes.data() + at + 4);
    // A length under 8 would not even cover the entry's own header, and 0 would keep the loop in
    // place for ever. Entries found before a damaged one are still used.
    if (length < 8 || length > end - at) break;
    const std::span<const uint8_t> data = bytes.subspan(at + 8, length - 8);
    if (data.size() > 8 && std::memcmp(data.data(), "\x89PNG", 4) == 0) {
      const uint32_t side = png_side(data);
      // While the best is too small any larger one replaces it; after that only a smaller one that
      // still fills the thumbnail does. With 128 wanted, sides of 32, 512, 256 and 64 make the
      // best 32, then 512, then 256, which stays.
      const bool better = best_side < wanted ? side > best_side : side >= wanted && side < best_side;
      if (side > 0 && better) {
        best = data;
        best_side = side;
      }
    }
    at += length;
  }
  if (best.empty()) return std::nullopt;
  return decode_png(best, max_side);
}

std::optional<Thumbnail> decode_bmp(std::span<const uint8_t> bytes, int max_side) {
  const auto layout = bmp_parse(bytes);
  if (!layout || layout->width == 0 || layout->height == 0) return std::nullopt;
  std::vector<uint8_t> pixels(size_t(layout->width) * layout->height * 4);
  if (!bmp_decode(*layout, KeyPoints{}, pixels.data(), nullptr)) return std::nullopt;
  // The channels are rearranged to RGBA within the same buffer, so each must be read before its
  // byte is overwritten; keep the order of these lines. Alpha is forced to opaque.
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = pixels[i + PIXEL_RED];
    pixels[i + 1] = pixels[i + PIXEL_GREEN];
    pixels[i + 2] = pixels[i + PIXEL_BLUE];
    pixels[i + 3] = 0xFF;
  }
  return shrink(layout->width, layout->height, pixels, max_side);
}

std::optional<Thumbnail> decode_jpeg(std::span<const uint8_t> bytes, int max_side) {
  // The decoder delivers into a bitmap table, so a temporary one is made for it. The bitmap
  // belongs to that table, and its pixels are copied out before the table goes at return.
  auto table = std::make_unique<BitmapTable>();
  const uint32_t handle = jpeg_decode_to_bitmap(*table, bytes);
  const Bitmap* bitmap = handle ? bitmap_at(*table, handle) : nullptr;
  if (!bitmap || bitmap->physical_width == 0 || bitmap->physical_height == 0) return std::nullopt;
  const int width = bitmap->physical_width, height = bitmap->physical_height;
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    // Rows lie line_length bytes apart, which need not equal width * 4.
    const uint8_t* row = bitmap->pixels.get() + size_t(y) * bitmap->line_length;
    for (int x = 0; x < width; ++x) {
      uint8_t* out = &rgba[(size_t(y) * width + x) * 4];
      out[0] = row[x * 4 + PIXEL_RED];
      out[1] = row[x * 4 + PIXEL_GREEN];
      out[2] = row[x * 4 + PIXEL_BLUE];
      out[3] = 0xFF;
    }
  }
  return shrink(width, height, rgba, max_side);
}

// The cache's name for the thumbnail of `picture` as it is now.
std::string cache_key(const std::string& game_path, const std::string& picture, int max_side) {
  struct stat st {};
  // Without the file's size and time no key can be made; the empty result makes game_thumbnail
  // work without the cache.
  if (::stat(picture.c_str(), &st) != 0) return "";
  // Size, modification time and max_side are part of the hash, so a changed picture or another
  // thumbnail size gets a new name and the old file is simply no longer looked up.
  return hex(content_hash(game_path + '\n' + picture + '\n' + std::to_string(st.st_size) + '\n' +
                          std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec) + '\n' +
                          std::to_string(max_side)));
}

std::optional<Thumbnail> read_cached(const std::string& path, int max_side) {
  // Allows the largest possible thumbnail plus 64 bytes for the first line: 65600 bytes for a
  // max_side of 128.
  const BoundedRead file = read_bounded(path, size_t(max_side) * max_side * 4 + 64);
  if (!file.ok()) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
  const size_t line_end = text.find('\n');
  if (!text.starts_with(CACHE_MAGIC) || line_end == std::string_view::npos) return std::nullopt;
  Thumbnail t;
  // Both sides must lie in 1..max_side and the bytes after the line must be exactly width * height
  // * 4, so a file cut short is turned down and rgba always matches the stated size.
  if (std::sscanf(std::string(text.substr(CACHE_MAGIC.size(), line_end)).c_str(), "%d %d", &t.width, &t.height) != 2 ||
      t.width < 1 || t.height < 1 || t.width > max_side || t.height > max_side ||
      text.size() - line_end - 1 != size_t(t.width) * t.height * 4) {
    return std::nullopt;
  }
  t.rgba.assign(file.bytes.begin() + std::ptrdiff_t(line_end) + 1, file.bytes.end());
  return t;
}

}  // namespace

std::string game_picture_file(const std::string& game_path) {
  std::error_code ec;
  // Only a path ending in .app, in either case, is treated as a bundle; elsewhere .icns files are
  // passed over.
  const bool bundle = ends_with(lower(game_path), ".app");
  const std::string resources = bundle ? game_path + "/Contents/Resources" : game_path;
  std::vector<std::string> icns, pictures;
  for (std::filesystem::directory_iterator it(resources, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    const std::string folded = lower(name);
    if (bundle && ends_with(folded, ".icns")) icns.push_back(name);
    if (ends_with(folded, ".bmp") || ends_with(folded, ".jpg") || ends_with(folded, ".jpeg")) pictures.push_back(name);
  }
  std::sort(icns.begin(), icns.end());
  // Any .icns wins over the other pictures; among several, the first by name is taken, so the
  // choice does not depend on directory order.
  if (!icns.empty()) return resources + "/" + icns.front();
  // A picture named as the game's own comes first, then the others by name.
  const auto rank = [](const std::string& name) {
    const std::string folded = lower(name);
    // The lowest matching word decides: "splash logo.jpg" gets 1 for "logo", not 3, and a name
    // with none of the words gets 4.
    for (int i = 0; const char* word : {"icon", "logo", "title", "splash"}) {
      if (folded.find(word) != std::string::npos) return i;
      ++i;
    }
    return 4;
  };
  std::stable_sort(pictures.begin(), pictures.end(), [&](const std::string& a, const std::string& b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
  });
  return pictures.empty() ? "" : resources + "/" + pictures.front();
}

std::optional<Thumbnail> decode_picture(std::span<const uint8_t> bytes, int max_side) {
  // Goes by content, so a JPEG named .bmp still decodes. A bare PNG is not accepted, only one
  // inside an .icns.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "icns", 4) == 0) return decode_icns(bytes, max_side);
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return decode_bmp(bytes, max_side);
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return decode_jpeg(bytes, max_side);
  return std::nullopt;
}

std::optional<Thumbnail> game_thumbnail(const std::string& cache_folder, const std::string& game_path, int max_side) {
  const std::string picture = game_picture_file(game_path);
  if (picture.empty()) return std::nullopt;
  const std::string key = cache_key(game_path, picture, max_side);
  // Empty stands for "no cache" and skips both the lookup and the store below.
  const std::string cached = cache_folder.empty() || key.empty() ? "" : cache_folder + "thumbnails/" + key;
  if (!cached.empty()) {
    if (auto thumbnail = read_cached(cached, max_side)) return thumbnail;
  }
  const BoundedRead file = read_bounded(picture, MAX_PICTURE_FILE_BYTES);
  if (!file.ok()) return std::nullopt;
  auto thumbnail = decode_picture(file.bytes, max_side);
  // Only a decoded thumbnail is stored, so a damaged picture is tried again at each call.
  if (thumbnail && !cached.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(cache_folder + "thumbnails", ec);
    std::string bytes =
        std::string(CACHE_MAGIC) + std::to_string(thumbnail->width) + " " + std::to_string(thumbnail->height) + "\n";
    bytes.append(thumbnail->rgba.begin(), thumbnail->rgba.end());
    // A cache that cannot be written only costs the next opening its time.
    (void)write_file_atomically(cached, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  }
  return thumbnail;
}

std::string write_icon_file(const std::string& cache_folder, const std::string& game_path, const Thumbnail& picture) {
  if (cache_folder.empty()) return "";
  std::vector<uint8_t> rgb(size_t(picture.width) * picture.height * 3);
  for (size_t i = 0, n = size_t(picture.width) * picture.height; i < n; ++i) {
    // Copies red, green and blue and leaves out the fourth byte, as the PNG written has no alpha.
    std::memcpy(&rgb[i * 3], &picture.rgba[i * 4], 3);
  }
  // Named by the game's path alone, unlike a thumbnail, so a new picture replaces the file and an
  // entry that points to it stays valid.
  const std::string path = cache_folder + "icons/" + hex(content_hash(game_path)) + ".png";
  return write_png_rgb(path, picture.width, picture.height, rgb) ? path : "";
}

}  // namespace orva
