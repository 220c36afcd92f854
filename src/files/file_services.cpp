/*
 * Connects the image's file and folder service calls to the file layer. A handler reads its
 * arguments through a ServiceCall, passes them with the runtime's file state to a function of that
 * layer, and stores whatever outcome the service has. Open files and the directory listing live in
 * that state between calls, so reading, writing and seeking need a handle from an earlier open,
 * and asking for a further name needs a listing from an earlier find. The parameter descriptions
 * are used twice: by the handlers to reach their values, and by the table at the end, which
 * file_service_rows hands out.
 */
#include "files/file_services.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "dispatch/service_row.h"
#include "dispatch/user_message.h"
#include "files/dir_listing.h"
#include "files/file_system.h"
#include "files/file_table.h"
#include "files/folder_operations.h"
#include "files/path_limits.h"
#include "runtime/runtime.h"

namespace orva {
namespace {

using namespace cell;

// A name argument; one longer than the buffers hold comes back at 1024 bytes
// and is refused by the resolution.
std::string_view name_at(HostBytes b) { return bytes_string(b, MAX_PATH_BYTES); }

constexpr const char* NAME_NOTE = "a name of up to 1023 bytes, resolved with the path flags";
constexpr const char* HANDLE_NOTE = "a handle from file_open";

namespace file_info_regs {
// The parameters sit in a namespace per handler, or per group of handlers that share them, because
// names such as FLAGS recur with different places: BEE here, BED for the directory listing. A
// handler opens just its own namespace, so each name in it has one meaning.
constexpr ServiceParam NAME = far_arg(BEF, D3C, "name", NAME_NOTE);
constexpr ServiceParam FLAGS = arg(BEE, "path flags");
// A folder that was found has size -1 as well, so the kind, not the size, tells it from a missing
// name.
constexpr ServiceParam SIZE = sresult(D34, "size in bytes", "-1 when the name is found in neither folder");
constexpr ServiceParam TIME = result(D38, "modification time", "seconds since 1970-01-01, low 32 bits; 0 if not found");
constexpr ServiceParam KIND = result(BED, "kind", "1 file, 2 folder, 0 not found");
constexpr ServiceParams PARAMS{NAME, FLAGS, SIZE, TIME, KIND};
}  // namespace file_info_regs

// The first base folder that has the name decides. A data folder file that exists but cannot be
// opened gives the not-found results, even when the resource folder holds a readable file of that
// name.
void svc_file_info(Runtime& rt) {
  using namespace file_info_regs;
  const ServiceCall c(rt.machine);
  const FileInfo info = file_info(rt.files, name_at(c.bytes(NAME)), static_cast<uint8_t>(c.get(FLAGS)));
  // Not found: size -1, time 0, kind 0 (file_info's defaults).
  c.set_signed(SIZE, static_cast<int32_t>(info.size));
  c.set(TIME, info.mtime);
  c.set(KIND, static_cast<uint8_t>(info.kind));
}

namespace file_open_regs {
constexpr ServiceParam NAME = far_arg(BEF, D3C, "name", NAME_NOTE);
// The mode is compared as a whole value, not bit by bit: 0x8001 equals none of the three, so it
// opens read-only in the data folder, and still creates the missing folders on the way.
constexpr ServiceParam MODE = arg(W8E, "mode",
                                  "0x8000 read (data folder, then resource folder), 0x8002 update an existing file, "
                                  "0x8302 create or empty; any other value reads from the data folder only");
constexpr ServiceParam FLAGS = arg(BEE, "path flags");
constexpr ServiceParam HANDLE = sresult(D3C, "file handle", "-1 when the file cannot be opened");
constexpr ServiceParams PARAMS{NAME, MODE, FLAGS, HANDLE};
}  // namespace file_open_regs

// The handle comes back in D3C, which also carried part of the name's address. The name therefore
// has to be used up before the result is stored, as it is here: file_open has returned by then.
void svc_file_open(Runtime& rt) {
  using namespace file_open_regs;
  const ServiceCall c(rt.machine);
  const int32_t handle = file_open(rt.files, name_at(c.bytes(NAME)), static_cast<uint16_t>(c.get(MODE)),
                                   static_cast<uint8_t>(c.get(FLAGS)));
  c.set_signed(HANDLE, handle);
}

namespace file_eof_regs {
constexpr ServiceParam HANDLE = arg(D3C, "file handle", HANDLE_NOTE);
constexpr ServiceParam AT_END = sresult(D30, "end of file", "1 at the end, 0 before it, -1 invalid handle");
constexpr ServiceParams PARAMS{HANDLE, AT_END};
}  // namespace file_eof_regs

// The answer is what earlier reads found, not a comparison of position and size. After reading
// exactly 10 bytes of a 10-byte file it is still 0; the next read of one byte or more gets nothing
// and turns it to 1.
void svc_file_eof(Runtime& rt) {
  using namespace file_eof_regs;
  const ServiceCall c(rt.machine);
  c.set_signed(AT_END, file_eof(rt.files, c.get(HANDLE)));
}

// Reads and writes share one shape: a handle, a buffer and a count cut to
// the buffer's block.
namespace file_transfer_regs {
constexpr ServiceParam HANDLE = arg(D3C, "file handle", HANDLE_NOTE);
constexpr ServiceParam BUFFER = far_arg(BEF, D38, "buffer", "cut to the bytes inside its block");
constexpr ServiceParam COUNT = arg(D34, "count", "bytes to transfer");
constexpr ServiceParam DONE = result(D30, "bytes transferred", "0 for an invalid handle");
constexpr ServiceParams PARAMS{HANDLE, BUFFER, COUNT, DONE};
}  // namespace file_transfer_regs

// The transfer function is a template argument, so each instantiation is a plain function taking
// just the runtime, which the table can name as a handler, and both directions share the same
// limit on the count.
template <uint32_t (*Transfer)(FileSystem&, uint32_t, uint8_t*, uint32_t)>
void svc_file_transfer(Runtime& rt) {
  using namespace file_transfer_regs;
  const ServiceCall c(rt.machine);
  const HostBytes buffer = c.bytes(BUFFER);
  // With 40 bytes left in the block, a count of 100 becomes 40, so the transfer cannot run past
  // the block. The image sees the cut only in the number of bytes returned.
  const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(c.get(COUNT), buffer.size));
  // An empty buffer is passed as null, on which file_read and file_write both return 0 without
  // touching the file or its end state.
  c.set(DONE, Transfer(rt.files, c.get(HANDLE), buffer.empty() ? nullptr : buffer.data, count));
}

uint32_t read_into(FileSystem& fs, uint32_t handle, uint8_t* data, uint32_t count) {
  return file_read(fs, handle, data, count);
}
// Needed because file_write takes a pointer to const bytes: its function type differs from the one
// the template expects, and function pointers do not convert between the two.
uint32_t write_from(FileSystem& fs, uint32_t handle, uint8_t* data, uint32_t count) {
  return file_write(fs, handle, data, count);
}

namespace file_seek_regs {
constexpr ServiceParam HANDLE = arg(D3C, "file handle", HANDLE_NOTE);
constexpr ServiceParam OFFSET = arg(D38, "offset", "unsigned: a relative seek never moves back");
constexpr ServiceParam ORIGIN = arg(BEF, "origin", "0 start, 1 current position, 2 end");
constexpr ServiceParam POSITION = sresult(D30, "new position", "from the start of the file; -1 on failure");
constexpr ServiceParams PARAMS{HANDLE, OFFSET, ORIGIN, POSITION};
}  // namespace file_seek_regs

// Moving back needs a seek from the start: to go from 100 to 96, ask for offset 96 with origin 0.
// A place past the end is accepted for a regular file, so 500 in a 100-byte file returns 500
// without making the file longer. A failed seek leaves the end-of-file state as it was.
void svc_file_seek(Runtime& rt) {
  using namespace file_seek_regs;
  const ServiceCall c(rt.machine);
  c.set_signed(POSITION, file_seek(rt.files, c.get(HANDLE), c.get(OFFSET), static_cast<uint8_t>(c.get(ORIGIN))));
}

namespace file_close_regs {
constexpr ServiceParam HANDLE = arg(D3C, "file handle", HANDLE_NOTE);
constexpr ServiceParams PARAMS{HANDLE};
}  // namespace file_close_regs

// With handles 0, 1 and 2 open, closing 1 frees no number yet, since 2 is above it; closing 2 next
// frees both, and the following open gets 1. The image gets no result: a failed write-back or
// close is reported on standard error alone.
void svc_file_close(Runtime& rt) {
  using namespace file_close_regs;
  file_close(rt.files, ServiceCall(rt.machine).get(HANDLE));
}

// What services 7 and 8 return: the name into the buffer (cut to the
// buffer's block), the status, the attributes and the source.
namespace dir_entry_regs {
constexpr ServiceParam PATTERN = far_arg(BEF, D3C, "pattern", "* any run of bytes, ? one byte, letter case ignored");
constexpr ServiceParam BUFFER = far_arg(BEE, D38, "name buffer", "receives the name, up to 1023 bytes and a 0 byte");
constexpr ServiceParam FLAGS = arg(BED, "path flags", "flags 1..127 strip the extension from the names");
constexpr ServiceParam STATUS = sresult(D3C, "status", "0 a name was written, -1 no (more) names");
// Attributes and status go where the pattern's address was, so the image must load that address
// again before another service 7. The name buffer's BEE and D38 receive no result here.
constexpr ServiceParam ATTRIBUTES = result(BEF, "attributes", "0x10 a folder, 0 a file; 0 with status -1");
constexpr ServiceParam SOURCE = result(BF0, "source", "1 data folder, 0 resource folder; 0 with status -1");
constexpr ServiceParams FIRST_PARAMS{PATTERN, BUFFER, FLAGS, STATUS, ATTRIBUTES, SOURCE};
// No pattern or flags: the names were chosen, and their extensions stripped, when service 7 made
// the listing.
constexpr ServiceParams NEXT_PARAMS{BUFFER, STATUS, ATTRIBUTES, SOURCE};
}  // namespace dir_entry_regs

// The entry belongs to the listing, so it must be reported before the listing is rebuilt or
// closed. The name is copied out, and the image's copy does not depend on the listing afterwards.
void report_entry(Runtime& rt, const DirEntry* entry) {
  using namespace dir_entry_regs;
  const ServiceCall c(rt.machine);
  if (!entry) {
    c.set_signed(STATUS, -1);
    // Cleared so that the attributes and source of the previous name are not taken for those of a
    // new one.
    c.set(ATTRIBUTES, 0);
    c.set(SOURCE, 0);
    return;
  }
  const HostBytes dest = c.bytes(BUFFER);
  // Without room for even the 0 byte nothing is written, yet the status is still 0 and the listing
  // has moved on. The check also keeps the size - 1 below from wrapping round.
  if (!dest.empty()) {
    // One byte is kept for the closing 0: hero.bmp with 5 bytes left in the block is cut to 4 and
    // arrives as "hero". The status does not show the cut.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(entry->name.size(), dest.size - 1));
    std::memcpy(dest.data, entry->name.data(), n);
    dest.data[n] = 0;
  }
  c.set(STATUS, 0);
  c.set(ATTRIBUTES, entry->attributes);
  c.set(SOURCE, static_cast<uint8_t>(entry->source));
}

// The pattern and flags are read before report_entry runs, because its results overwrite the
// pattern's address.
void svc_dir_find_first(Runtime& rt) {
  using namespace dir_entry_regs;
  const ServiceCall c(rt.machine);
  const DirEntry* first = dir_find_first(rt.files, name_at(c.bytes(PATTERN)), static_cast<uint8_t>(c.get(FLAGS)));
  // One message for each dropped name, even when no entry is returned. Two dropped names show it
  // twice and leave the counter at 0, so the same losses are not reported again.
  for (; rt.files.listing.dropped > 0; --rt.files.listing.dropped) show_user_message(rt, "kFF:N");
  report_entry(rt, first);
}

// A null entry gives status -1, so the image cannot tell a listing that has run out from one that
// was closed.
void svc_dir_find_next(Runtime& rt) { report_entry(rt, dir_find_next(rt.files)); }

void svc_dir_find_close(Runtime& rt) { dir_find_close(rt.files); }

namespace file_delete_regs {
// B[EF] has two roles: it picks the form of the call and, for 0..2, is also half of the far
// address. That leaves no room for path flags in the far form, hence the fixed 0.
constexpr ServiceParam SELECTOR = arg(BEF, "selector",
                                      "0..2: the name is far (B[EF], D[3C]) with path flags 0; 3..255: the name is "
                                      "SEG0:D[3C] with path flags B[EF] - 3");
constexpr ServiceParam NAME = far_arg(BEF, D3C, "name", NAME_NOTE);
constexpr ServiceParam SEG0_NAME = seg0_arg(D3C, "name (selector 3..255)", NAME_NOTE);
constexpr ServiceParams PARAMS{SELECTOR, NAME, SEG0_NAME};
}  // namespace file_delete_regs

void svc_file_delete(Runtime& rt) {
  using namespace file_delete_regs;
  const ServiceCall c(rt.machine);
  const uint32_t selector = c.get(SELECTOR);
  // Each branch fetches just its own form of the name, so a selector of 3 or more is not used as
  // part of a far address.
  if (selector <= 2) {
    file_delete(rt.files, name_at(c.bytes(NAME)), 0);
  } else {
    // 3 gives flags 0 and 255 gives 252, so the difference fits in a byte; flags 253..255 cannot
    // be expressed.
    file_delete(rt.files, name_at(c.bytes(SEG0_NAME)), static_cast<uint8_t>(selector - 3));
  }
}

namespace folder_regs {
constexpr ServiceParam NAME = far_arg(BEF, D3C, "folder name", "resolved in the data folder with path flags 0");
constexpr ServiceParam STATUS = sresult(D3C, "status", "0 created or already there, -1 failed");
constexpr ServiceParams CREATE_PARAMS{NAME, STATUS};
constexpr ServiceParams REMOVE_PARAMS{NAME};
}  // namespace folder_regs

// Like an opened file's handle, the status replaces part of the name's address in D3C, so the name
// is resolved first.
void svc_folder_create(Runtime& rt) {
  using namespace folder_regs;
  const ServiceCall c(rt.machine);
  c.set_signed(STATUS, folder_create(rt.files, name_at(c.bytes(NAME))));
}

void svc_folder_remove(Runtime& rt) {
  using namespace folder_regs;
  folder_remove(rt.files, name_at(ServiceCall(rt.machine).bytes(NAME)));
}

// A row and its handler use the same parameter constants, so moving a parameter in its namespace
// changes both at once. The summary and edges are plain text and have to be kept in step by hand
// when behaviour changes. The row that frees the listing has no params because its handler reads
// and returns nothing.
constexpr ServiceRow ROWS[] = {
    {.number = SVC_FILE_INFO,
     .handler = svc_file_info,
     .params = file_info_regs::PARAMS,
     .summary = "Tells whether a name exists, in the data folder first and then in the resource folder, with its "
                "size, modification time and kind.",
     .edges = "A name found in neither folder gives size -1, time 0 and kind 0."},
    {.number = SVC_FILE_OPEN,
     .handler = svc_file_open,
     .params = file_open_regs::PARAMS,
     .summary = "Opens a file and hands out the lowest handle above every open one. Reading looks in the data folder "
                "and then the resource folder; writing modes use the data folder only, creating its missing "
                "subfolders.",
     .edges = "-1 when the name is found nowhere, is longer than 1023 bytes, or 16 files are already open; the update "
              "mode never opens a file of the resource folder. A closed handle below an open one is not reused."},
    {.number = SVC_FILE_EOF,
     .handler = svc_file_eof,
     .params = file_eof_regs::PARAMS,
     .summary = "Reports whether a read has reached the end of the file.",
     .edges = "The end shows only after a read came up short; a seek clears it."},
    {.number = SVC_FILE_READ,
     .handler = svc_file_transfer<read_into>,
     .params = file_transfer_regs::PARAMS,
     .summary = "Reads up to count bytes at the file's position into the buffer.",
     .edges = "The count is cut to the bytes from the buffer to the end of its block. A read that reaches the end "
              "returns what it got; the next returns 0 until a seek. After writing, seek before reading."},
    {.number = SVC_FILE_WRITE,
     .handler = svc_file_transfer<write_from>,
     .params = file_transfer_regs::PARAMS,
     .summary = "Writes count bytes from the buffer at the file's position.",
     .edges = "The count is cut to the bytes from the buffer to the end of its block; 0 for an invalid handle or a "
              "file opened for reading. After reading, seek before writing."},
    {.number = SVC_FILE_SEEK,
     .handler = svc_file_seek,
     .params = file_seek_regs::PARAMS,
     .summary = "Moves the file's position and clears its end-of-file state.",
     .edges = "The offset is unsigned: 0xFFFFFFFC from the current position asks for a place 4294967292 bytes "
              "ahead, not 4 back. A seek of 0 from the end gives the size. -1 for an invalid handle or origin."},
    {.number = SVC_FILE_CLOSE,
     .handler = svc_file_close,
     .params = file_close_regs::PARAMS,
     .summary = "Closes a file; handles above every open one become free again.",
     .edges = "A handle already closed, or -1, does nothing."},
    {.number = SVC_DIR_FIND_FIRST,
     .handler = svc_dir_find_first,
     .params = dir_entry_regs::FIRST_PARAMS,
     .summary = "Lists the names matching a pattern in the data folder and then the resource folder (each name "
                "once) and returns the first; the listing is a snapshot kept until service 9 or the next call.",
     .edges = "-1 when nothing matches, also when the folder does not exist (the data folder usually does not "
              "exist before the game first writes). The buffer receives up to 1023 bytes and a 0 byte, cut to its "
              "block. With path flags 2 the pattern * lists IMAGES/*.bmp and the names lose .bmp."},
    {.number = SVC_DIR_FIND_NEXT,
     .handler = svc_dir_find_next,
     .params = dir_entry_regs::NEXT_PARAMS,
     .summary = "Returns the next name of the listing that service 7 made.",
     .edges = "After the last name, -1 on every call until the next service 7."},
    {.number = SVC_DIR_FIND_CLOSE,
     .handler = svc_dir_find_close,
     .summary = "Frees the listing.",
     .edges = "Service 8 then returns -1."},
    {.number = SVC_FILE_DELETE,
     .handler = svc_file_delete,
     .params = file_delete_regs::PARAMS,
     .summary = "Deletes a file of the data folder.",
     .edges = "Nothing is reported. Files of the resource folder are never deleted: after deleting the data "
              "folder's copy of a name, reads find the resource folder's copy. B[EF] = 5 deletes the name at "
              "SEG0:D[3C] with path flags 2 (the IMAGES folder)."},
    {.number = SVC_FOLDER_CREATE,
     .handler = svc_folder_create,
     .params = folder_regs::CREATE_PARAMS,
     .summary = "Creates a folder in the data folder; ../COMMONUI (any letter case) names the data folder's "
                "CommonUI folder.",
     .edges = "Only the last part of the name is created: -1 when its parent folder is missing."},
    {.number = SVC_FOLDER_REMOVE,
     .handler = svc_folder_remove,
     .params = folder_regs::REMOVE_PARAMS,
     .summary = "Removes a folder of the data folder if it is empty.",
     .edges = "Nothing is reported; a folder that is not empty stays."},
};

}  // namespace

// ROWS has static storage, so the rows stay valid for the whole run.
ServiceRows file_service_rows() { return ROWS; }

}  // namespace orva
