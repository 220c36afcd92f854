#include "files/file_services.h"

#include <algorithm>
#include <cstring>

#include "files/dir_listing.h"
#include "files/file_system.h"
#include "files/file_table.h"
#include "files/folder_operations.h"
#include "files/path_limits.h"
#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "dispatch/user_message.h"
#include "runtime/runtime.h"

namespace orva {
namespace {

constexpr uint32_t D30 = 0x30, D34 = 0x34, D38 = 0x38, D3C = 0x3C;
constexpr uint32_t W8E = 0x8E;
constexpr uint32_t BED = 0xED, BEE = 0xEE, BEF = 0xEF, BF0 = 0xF0;

// A name argument; one longer than the buffers hold comes back at 1024 bytes
// and is refused by the resolution.
std::string_view name_at(HostBytes b) { return bytes_string(b, MAX_PATH_BYTES); }

std::string_view far_name(const Machine& m) { return name_at(far_bytes(m, BEF, D3C)); }

void svc_file_info(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  const FileInfo info = file_info(rt.files, far_name(rt.machine), r.b(BEE));
  // Not found: size -1, time 0, kind 0 (file_info's defaults).
  r.set_d(D34, static_cast<uint32_t>(info.size));
  r.set_d(D38, info.mtime);
  r.set_b(BED, static_cast<uint8_t>(info.kind));
}

void svc_file_open(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  const int32_t handle = file_open(rt.files, far_name(rt.machine), r.w(W8E), r.b(BEE));
  r.set_d(D3C, static_cast<uint32_t>(handle));
}

void svc_file_eof(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  r.set_d(D30, static_cast<uint32_t>(file_eof(rt.files, r.d(D3C))));
}

void svc_file_read(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  const HostBytes dest = far_bytes(rt.machine, BEF, D38);
  const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(r.d(D34), dest.size));
  r.set_d(D30, file_read(rt.files, r.d(D3C), dest.empty() ? nullptr : dest.data, count));
}

void svc_file_write(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  const HostBytes source = far_bytes(rt.machine, BEF, D38);
  const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(r.d(D34), source.size));
  r.set_d(D30, file_write(rt.files, r.d(D3C), source.empty() ? nullptr : source.data, count));
}

void svc_file_seek(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  r.set_d(D30, static_cast<uint32_t>(file_seek(rt.files, r.d(D3C), r.d(D38), r.b(BEF))));
}

void svc_file_close(Runtime& rt) { file_close(rt.files, rt.machine.regs.d(D3C)); }

// Writes what services 7 and 8 return: the name into the buffer at
// far (B[EE], D[38]) (cut to the buffer's block), D[3C], B[EF], B[F0].
void report_entry(Runtime& rt, const DirEntry* entry) {
  RegisterFile& r = rt.machine.regs;
  if (!entry) {
    r.set_d(D3C, 0xFFFFFFFF);
    r.set_b(BEF, 0);
    r.set_b(BF0, 0);
    return;
  }
  const HostBytes dest = far_bytes(rt.machine, BEE, D38);
  if (!dest.empty()) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(entry->name.size(), dest.size - 1));
    std::memcpy(dest.data, entry->name.data(), n);
    dest.data[n] = 0;
  }
  r.set_d(D3C, 0);
  r.set_b(BEF, entry->attributes);
  r.set_b(BF0, static_cast<uint8_t>(entry->source));
}

void svc_dir_find_first(Runtime& rt) {
  const DirEntry* first = dir_find_first(rt.files, far_name(rt.machine), rt.machine.regs.b(BED));
  for (; rt.files.listing.dropped > 0; --rt.files.listing.dropped) show_user_message(rt, "kFF:N");
  report_entry(rt, first);
}

void svc_dir_find_next(Runtime& rt) { report_entry(rt, dir_find_next(rt.files)); }

void svc_dir_find_close(Runtime& rt) { dir_find_close(rt.files); }

void svc_file_delete(Runtime& rt) {
  const Machine& m = rt.machine;
  const uint8_t selector = m.regs.b(BEF);
  if (selector <= 2) {
    file_delete(rt.files, far_name(m), 0);
  } else {
    file_delete(rt.files, name_at(seg0_bytes(m, D3C)), static_cast<uint8_t>(selector - 3));
  }
}

void svc_folder_create(Runtime& rt) {
  rt.machine.regs.set_d(D3C, static_cast<uint32_t>(folder_create(rt.files, far_name(rt.machine))));
}

void svc_folder_remove(Runtime& rt) { folder_remove(rt.files, far_name(rt.machine)); }

}  // namespace

void register_file_services(ServiceTable& table) {
  table.set(SVC_FILE_INFO, svc_file_info);
  table.set(SVC_FILE_OPEN, svc_file_open);
  table.set(SVC_FILE_EOF, svc_file_eof);
  table.set(SVC_FILE_READ, svc_file_read);
  table.set(SVC_FILE_WRITE, svc_file_write);
  table.set(SVC_FILE_SEEK, svc_file_seek);
  table.set(SVC_FILE_CLOSE, svc_file_close);
  table.set(SVC_DIR_FIND_FIRST, svc_dir_find_first);
  table.set(SVC_DIR_FIND_NEXT, svc_dir_find_next);
  table.set(SVC_DIR_FIND_CLOSE, svc_dir_find_close);
  table.set(SVC_FILE_DELETE, svc_file_delete);
  table.set(SVC_FOLDER_CREATE, svc_folder_create);
  table.set(SVC_FOLDER_REMOVE, svc_folder_remove);
}

}  // namespace orva
