#include "graphics/picture_load.h"

#include <optional>
#include <string>
#include <vector>

#include "files/file_lookup.h"
#include "files/path_limits.h"
#include "graphics/bmp_encode.h"
#include "graphics/jpeg_decode.h"
#include "shell/runtime.h"

namespace orva {
namespace {

inline constexpr std::string_view BMP_RETRY_EXTENSION = ".BMP";

uint32_t bmp_to_bitmap(BitmapTable& table, std::span<const uint8_t> file, KeyPoints keys) {
  const std::optional<BmpLayout> layout = bmp_parse(file);
  if (!layout) return 0;
  const uint32_t handle = bitmap_create(table, layout->width, layout->height);
  if (handle == BITMAP_TABLE_FULL) return 0;
  Bitmap* bitmap = bitmap_at(table, handle);
  bool ok = bitmap && bitmap->pixels;
  if (ok && bmp_key_mask_wanted(*layout, keys)) {
    bitmap->key_mask = allocate_zeroed(size_t{layout->width} * layout->height);
    ok = bitmap->key_mask != nullptr;
  }
  if (ok) ok = bmp_decode(*layout, keys, bitmap->pixels.get(), bitmap->key_mask.get());
  if (!ok) {
    bitmap_free(table, handle);
    return 0;
  }
  return handle;
}

}  // namespace

uint32_t bitmap_load_bmp(Runtime& rt, std::string_view name, KeyPoints keys, uint8_t flags) {
  std::optional<std::vector<uint8_t>> file = read_resource_file(rt.files, name, flags);
  if (!file && flags == 0 && name.size() + BMP_RETRY_EXTENSION.size() <= MAX_NAME_LENGTH) {
    std::string with_extension(name);
    with_extension += BMP_RETRY_EXTENSION;
    file = read_resource_file(rt.files, with_extension, 0);
  }
  if (!file) return 0;
  return bmp_to_bitmap(rt.graphics.bitmaps, *file, keys);
}

uint32_t bitmap_load_jpeg(Runtime& rt, std::string_view name, uint8_t flags) {
  const std::optional<std::vector<uint8_t>> file =
      read_resource_file(rt.files, name, static_cast<uint8_t>(flags | PATH_JPEG));
  if (!file) return 0;
  return jpeg_decode_to_bitmap(rt.graphics.bitmaps, *file);
}

uint32_t picture_load(Runtime& rt, std::string_view name, uint8_t flags) {
  const uint32_t handle = bitmap_load_bmp(rt, name, KeyPoints{}, flags);
  return handle != 0 ? handle : bitmap_load_jpeg(rt, name, flags);
}

bool bitmap_save_bmp(Runtime& rt, uint32_t handle, std::string_view name, uint8_t flags) {
  const Bitmap* bitmap = bitmap_at(rt.graphics.bitmaps, handle);
  if (!bitmap) return false;
  const std::vector<uint8_t> file = bmp_encode(*bitmap);
  if (file.empty()) return false;
  return save_data_file(rt.files, name, flags, file);
}

}  // namespace orva
