#include "graphics/font_file_load.h"

#include <optional>
#include <utility>
#include <vector>

#include "files/file_lookup.h"
#include "shell/runtime.h"

namespace orva {

FontFileStatus font_file_load(Runtime& rt) {
  rt.text.fonts = FontFile{};
  if (!resolve_for_read(rt.files, FONT_FILE_NAME, 0)) return FontFileStatus::Missing;
  std::optional<std::vector<uint8_t>> bytes = read_resource_file(rt.files, FONT_FILE_NAME, 0);
  if (!bytes) return FontFileStatus::Unreadable;
  rt.text.fonts = font_file_parse(std::move(*bytes));
  return FontFileStatus::Loaded;
}

}  // namespace orva
