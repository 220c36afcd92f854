// A disk that takes writes and fails them later, at write-back, as a disk
// that runs out of its own room behind the file system does: an ext2 file
// system on a loop device whose backing file lives on a tmpfs much smaller
// than the file system. Writes land in the page cache and are reported
// whole; the sync that writes them back fails. Made only where the tests may
// mount file systems and set up loop devices (root, with losetup and
// mkfs.ext2); make() gives nothing elsewhere.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace orva::test {

class ThinDisk {
 public:
  static std::unique_ptr<ThinDisk> make(size_t backing_bytes, size_t disk_bytes) {
    std::unique_ptr<ThinDisk> d(new ThinDisk);
    std::string root = (std::filesystem::temp_directory_path() / "orva-thin-disk-XXXXXX").string();
    if (!::mkdtemp(root.data())) return nullptr;
    d->root_ = root;
    d->backing_ = root + "/backing";
    d->mount_point_ = root + "/disk";
    std::filesystem::create_directory(d->backing_);
    std::filesystem::create_directory(d->mount_point_);
    const std::string options = "size=" + std::to_string(backing_bytes) + ",mode=0755";
    if (::mount("tmpfs", d->backing_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) return nullptr;
    d->backing_mounted_ = true;
    const std::string image = d->backing_ + "/disk.img";
    const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return nullptr;
    const bool sized = ::ftruncate(fd, static_cast<off_t>(disk_bytes)) == 0;
    ::close(fd);
    if (!sized || std::system(("mkfs.ext2 -q -F " + image + " >/dev/null 2>&1").c_str()) != 0) return nullptr;
    if (FILE* p = ::popen(("losetup --find --show " + image + " 2>/dev/null").c_str(), "r")) {
      char line[256] = {};
      if (std::fgets(line, sizeof line, p)) d->loop_ = line;
      ::pclose(p);
    }
    while (!d->loop_.empty() && (d->loop_.back() == '\n')) d->loop_.pop_back();
    if (d->loop_.empty()) return nullptr;
    if (::mount(d->loop_.c_str(), d->mount_point_.c_str(), "ext2", MS_NOSUID | MS_NODEV, nullptr) != 0) return nullptr;
    d->disk_mounted_ = true;
    return d;
  }
  ~ThinDisk() {
    if (disk_mounted_) ::umount2(mount_point_.c_str(), MNT_DETACH);
    if (!loop_.empty()) [[maybe_unused]]
      const int r = std::system(("losetup -d " + loop_ + " 2>/dev/null").c_str());
    if (backing_mounted_) ::umount2(backing_.c_str(), MNT_DETACH);
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  ThinDisk(const ThinDisk&) = delete;
  ThinDisk& operator=(const ThinDisk&) = delete;

  // The file system's root, ending in '/'.
  std::string folder() const { return mount_point_ + "/"; }

 private:
  ThinDisk() = default;
  std::string root_, backing_, mount_point_, loop_;
  bool backing_mounted_ = false, disk_mounted_ = false;
};

}  // namespace orva::test
