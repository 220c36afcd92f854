#include "graphics/system_text_services.h"

#include "graphics/system_text.h"
#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "runtime/runtime.h"

namespace orva {
namespace {

void service_system_text_init(Runtime& rt) { system_text_init(rt, rt.machine.regs.w(0x80)); }

void service_system_text_release(Runtime& rt) { system_text_release(rt); }

void service_draw_system_text(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  SystemTextRequest request;
  request.destination = r.d(0x38);
  request.text = bytes_string(seg0_bytes(rt.machine, 0x3C));
  request.x = r.w(0x80);
  request.y = r.w(0x82);
  request.box_width = r.w(0x84);
  request.size = r.w(0x86);
  request.flags = r.w(0x88);
  request.background = r.d(0x44);
  request.colour = r.d(0x48);
  r.set_d(0x40, draw_system_text(rt, request));
}

}  // namespace

void register_system_text_services(ServiceTable& table) {
  table.set_extended(HX_SYSTEM_TEXT_INIT, service_system_text_init);
  table.set_extended(HX_SYSTEM_TEXT_RELEASE, service_system_text_release);
  table.set_extended(HX_DRAW_SYSTEM_TEXT, service_draw_system_text);
}

}  // namespace orva
