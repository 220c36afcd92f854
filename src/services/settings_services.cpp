// Registers of the settings sub-services: the text argument (a file name,
// section name, key, or destination) at SEG0:D[3C], a second value in D[38]
// (a text at SEG0:D[38], or a number), a format in D[34], a destination's
// capacity in W[8E]; the status goes to D[40].
#include "services/settings_services.h"

#include <algorithm>
#include <cstring>

#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "services/settings_operations.h"
#include "runtime/runtime.h"

namespace orva {
namespace {

constexpr uint32_t D34 = 0x34, D38 = 0x38, D3C = 0x3C, D40 = 0x40;
constexpr uint32_t W8E = 0x8E;

std::string_view text_argument(const Runtime& rt) { return bytes_string(seg0_bytes(rt.machine, D3C)); }

std::string_view second_text(const Runtime& rt) { return bytes_string(seg0_bytes(rt.machine, D38)); }

// The destination buffer at SEG0:D[3C] with the capacity W[8E], never
// reaching past the end of its block.
std::span<uint8_t> destination(const Runtime& rt) {
  const HostBytes b = seg0_bytes(rt.machine, D3C);
  const uint64_t capacity = std::min<uint64_t>(rt.machine.regs.w(W8E), b.size);
  return {b.data, static_cast<size_t>(capacity)};
}

void set_status(Runtime& rt, int32_t status) { rt.machine.regs.set_d(D40, static_cast<uint32_t>(status)); }

void hx_load(Runtime& rt) { set_status(rt, settings_load(rt.settings, rt.files, text_argument(rt))); }
void hx_save(Runtime& rt) { set_status(rt, settings_save(rt.settings, rt.files, text_argument(rt))); }
void hx_discard(Runtime& rt) { settings_discard(rt.settings); }
void hx_select(Runtime& rt) { set_status(rt, settings_select(rt.settings, text_argument(rt))); }
void hx_find_key(Runtime& rt) { set_status(rt, settings_find_key(rt.settings, text_argument(rt))); }

void hx_read_int(Runtime& rt) {
  const SettingsNumber n = settings_read_int(rt.settings);
  if (n.stored) {
    const HostBytes dest = seg0_bytes(rt.machine, D3C);
    if (dest.size >= 4) std::memcpy(dest.data, &n.value, 4);
  }
  set_status(rt, n.status);
}

void hx_read_string(Runtime& rt) { set_status(rt, settings_read_string(rt.settings, destination(rt))); }
void hx_add_section(Runtime& rt) { set_status(rt, settings_add_section(rt.settings, text_argument(rt))); }

void hx_put_text(Runtime& rt) {
  set_status(rt, settings_put_text(rt.settings, text_argument(rt), second_text(rt)));
}

void hx_delete_section(Runtime& rt) { settings_delete_section(rt.settings); }
void hx_delete_key(Runtime& rt) { set_status(rt, settings_delete_key(rt.settings, text_argument(rt))); }
void hx_next_section(Runtime& rt) { set_status(rt, settings_next_section(rt.settings, destination(rt))); }
void hx_clear(Runtime& rt) { settings_clear(rt.settings); }
void hx_at_line_end(Runtime& rt) { set_status(rt, settings_at_line_end(rt.settings)); }
void hx_section_failed(Runtime& rt) { set_status(rt, settings_section_failed(rt.settings)); }

void hx_add_int(Runtime& rt) {
  const RegisterFile& r = rt.machine.regs;
  set_status(rt, settings_add_int(rt.settings, text_argument(rt), r.d(D38), r.sd(D34)));
}

void hx_add_string(Runtime& rt) {
  set_status(rt, settings_add_string(rt.settings, text_argument(rt), second_text(rt)));
}

void hx_read_line(Runtime& rt) { set_status(rt, settings_read_line(rt.settings, destination(rt))); }

}  // namespace

void register_settings_services(ServiceTable& table) {
  table.set_extended(HX_SETTINGS_LOAD, hx_load);
  table.set_extended(HX_SETTINGS_SAVE, hx_save);
  table.set_extended(HX_SETTINGS_DISCARD, hx_discard);
  table.set_extended(HX_SETTINGS_SELECT, hx_select);
  table.set_extended(HX_SETTINGS_FIND_KEY, hx_find_key);
  table.set_extended(HX_SETTINGS_READ_INT, hx_read_int);
  table.set_extended(HX_SETTINGS_READ_STRING, hx_read_string);
  table.set_extended(HX_SETTINGS_ADD_SECTION, hx_add_section);
  table.set_extended(HX_SETTINGS_PUT_TEXT, hx_put_text);
  table.set_extended(HX_SETTINGS_DELETE_SECTION, hx_delete_section);
  table.set_extended(HX_SETTINGS_DELETE_KEY, hx_delete_key);
  table.set_extended(HX_SETTINGS_NEXT_SECTION, hx_next_section);
  table.set_extended(HX_SETTINGS_CLEAR, hx_clear);
  table.set_extended(HX_SETTINGS_AT_LINE_END, hx_at_line_end);
  table.set_extended(HX_SETTINGS_SECTION_FAILED, hx_section_failed);
  table.set_extended(HX_SETTINGS_ADD_INT, hx_add_int);
  table.set_extended(HX_SETTINGS_ADD_STRING, hx_add_string);
  table.set_extended(HX_SETTINGS_READ_LINE, hx_read_line);
}

}  // namespace orva
