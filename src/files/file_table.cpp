#include "files/file_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "files/file_failure_log.h"
#include "files/file_lookup.h"
#include "files/file_system.h"
#include "files/folder_index.h"
#include "files/host_paths.h"
#include "files/regular_file.h"

namespace orva {
namespace {

OpenFile* valid_slot(FileSystem& fs, uint32_t handle) {
  FileTable& t = fs.files;
  if (handle >= t.file_count || handle >= MAX_OPEN_FILES) return nullptr;
  OpenFile& slot = t.slots[handle];
  return slot.is_open() ? &slot : nullptr;
}

int open_flags(uint16_t mode) {
  if (mode == OPEN_UPDATE) return O_RDWR;
  if (mode == OPEN_CREATE) return O_RDWR | O_CREAT;
  return O_RDONLY;
}

// A refusal of something at `path` that is neither a file nor a folder (a
// FIFO, a device, a socket), on standard error.
void report_special(const RegularFile& file, const std::string& path) {
  if (file.special()) log_file_failure("open", path, file.special_reason());
}

// The data folder's file `name`, else the resource folder's, open for
// reading. Folders are not files: they are not opened, and neither is
// anything else that is not a regular file.
OpenFile open_to_read(FileSystem& fs, std::string_view name, uint8_t flags) {
  for (Base base : {Base::Data, Base::Resource}) {
    auto path = find_in(fs, name, flags, base);
    if (!path) continue;
    RegularFile file = open_regular_file(*path, O_RDONLY);
    if (!file.fd) {
      report_special(file, *path);
      continue;
    }
    return OpenFile{std::move(file.fd), false, false, std::move(*path)};
  }
  return {};
}

// A file that writes would reach: refused (and reported) when it has other
// hard links, since those names would see the writes too; emptied for
// OPEN_CREATE only once it is known to be the game's alone.
bool prepare_for_writing(const UniqueFd& fd, const std::string& path, uint16_t mode) {
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return false;
  if (st.st_nlink > 1) {
    log_file_failure("open", path, "the file has other hard links, which writing would change too");
    return false;
  }
  return mode != OPEN_CREATE || ::ftruncate(fd.get(), 0) == 0;
}

// The file `name` in the data folder, open in one of the modes other than
// OPEN_READ: when nothing readable is there yet, the missing folders of the
// path are created first.
OpenFile open_in_data_folder(FileSystem& fs, std::string_view name, uint16_t mode, uint8_t flags) {
  if (!resolve_path(fs, name, flags, Base::Data)) return {};
  const std::string& base = fs.folders.data_folder;
  const std::string_view relative = std::string_view(fs.path_buffer).substr(base.size());
  bool readable = false;
  if (auto existing = find_existing(base, relative)) {
    const RegularFile file = open_regular_file(*existing, O_RDONLY);
    if (file.special()) {
      report_special(file, *existing);
      return {};
    }
    // A folder counts as there: none is made in its place.
    readable = file.fd || S_ISDIR(file.type);
  }
  auto path = path_for_writing(base, relative, !readable);
  if (!path) return {};
  const int oflags = open_flags(mode);
  RegularFile file = open_regular_file(*path, oflags);
  if (oflags & O_CREAT) note_folder_entry_changed(*path);
  if (!file.fd) {
    report_special(file, *path);
    return {};
  }
  if (oflags != O_RDONLY && !prepare_for_writing(file.fd, *path, mode)) return {};
  return OpenFile{std::move(file.fd), false, false, std::move(*path)};
}

std::string write_failure_reason(int error, uint32_t written, uint32_t count) {
  const std::string why = error == EBADF ? "the file is open for reading only" : std::strerror(error);
  return why + " (" + std::to_string(written) + " of " + std::to_string(count) + " bytes written)";
}

// Waits until the file's data is on the disk: 0, or the errno of a failed
// write-back. A file system that cannot sync (EINVAL, EROFS) has nothing to
// report.
int sync_to_disk(int fd) {
  for (;;) {
    if (::fsync(fd) == 0) return 0;
    if (errno == EINTR) continue;
    return errno == EINVAL || errno == EROFS ? 0 : errno;
  }
}

}  // namespace

int32_t file_open(FileSystem& fs, std::string_view name, uint16_t mode, uint8_t flags) {
  FileTable& t = fs.files;
  if (t.file_count >= MAX_OPEN_FILES) return NO_FILE;
  OpenFile file = mode == OPEN_READ ? open_to_read(fs, name, flags) : open_in_data_folder(fs, name, mode, flags);
  if (!file.is_open()) return NO_FILE;
  const uint32_t handle = t.file_count++;
  t.slots[handle] = std::move(file);
  return static_cast<int32_t>(handle);
}

uint32_t file_read(FileSystem& fs, uint32_t handle, uint8_t* dest, uint32_t count) {
  OpenFile* slot = valid_slot(fs, handle);
  if (!slot || !dest || slot->at_end) return 0;
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(slot->fd.get(), dest + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;  // an error: the bytes read so far
    if (n == 0) {
      slot->at_end = true;
      break;
    }
    done += static_cast<uint32_t>(n);
  }
  return done;
}

uint32_t file_write(FileSystem& fs, uint32_t handle, const uint8_t* source, uint32_t count) {
  OpenFile* slot = valid_slot(fs, handle);
  if (!slot || !source) return 0;
  uint32_t done = 0;
  int error = 0;
  while (done < count) {
    const ssize_t n = ::write(slot->fd.get(), source + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<uint32_t>(n);
  }
  if (done > 0) slot->wrote = true;
  if (done < count && !slot->write_failed) {
    slot->write_failed = true;
    log_file_failure("write", slot->path, write_failure_reason(error, done, count));
  }
  return done;
}

int32_t file_seek(FileSystem& fs, uint32_t handle, uint32_t offset, uint8_t origin) {
  OpenFile* slot = valid_slot(fs, handle);
  if (!slot || origin > 2) return -1;
  static constexpr int WHENCE[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // The offset is unsigned: off_t holds every 32-bit value as a positive one.
  const off_t position = ::lseek(slot->fd.get(), static_cast<off_t>(offset), WHENCE[origin]);
  if (position < 0) return -1;
  slot->at_end = false;
  return static_cast<int32_t>(static_cast<uint32_t>(position));
}

int32_t file_eof(FileSystem& fs, uint32_t handle) {
  OpenFile* slot = valid_slot(fs, handle);
  if (!slot) return -1;
  return slot->at_end ? 1 : 0;
}

void file_close(FileSystem& fs, uint32_t handle) {
  OpenFile* slot = valid_slot(fs, handle);
  if (!slot) return;
  // The disk may take what file_write reported only when the data is
  // written back; a failure then shows at the sync.
  const int sync_error = slot->wrote ? sync_to_disk(slot->fd.get()) : 0;
  const int close_error = slot->fd.close();
  if (!slot->write_failed) {
    if (sync_error != 0) {
      log_file_failure("write", slot->path,
                       std::string(std::strerror(sync_error)) +
                           " (when the file was closed: what was written may "
                           "not all be on the disk)");
    } else if (close_error != 0) {
      log_file_failure("close", slot->path, std::strerror(close_error));
    }
  }
  *slot = OpenFile{};
  FileTable& t = fs.files;
  while (t.file_count > 0 && !t.slots[t.file_count - 1].is_open()) --t.file_count;
}

FileInfo file_info(FileSystem& fs, std::string_view name, uint8_t flags) {
  FileInfo info;
  for (Base base : {Base::Data, Base::Resource}) {
    const auto path = find_in(fs, name, flags, base);
    struct stat st {};
    if (!path || ::stat(path->c_str(), &st) != 0) continue;
    info.mtime = static_cast<uint32_t>(static_cast<uint64_t>(st.st_mtime));
    if (S_ISDIR(st.st_mode)) {
      info.kind = FileKind::Folder;
      return info;  // a folder has no size of its own: -1
    }
    // The size is what reading the file finds; a file that cannot be opened,
    // or that is no regular file, counts as not found.
    const RegularFile file = open_regular_file(*path, O_RDONLY);
    struct stat opened {};
    if (!file.fd || ::fstat(file.fd.get(), &opened) != 0) return FileInfo{};
    info.kind = FileKind::File;
    info.size = static_cast<int32_t>(static_cast<uint32_t>(opened.st_size));
    return info;
  }
  return info;
}

void file_delete(FileSystem& fs, std::string_view name, uint8_t flags) {
  if (const auto path = find_in(fs, name, flags, Base::Data); path && ::unlink(path->c_str()) == 0) {
    note_folder_entry_changed(*path);
  }
}

}  // namespace orva
