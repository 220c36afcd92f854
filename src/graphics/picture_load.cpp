#include "graphics/picture_load.h"

#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// The picture file `name`, at most MAX_PICTURE_FILE_BYTES, and its path in
// `path`. A file that is there but cannot be read whole is named in the log;
// one that is missing is not (the picture load service tries BMP names
// before JPEG names).
BoundedRead read_picture_file(Runtime& rt, std::string_view name, uint8_t flags, std::string& path) {
  path.clear();
  BoundedRead file = read_game_file(rt.files, name, flags, MAX_PICTURE_FILE_BYTES, &path);
  if (!file.ok() && !path.empty())
    write_log_line(stderr, "orva: picture: ", read_failure_text(file.status, path, MAX_PICTURE_FILE_BYTES));
  return file;
}

inline constexpr const char* NO_BITMAP_FREE =
    "no bitmap of its size can be made (the table is full or bitmap memory is used up)";

// One load: the handle (0 when it failed) and, when a file was read whole
// but gave no bitmap (not such a picture, damaged, too large, or no bitmap
// free), its path and why.
struct Loaded {
  uint32_t handle = 0;
  std::string unloaded;
  std::string refusal;
};

void log_unloaded(const Loaded& loaded, std::string_view kind) {
  write_log_line(stderr, "orva: picture: ",
                 loaded.unloaded + ": cannot be loaded as a " + std::string(kind) + " picture: " + loaded.refusal);
}

uint32_t bmp_to_bitmap(BitmapTable& table, std::span<const uint8_t> file, KeyPoints keys, std::string& refusal) {
  const char* parse_refusal = nullptr;
  const std::optional<BmpLayout> layout = bmp_parse(file, &parse_refusal);
  if (!layout) {
    refusal = parse_refusal;
    return 0;
  }
  const uint32_t handle = bitmap_create(table, layout->width, layout->height);
  if (handle == BITMAP_TABLE_FULL) {
    refusal = NO_BITMAP_FREE;
    return 0;
  }
  Bitmap* bitmap = bitmap_at(table, handle);
  bool ok = bitmap && bitmap->pixels;
  if (ok && bmp_key_mask_wanted(*layout, keys)) {
    bitmap->key_mask = allocate_zeroed(size_t{layout->width} * layout->height);
    ok = bitmap->key_mask != nullptr;
  }
  if (!ok) {
    refusal = NO_BITMAP_FREE;
  } else if (!bmp_decode(*layout, keys, bitmap->pixels.get(), bitmap->key_mask.get())) {
    refusal = "a palette index names an entry the file does not hold";
    ok = false;
  }
  if (!ok) {
    bitmap_free(table, handle);
    return 0;
  }
  return handle;
}

Loaded load_bmp(Runtime& rt, std::string_view name, KeyPoints keys, uint8_t flags) {
  Loaded loaded;
  std::string path;
  BoundedRead file = read_picture_file(rt, name, flags, path);
  if (file.status == ReadStatus::CannotOpen && flags == 0 &&
      name.size() + BMP_RETRY_EXTENSION.size() <= MAX_NAME_LENGTH) {
    std::string with_extension(name);
    with_extension += BMP_RETRY_EXTENSION;
    file = read_picture_file(rt, with_extension, 0, path);
  }
  if (!file.ok()) return loaded;
  loaded.handle = bmp_to_bitmap(rt.graphics.bitmaps, file.bytes, keys, loaded.refusal);
  if (loaded.handle == 0) loaded.unloaded = path;
  return loaded;
}

Loaded load_jpeg(Runtime& rt, std::string_view name, uint8_t flags) {
  Loaded loaded;
  std::string path;
  const BoundedRead file = read_picture_file(rt, name, static_cast<uint8_t>(flags | PATH_JPEG), path);
  if (!file.ok()) return loaded;
  loaded.handle = jpeg_decode_to_bitmap(rt.graphics.bitmaps, file.bytes, &loaded.refusal);
  if (loaded.handle == 0) loaded.unloaded = path;
  return loaded;
}

// A load that runs out of memory fails as a load: nothing it allocated
// outlives the exception, and no bitmap slot is taken before the last
// allocation that can throw.
template <typename Load>
Loaded failing_on_no_memory(Load load) {
  try {
    return load();
  } catch (const std::bad_alloc&) {
    write_log_line(stderr, "orva: picture: ", "no memory to load it");
    return {};
  }
}

}  // namespace

uint32_t bitmap_load_bmp(Runtime& rt, std::string_view name, KeyPoints keys, uint8_t flags) {
  const Loaded bmp = failing_on_no_memory([&] { return load_bmp(rt, name, keys, flags); });
  if (!bmp.unloaded.empty()) log_unloaded(bmp, "BMP");
  return bmp.handle;
}

uint32_t bitmap_load_jpeg(Runtime& rt, std::string_view name, uint8_t flags) {
  const Loaded jpeg = failing_on_no_memory([&] { return load_jpeg(rt, name, flags); });
  if (!jpeg.unloaded.empty()) log_unloaded(jpeg, "JPEG");
  return jpeg.handle;
}

// A JPEG file is first read as a BMP that is not one, so a file is named
// only when neither reading takes it; the reason given is the BMP reading's
// when the file starts as a BMP, else the JPEG reading's.
uint32_t picture_load(Runtime& rt, std::string_view name, uint8_t flags) {
  const Loaded bmp = failing_on_no_memory([&] { return load_bmp(rt, name, KeyPoints{}, flags); });
  if (bmp.handle != 0) return bmp.handle;
  const Loaded jpeg = failing_on_no_memory([&] { return load_jpeg(rt, name, flags); });
  if (jpeg.handle != 0) return jpeg.handle;
  const bool read_as_bmp = !bmp.unloaded.empty() && (jpeg.unloaded.empty() || bmp.refusal != BMP_NOT_A_BMP);
  const Loaded& unloaded = read_as_bmp ? bmp : jpeg;
  if (!unloaded.unloaded.empty()) log_unloaded(unloaded, "BMP or JPEG");
  return 0;
}

bool bitmap_save_bmp(Runtime& rt, uint32_t handle, std::string_view name, uint8_t flags) {
  const Bitmap* bitmap = bitmap_at(rt.graphics.bitmaps, handle);
  if (!bitmap) return false;
  const std::vector<uint8_t> file = bmp_encode(*bitmap);
  if (file.empty()) return false;
  return save_data_file(rt.files, name, flags, file);
}

}  // namespace orva
