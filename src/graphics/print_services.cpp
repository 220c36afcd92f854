#include "graphics/print_services.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/print_drawing.h"
#include "graphics/print_job.h"
#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "runtime/runtime.h"

namespace orva {
namespace {

void service_print_begin(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  const std::optional<PrintableArea> area = print_begin(rt);
  r.set_d(0x3C, area ? 1 : 0);
  if (!area) return;
  r.set_d(0x38, static_cast<uint32_t>(area->width));
  r.set_d(0x34, static_cast<uint32_t>(area->height));
  r.set_d(0x30, static_cast<uint32_t>(area->resolution_x));
  r.set_d(0x2C, static_cast<uint32_t>(area->resolution_y));
}

void service_print_page_begin(Runtime& rt) { rt.machine.regs.set_b(0xEF, print_page_begin(rt) ? 1 : 0); }

void service_print_page_end(Runtime& rt) { rt.machine.regs.set_b(0xEF, print_page_end(rt) ? 1 : 0); }

void service_print_end(Runtime& rt) { print_end(rt); }

void service_print_set_font(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  const PrintFontSizes sizes = print_set_font(rt.print, r.w(0x8C), r.w(0x8A));
  r.set_w(0x8C, sizes.size);
  r.set_w(0x8A, sizes.print_size);
}

void service_print_text_extent(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  const int32_t width = print_text_extent(rt.print, bytes_string(far_bytes(rt.machine, 0xEF, 0x38)));
  r.set_d(0x3C, static_cast<uint32_t>(width));
  r.set_d(0x38, 12);
  r.set_d(0x34, 10);
}

// The text's offset D[38] is a signed value in the image's calling
// convention; a negative one would lie before its block and so names no
// memory, which the unsigned reading of far_bytes already gives (an empty
// text). D[34] carries nothing the text needs.
void service_print_text(Runtime& rt) {
  const RegisterFile& r = rt.machine.regs;
  print_text(rt.print, r.sd(0x30), r.sd(0x2C), bytes_string(far_bytes(rt.machine, 0xEF, 0x38)));
}

void service_print_image(Runtime& rt) {
  const RegisterFile& r = rt.machine.regs;
  print_image(rt, r.sd(0x4C), r.sd(0x48), r.sd(0x2C), r.sd(0x28), r.d(0x38), r.sd(0x44), r.sd(0x40), r.sd(0x34),
              r.sd(0x30));
}

void service_print_lines(Runtime& rt) {
  const RegisterFile& r = rt.machine.regs;
  const HostBytes bytes = far_bytes(rt.machine, 0xEF, 0x38);
  const uint64_t count = std::min<uint64_t>(r.w(0x8E), bytes.size / 8);
  std::vector<PrintPoint> points(count);
  for (uint64_t i = 0; i < count; ++i) {
    std::memcpy(&points[i].x, bytes.data + 8 * i, 4);
    std::memcpy(&points[i].y, bytes.data + 8 * i + 4, 4);
  }
  print_lines(rt.print, points, r.d(0x34));
}

void service_print_rect(Runtime& rt) {
  const RegisterFile& r = rt.machine.regs;
  print_rect(rt.print, r.sd(0x4C), r.sd(0x48), r.sd(0x44), r.sd(0x40), r.d(0x38), r.d(0x34));
}

}  // namespace

void register_print_services(ServiceTable& table) {
  table.set(SVC_PRINT_BEGIN, service_print_begin);
  table.set(SVC_PRINT_PAGE_BEGIN, service_print_page_begin);
  table.set(SVC_PRINT_PAGE_END, service_print_page_end);
  table.set(SVC_PRINT_END, service_print_end);
  table.set(SVC_PRINT_SET_FONT, service_print_set_font);
  table.set(SVC_PRINT_TEXT_EXTENT, service_print_text_extent);
  table.set(SVC_PRINT_TEXT, service_print_text);
  table.set(SVC_PRINT_IMAGE, service_print_image);
  table.set(SVC_PRINT_LINES, service_print_lines);
  table.set(SVC_PRINT_RECT, service_print_rect);
}

}  // namespace orva
