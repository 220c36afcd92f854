#include "files/file_table.h"

#include <sys/stat.h>
#include <unistd.h>

#include "files/file_lookup.h"
#include "files/file_system.h"
#include "files/host_paths.h"

namespace orva {
namespace {

OpenFile* valid_slot(FileSystem& fs, uint32_t handle) {
  FileTable& t = fs.files;
  if (handle >= t.file_count || handle >= MAX_OPEN_FILES) return nullptr;
  OpenFile& slot = t.slots[handle];
  return slot.stream ? &slot : nullptr;
}

const char* stream_mode(uint16_t mode) {
  if (mode == OPEN_UPDATE) return "r+b";
  if (mode == OPEN_CREATE) return "w+b";
  return "rb";
}

// A stream opened on `name` in the data folder for the modes other than
// OPEN_READ: when nothing readable is there yet, the missing folders of the
// path are created first.
FileStream open_in_data_folder(FileSystem& fs, std::string_view name, uint16_t mode, uint8_t flags) {
  if (!resolve_path(fs, name, flags, Base::Data)) return {};
  const std::string& base = fs.folders.data_folder;
  const std::string_view relative = std::string_view(fs.path_buffer).substr(base.size());
  bool readable = false;
  if (auto existing = find_existing(base, relative)) {
    readable = FileStream{std::fopen(existing->c_str(), "rb")} != nullptr;
  }
  const auto path = path_for_writing(base, relative, !readable);
  if (!path) return {};
  return FileStream{std::fopen(path->c_str(), stream_mode(mode))};
}

// Switching between reading and writing needs a positioning call in between.
void prepare_access(OpenFile& slot, LastAccess next) {
  if (slot.last != LastAccess::None && slot.last != next) {
    ::fseeko(slot.stream.get(), 0, SEEK_CUR);
  }
  slot.last = next;
}

}  // namespace

int32_t file_open(FileSystem& fs, std::string_view name, uint16_t mode, uint8_t flags) {
  FileTable& t = fs.files;
  if (t.file_count >= MAX_OPEN_FILES) return NO_FILE;
  FileStream stream =
      mode == OPEN_READ ? open_for_read(fs, name, flags) : open_in_data_folder(fs, name, mode, flags);
  if (!stream) return NO_FILE;
  const uint32_t handle = t.file_count++;
  t.slots[handle] = OpenFile{std::move(stream), LastAccess::None};
  return static_cast<int32_t>(handle);
}

uint32_t file_read(FileSystem& fs, uint32_t handle, uint8_t* dest, uint32_t count) {
  OpenFile* slot = valid_slot(fs, handle);
  if (!slot || !dest || std::feof(slot->stream.get())) return 0;
  prepare_access(*slot, LastAccess::Read);
  return static_cast<uint32_t>(std::fread(dest, 1, count, slot->stream.get()));
}

uint32_t file_write(FileSystem& fs, uint32_t handle, const uint8_t* source, uint32_t count) {
  OpenFile* slot = valid_slot(fs, handle);
  if (!slot || !source) return 0;
  prepare_access(*slot, LastAccess::Write);
  return static_cast<uint32_t>(std::fwrite(source, 1, count, slot->stream.get()));
}

int32_t file_seek(FileSystem& fs, uint32_t handle, uint32_t offset, uint8_t origin) {
  OpenFile* slot = valid_slot(fs, handle);
  if (!slot || origin > 2) return -1;
  static constexpr int WHENCE[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // The offset is unsigned: off_t holds every 32-bit value as a positive one.
  if (::fseeko(slot->stream.get(), static_cast<off_t>(offset), WHENCE[origin]) != 0) return -1;
  slot->last = LastAccess::None;
  const off_t position = ::ftello(slot->stream.get());
  if (position < 0) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(position));
}

int32_t file_eof(FileSystem& fs, uint32_t handle) {
  OpenFile* slot = valid_slot(fs, handle);
  if (!slot) return -1;
  return std::feof(slot->stream.get()) ? 1 : 0;
}

void file_close(FileSystem& fs, uint32_t handle) {
  OpenFile* slot = valid_slot(fs, handle);
  if (!slot) return;
  *slot = OpenFile{};
  FileTable& t = fs.files;
  while (t.file_count > 0 && !t.slots[t.file_count - 1].stream) --t.file_count;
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
    info.kind = FileKind::File;
    // The size is what reading the file finds; a file that cannot be opened
    // counts as not found.
    FileStream f{std::fopen(path->c_str(), "rb")};
    if (!f || ::fseeko(f.get(), 0, SEEK_END) != 0) return FileInfo{};
    const off_t size = ::ftello(f.get());
    if (size < 0) return FileInfo{};
    info.size = static_cast<int32_t>(static_cast<uint32_t>(size));
    return info;
  }
  return info;
}

void file_delete(FileSystem& fs, std::string_view name, uint8_t flags) {
  if (const auto path = find_in(fs, name, flags, Base::Data)) ::unlink(path->c_str());
}

}  // namespace orva
