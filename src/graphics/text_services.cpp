#include "graphics/text_services.h"

#include <span>
#include <string_view>

#include "graphics/bitmap_text.h"
#include "graphics/handle_drawing.h"
#include "graphics/text_font_query.h"
#include "graphics/text_key_names.h"
#include "graphics/text_styles.h"
#include "dispatch/dispatcher.h"
#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "runtime/runtime.h"

namespace orva {
namespace {

// The text state, its key-name rewrite following the platform's command key
// name.
TextState& text_state(Runtime& rt) {
  rt.text.rewrite_key_names = key_names_need_rewrite(rt.host_services.command_key_name);
  return rt.text;
}

// The string argument far (B[EF], D[38]) of every text service: its bytes up
// to the ending 0 (or the end of its block), writable for the key-name
// rewrite.
std::span<uint8_t> text_argument(Runtime& rt) {
  const HostBytes bytes = far_bytes(rt.machine, 0xEF, 0x38);
  return {bytes.data, bytes_string(bytes).size()};
}

void service_text_extent(Runtime& rt) {
  const TextExtent e = text_extent(text_state(rt), text_argument(rt));
  RegisterFile& r = rt.machine.regs;
  r.set_w(0x8E, e.width);
  r.set_w(0x8C, e.height);
  r.set_w(0x8A, e.metric);
}

void service_font_query(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  const uint16_t max_height = r.w(0x8C);
  uint16_t font = r.w(0x8E);  // with no height limit: the font asked for
  if (max_height != 0) {
    font = 0;
    if (rt.text.fonts.count() != 0) {
      const std::string_view s = prepare_text(text_state(rt), text_argument(rt));
      font = font_best_fit(rt.text.fonts, s, r.w(0x8E), max_height, r.w(0x8A));
    }
  }
  const FontQueryResult q = font_metrics(rt.text.fonts, font);
  if (r.d(0x34) != 0 && !is_old_image(rt.machine)) {
    const HostBytes table = far_bytes(rt.machine, 0xEE, 0x34);
    font_export_widths(rt.text.fonts, q.font, {table.data, static_cast<size_t>(table.size)});
  }
  r.set_w(0x8E, q.font);
  r.set_w(0x8C, q.height);
  r.set_w(0x8A, q.metric);
}

void service_push_text_style(Runtime& rt) { push_text_style(rt.text); }

void service_set_text_style(Runtime& rt) {
  const RegisterFile& r = rt.machine.regs;
  set_text_style(rt.text, r.sd(0x38), r.d(0x34), r.w(0x8E));
}

void service_draw_text(Runtime& rt) {
  const RegisterFile& r = rt.machine.regs;
  draw_text(rt, text_state(rt), r.d(0x3C), r.sw(0x8E), r.sw(0x8C), text_argument(rt));
}

void service_pop_text_style(Runtime& rt) { pop_text_style(rt.text); }

}  // namespace

void register_text_services(ServiceTable& table) {
  table.set(SVC_TEXT_EXTENT, service_text_extent);
  table.set(SVC_FONT_QUERY, service_font_query);
  table.set(SVC_PUSH_TEXT_STYLE, service_push_text_style);
  table.set(SVC_SET_TEXT_STYLE, service_set_text_style);
  table.set(SVC_DRAW_TEXT, service_draw_text);
  table.set(SVC_POP_TEXT_STYLE, service_pop_text_style);
}

}  // namespace orva
