/*
 * Replaces the runtime's fonts with the parsed file, or with none on failure.
 */
#include "graphics/font_file_load.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "files/bounded_read.h"
#include "graphics/text_state.h"
#include "platform/process/log_text.h"
#include "runtime/runtime.h"

namespace orva {

FontFileStatus font_file_load(Runtime& rt) {
  // Cleared first so the early returns leave no fonts.
  rt.text.fonts = FontFile{};
  std::string path;
  BoundedRead file = read_game_file(rt.files, FONT_FILE_NAME, 0, MAX_FONT_FILE_BYTES, &path);
  // Tested before the read status, because an empty path is what tells a missing file from an
  // unreadable one.
  if (path.empty()) return FontFileStatus::Missing;
  if (!file.ok()) {
    write_log_line(stderr, "orva: fonts: ", read_failure_text(file.status, path, MAX_FONT_FILE_BYTES));
    return FontFileStatus::Unreadable;
  }
  // Sizing the font table can run out of memory even after a good read.
  try {
    rt.text.fonts = font_file_parse(std::move(file.bytes));
  } catch (const std::bad_alloc&) {
    rt.text.fonts = FontFile{};
    write_log_line(stderr, "orva: fonts: ", read_failure_text(ReadStatus::NoMemory, path, MAX_FONT_FILE_BYTES));
    return FontFileStatus::Unreadable;
  }
  return FontFileStatus::Loaded;
}

}  // namespace orva
