// Changing the configuration file in place: one key of one section at a
// time, every other line (comments, blank lines, the order of sections and
// keys) kept as it was, and the file replaced atomically.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/atomic_write.h"

namespace orva {

// `text` with KEY = VALUE in SECTION: the key's last line in the section is
// rewritten, else a line is added after the section's last entry, else the
// section is added at the end. Nothing when what would be written reads
// back as something else: a line break anywhere, '=' in the key, spaces at
// either end of a name, a key that starts a comment or a section.
std::optional<std::string> config_text_with(std::string_view text, std::string_view section, std::string_view key,
                                            std::string_view value);
// `text` without any line setting KEY in SECTION (the section itself stays).
std::string config_text_without(std::string_view text, std::string_view section, std::string_view key);

// The same edits on the file at `path` (created, with its folder, when
// missing). EINVAL for names or a value config_text_with refuses, EFBIG for
// a file too large to read.
WriteResult set_config_value(const std::string& path, std::string_view section, std::string_view key,
                             std::string_view value);
WriteResult remove_config_value(const std::string& path, std::string_view section, std::string_view key);

}  // namespace orva
