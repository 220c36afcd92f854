// Ways to make a disk that fills up, for the save fault tests, without a
// disk of our own: a file-size limit (RLIMIT_FSIZE: writes past it fail with
// EFBIG, SIGXFSZ ignored), or, where the tests may mount file systems (root
// in a mount namespace that allows it), a small tmpfs that fills for real
// (ENOSPC).
#pragma once

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace orva::test {

// Sets RLIMIT_FSIZE for the scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

// A tmpfs of `bytes` mounted on a fresh folder for the scope; make() gives
// nothing where mounting is not allowed.
class SmallFileSystem {
 public:
  static std::unique_ptr<SmallFileSystem> make(size_t bytes) {
    std::string folder = (std::filesystem::temp_directory_path() / "orva-small-fs-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return nullptr;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      ::rmdir(folder.c_str());
      return nullptr;
    }
    return std::unique_ptr<SmallFileSystem>(new SmallFileSystem(folder));
  }
  ~SmallFileSystem() {
    ::umount2(folder_.c_str(), MNT_DETACH);
    ::rmdir(folder_.c_str());
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  // The mount point, ending in '/'.
  std::string folder() const { return folder_ + "/"; }

 private:
  explicit SmallFileSystem(std::string folder) : folder_(std::move(folder)) {}
  std::string folder_;
};

}  // namespace orva::test
