#include "files/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>

namespace orva {
namespace {

constexpr std::string_view PREFIX = ".orva-save-";
constexpr size_t MAX_DIGITS = 19;

// The decimal number at the start of `text` up to `end_char` (or the end),
// which must be all digits; `text` moves past it and the end character.
std::optional<uint64_t> take_number(std::string_view& text, char end_char) {
  size_t n = 0;
  uint64_t value = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') {
    if (n == MAX_DIGITS) return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(text[n] - '0');
    ++n;
  }
  if (n == 0) return std::nullopt;
  if (end_char != 0) {
    if (n == text.size() || text[n] != end_char) return std::nullopt;
    ++n;
  } else if (n != text.size()) {
    return std::nullopt;
  }
  text.remove_prefix(n);
  return value;
}

// "PID<separator>N", all of it: PID.
std::optional<pid_t> owner_in(std::string_view text, char separator) {
  const std::optional<uint64_t> pid = take_number(text, separator);
  if (!pid || *pid == 0 || *pid > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
  if (!take_number(text, 0)) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

// Whether the process that wrote a temporary file has ended. This process's
// own temporary files are always in use (its saves remove them themselves);
// a process that exists but is not ours to signal still runs.
bool owner_has_ended(pid_t owner) {
  if (owner == ::getpid()) return false;
  return ::kill(owner, 0) != 0 && errno == ESRCH;
}

// Removes the entry `name` of the open folder `dir` if it is a lone regular
// file of this user whose lock nobody holds.
bool remove_if_abandoned(int dir, const char* name) {
  struct stat seen {};
  if (::fstatat(dir, name, &seen, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(seen.st_mode) || seen.st_nlink != 1 || seen.st_uid != ::geteuid()) return false;
  const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened {};
  const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino;
  const bool removed = same && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlinkat(dir, name, 0) == 0;
  ::close(fd);
  return removed;
}

}  // namespace

std::string next_temporary_name() {
  static std::atomic<uint64_t> counter{0};
  return std::string(PREFIX) + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

std::optional<pid_t> temporary_name_owner(std::string_view name) {
  if (name.substr(0, PREFIX.size()) != PREFIX) return std::nullopt;
  name.remove_prefix(PREFIX.size());
  return owner_in(name, '-');
}

int sweep_stale_temporaries(const std::string& folder) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), &::closedir);
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(dir.get())) {
    const std::optional<pid_t> owner = temporary_name_owner(e->d_name);
    if (owner && owner_has_ended(*owner) && remove_if_abandoned(::dirfd(dir.get()), e->d_name)) ++removed;
  }
  return removed;
}

}  // namespace orva
