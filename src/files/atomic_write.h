// Replacing a file so that it is never seen cut short: the new bytes go to a
// temporary file in the same folder, which is flushed to the disk and then
// renamed over the old file. A crash, a full disk or a failed write leaves
// the old file as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orva {

// True when `path` now holds exactly `bytes`.
bool write_file_atomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace orva
