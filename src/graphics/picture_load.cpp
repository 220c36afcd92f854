#include "graphics/picture_load.h"

#include <cstdio>
#include <new>
#include <string>

#include "files/bounded_read.h"
#include "files/file_lookup.h"
#include "files/path_limits.h"
#include "graphics/bmp_encode.h"
#include "graphics/graphics_state.h"
#include "graphics/jpeg_decode.h"
#include "platform/process/log_text.h"
#include "runtime/runtime.h"

namespace orva {
namespace {

inline constexpr std::string_view BMP_RETRY_EXTENSION = ".BMP";

// The picture file `name`, at most MAX_PICTURE_FILE_BYTES. A file that is
// there but cannot be read whole is named in the log; one that is missing is
// not (the picture load service tries BMP names before JPEG names).
BoundedRead read_picture_file(Runtime& rt, std::string_view name, uint8_t flags) {
  std::string path;
  BoundedRead file = read_game_file(rt.files, name, flags, MAX_PICTURE_FILE_BYTES, &path);
  if (!file.ok() && !path.empty())
    write_log_line(stderr, "orva: picture: ", read_failure_text(file.status, path, MAX_PICTURE_FILE_BYTES));
  return file;
}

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

uint32_t load_bmp(Runtime& rt, std::string_view name, KeyPoints keys, uint8_t flags) {
  BoundedRead file = read_picture_file(rt, name, flags);
  if (file.status == ReadStatus::CannotOpen && flags == 0 &&
      name.size() + BMP_RETRY_EXTENSION.size() <= MAX_NAME_LENGTH) {
    std::string with_extension(name);
    with_extension += BMP_RETRY_EXTENSION;
    file = read_picture_file(rt, with_extension, 0);
  }
  if (!file.ok()) return 0;
  return bmp_to_bitmap(rt.graphics.bitmaps, file.bytes, keys);
}

uint32_t load_jpeg(Runtime& rt, std::string_view name, uint8_t flags) {
  const BoundedRead file = read_picture_file(rt, name, static_cast<uint8_t>(flags | PATH_JPEG));
  if (!file.ok()) return 0;
  return jpeg_decode_to_bitmap(rt.graphics.bitmaps, file.bytes);
}

// A load that runs out of memory fails as a load: nothing it allocated
// outlives the exception, and no bitmap slot is taken before the last
// allocation that can throw.
template <typename Load>
uint32_t failing_on_no_memory(Load load) {
  try {
    return load();
  } catch (const std::bad_alloc&) {
    write_log_line(stderr, "orva: picture: ", "no memory to load it");
    return 0;
  }
}

}  // namespace

uint32_t bitmap_load_bmp(Runtime& rt, std::string_view name, KeyPoints keys, uint8_t flags) {
  return failing_on_no_memory([&] { return load_bmp(rt, name, keys, flags); });
}

uint32_t bitmap_load_jpeg(Runtime& rt, std::string_view name, uint8_t flags) {
  return failing_on_no_memory([&] { return load_jpeg(rt, name, flags); });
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
