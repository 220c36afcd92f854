#include "shell/startup_failure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/process/log_text.h"
#include "platform/window/platform.h"
#include "shell/mac_roman.h"

namespace orva {

void report_startup_failure(Platform* platform, std::string_view box_text, std::string_view detail) {
  // The line comes first: a box may wait for the player for a long time.
  write_log_line(stderr, "orva: ", detail);
  // The detail is shown, never obeyed: control characters and bytes that are
  // not UTF-8 appear as escapes.
  const std::string text = mac_roman_to_utf8(box_text) + "\n" + escape_for_log(detail);
  if (platform) {
    platform->show_message_box(text);
  } else {
    write_log_line(stderr, "orva: message: ", text);
  }
}

std::string open_failure_reason(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular ? std::strerror(EIO) : "not a regular file";
}

}  // namespace orva
