#include "files/atomic_write.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/temporary_files.h"

namespace orva {
namespace {

constexpr int MAX_NAME_ATTEMPTS = 100;

int write_all(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

// The folder of `path`, ending in '/'.
std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// A new temporary file in `folder`, locked, or -1 with errno set.
int create_temporary(const std::string& folder, std::string& temp) {
  for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS; ++attempt) {
    temp = folder + next_temporary_name();
    // Created like any other new file (0666 less the file-creation mask).
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // The lock tells a sweep in another process that this save is alive.
      ::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

int make_missing_folders(const std::string& folder) {
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i < folder.size() && folder[i] != '/') continue;
    const std::string part = folder.substr(0, i);
    struct stat st {};
    if (::stat(part.c_str(), &st) == 0) continue;
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

std::string WriteResult::reason() const { return error == 0 ? "" : std::strerror(error); }

WriteResult write_file_atomically(const std::string& path, std::span<const uint8_t> bytes) {
  if (path.empty() || path.back() == '/') return {EISDIR};
  const std::string folder = folder_of(path);
  sweep_stale_temporaries(folder);

  std::string temp;
  const int fd = create_temporary(folder, temp);
  if (fd < 0) return {errno};
  int error = write_all(fd, bytes);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // The file stays open (and locked) until it has its final name.
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temp.c_str());
  ::close(fd);
  if (error != 0) return {error};
  // Make the rename itself durable.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

WriteResult check_folder_writable(const std::string& folder) {
  std::string temp;
  const int fd = create_temporary(folder, temp);
  if (fd < 0) return {errno};
  ::unlink(temp.c_str());
  ::close(fd);
  return {};
}

}  // namespace orva
