// A write past the file-size limit (RLIMIT_FSIZE) raises SIGXFSZ, whose
// default action ends the process before the write returns. Programs that
// write files ignore it at start-up, so such a write fails with EFBIG and is
// reported like any other failed write.
#pragma once

#include <csignal>

namespace orva {

inline void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace orva
