// The table of open files behind the file handles the image uses. A handle
// is a slot index; slots are handed out at `file_count` and never reused
// below it, and `file_count` falls back only when the highest slots close.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/unique_fd.h"

namespace orva {

struct FileSystem;

inline constexpr uint32_t MAX_OPEN_FILES = 16;
inline constexpr int32_t NO_FILE = -1;

// Open modes; every other value opens read only, in the data folder alone.
inline constexpr uint16_t OPEN_READ = 0x8000;    // data folder, then resource folder
inline constexpr uint16_t OPEN_UPDATE = 0x8002;  // an existing data-folder file, read and write
inline constexpr uint16_t OPEN_CREATE = 0x8302;  // created or emptied in the data folder

// One open file. Reads and writes go straight to the file (no buffer in
// between), so a write reports exactly the bytes the file received, and
// nothing that was reported written is lost when the process ends.
struct OpenFile {
  UniqueFd fd;
  bool at_end = false;        // the end-of-file indicator: a read reached the end
  bool write_failed = false;  // a write stored less than it was given (reported once)
  std::string path;           // the host path, for reports
  bool wrote = false;         // a write stored bytes: the close makes sure they reach the disk

  bool is_open() const { return static_cast<bool>(fd); }
};

struct FileTable {
  std::array<OpenFile, MAX_OPEN_FILES> slots{};
  uint32_t file_count = 0;
};

enum class FileKind : uint8_t { None = 0, File = 1, Folder = 2 };

struct FileInfo {
  int32_t size = -1;   // -1 when not found (and for folders)
  uint32_t mtime = 0;  // seconds since 1970-01-01 UTC, low 32 bits
  FileKind kind = FileKind::None;
};

// A handle, or NO_FILE when the name is not found (reading), a folder cannot
// be created, the file cannot be opened in the mode, or the table is full.
// The modes that write refuse a file that has other hard links (it would be
// changed under its other names too).
int32_t file_open(FileSystem& fs, std::string_view name, uint16_t mode, uint8_t flags);
// Bytes read into `dest`; 0 for an invalid handle, no destination, or a
// stream already at its end.
uint32_t file_read(FileSystem& fs, uint32_t handle, uint8_t* dest, uint32_t count);
// Bytes the file received: fewer than `count` when the disk is full or the
// write fails otherwise, which the first time for the file is also reported
// on standard error. 0 for an invalid handle or no source.
uint32_t file_write(FileSystem& fs, uint32_t handle, const uint8_t* source, uint32_t count);
// `offset` is unsigned: origin 1 never moves backwards. The new position
// (low 32 bits), or -1.
int32_t file_seek(FileSystem& fs, uint32_t handle, uint32_t offset, uint8_t origin);
// 1 at end of file, 0 before it, -1 for an invalid handle.
int32_t file_eof(FileSystem& fs, uint32_t handle);
// Closes the handle. A file that was written is first synced to the disk:
// a disk that failed the write-back, or a close that fails, is reported on
// standard error, once for the file (nothing more when a short write was
// reported already).
void file_close(FileSystem& fs, uint32_t handle);
FileInfo file_info(FileSystem& fs, std::string_view name, uint8_t flags);
// Removes the data folder's file; resource files are never deleted.
void file_delete(FileSystem& fs, std::string_view name, uint8_t flags);

}  // namespace orva
