// Replacing a file so that it is never seen cut short: the new bytes go to a
// temporary file in the same folder (see temporary_files.h), which is flushed
// to the disk and then renamed over the old file. A crash, a full disk or a
// failed write leaves the old file as it was; the temporary files that
// earlier, killed saves left in the folder are removed first. A name with
// other hard links is replaced too: the other names keep the old file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orva {

// How a write ended: 0, or the errno value of the step that failed.
struct WriteResult {
  int error = 0;

  explicit operator bool() const { return error == 0; }
  // The failure in words, e.g. "No space left on device".
  std::string reason() const;
};

// Succeeds when `path` now holds exactly `bytes`.
WriteResult write_file_atomically(const std::string& path, std::span<const uint8_t> bytes);

// Makes the missing folders on the way to `folder` and says why one could
// not be made: 0, or the errno value of the first that failed (EACCES under
// a folder the user cannot write, say). For a write that failed because its
// folder is not there, this is the cause to report.
int make_missing_folders(const std::string& folder);

// Whether new files can be written in `folder` (which ends in '/'): a
// temporary file is created there and removed again.
WriteResult check_folder_writable(const std::string& folder);

}  // namespace orva
