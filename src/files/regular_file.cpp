/*
 * Every opener here goes through open_accepted and differs only in the predicate that says which
 * file types pass. A refused type leaves fd empty and error 0, with type telling what was found; a
 * failed call puts its errno in error. The stream openers reduce both outcomes to an empty stream.
 */
#include "files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace orva {
namespace {

bool is_regular(mode_t type) { return S_ISREG(type); }
bool does_not_wait(mode_t type) { return !S_ISFIFO(type) && !S_ISSOCK(type); }

RegularFile open_accepted(const std::string& path, int flags, mode_t create_mode, bool (*accept)(mode_t)) {
  RegularFile out;
  struct stat st {};
  // A failed stat is not an error yet: with O_CREAT the file may still be made, and otherwise open
  // reports the errno.
  if (::stat(path.c_str(), &st) == 0) {
    out.type = st.st_mode & S_IFMT;
    if (!accept(out.type)) return out;
  }
  UniqueFd fd{::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, create_mode)};
  if (!fd || ::fstat(fd.get(), &st) != 0) {
    out.error = errno;
    return out;
  }
  out.type = st.st_mode & S_IFMT;
  if (!accept(out.type)) return out;
  // O_NONBLOCK was only for the open; clearing just that bit keeps the other status flags.
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status == -1 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) == -1) {
    out.error = errno;
    return out;
  }
  out.fd = std::move(fd);
  return out;
}

FileStream as_stream(RegularFile file) {
  if (!file.fd) return {};
  FileStream stream{::fdopen(file.fd.get(), "rb")};
  // Once fdopen succeeds the stream owns the descriptor; on failure file.fd still closes it.
  if (stream) file.fd.release();
  return stream;
}

}  // namespace

bool RegularFile::special() const { return type != 0 && !S_ISREG(type) && !S_ISDIR(type); }

std::string RegularFile::special_reason() const {
  const char* what = S_ISFIFO(type)                   ? "a FIFO"
                     : S_ISSOCK(type)                 ? "a socket"
                     : S_ISCHR(type) || S_ISBLK(type) ? "a device"
                                                      : "not a file";
  return std::string("it is ") + what + ", not a regular file";
}

RegularFile open_regular_file(const std::string& path, int flags, mode_t create_mode) {
  return open_accepted(path, flags, create_mode, is_regular);
}

FileStream open_regular_stream(const std::string& path) { return as_stream(open_regular_file(path, O_RDONLY)); }

FileStream open_stream_without_waiting(const std::string& path) {
  return as_stream(open_accepted(path, O_RDONLY, 0, does_not_wait));
}

}  // namespace orva
