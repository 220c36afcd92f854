// Opening the game's files without waiting on them. A FIFO would hold the
// open (or the first read) until some other process wrote to it, and a
// socket is no file at all. What is at the path is looked at first (stat)
// and left unopened when refused; what is opened (non-blocking) is checked
// again (fstat), so that a file swapped in between is refused too.
#pragma once

#include <sys/types.h>

#include <string>

#include "files/file_stream.h"
#include "files/unique_fd.h"

namespace orva {

struct RegularFile {
  UniqueFd fd;      // open, blocking as usual, when the path is a regular file
  mode_t type = 0;  // the file type found (S_IFREG, S_IFDIR, S_IFIFO ...), 0 when there is none
  int error = 0;    // the errno of an open that failed

  // Something other than a file or a folder is at the path.
  bool special() const;
  // Why it was refused, e.g. "it is a FIFO, not a regular file".
  std::string special_reason() const;
};

// Opens the regular file at `path` with `flags` (O_RDONLY, O_RDWR, O_CREAT ...;
// close-on-exec is added). Folders, devices, FIFOs and sockets are not opened.
RegularFile open_regular_file(const std::string& path, int flags, mode_t create_mode = 0666);

// The regular file at `path` as a stream for reading, or an empty stream.
FileStream open_regular_stream(const std::string& path);

// `path` as a stream for reading, whatever it is (a folder, a device), except
// a FIFO or a socket; for reads that are bounded anyway, which stop at their
// limit a device that never ends.
FileStream open_stream_without_waiting(const std::string& path);

}  // namespace orva
