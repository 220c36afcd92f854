#include "graphics/picture_services.h"

#include <string_view>

#include "files/path_limits.h"
#include "graphics/picture_load.h"
#include "dispatch/dispatcher.h"
#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "runtime/runtime.h"

namespace orva {
namespace {

// A file name far (B[EF], D[offset_reg]); names longer than a name buffer
// holds are refused by the file layer.
std::string_view name_argument(Runtime& rt, uint32_t offset_reg) {
  return bytes_string(far_bytes(rt.machine, 0xEF, offset_reg), MAX_PATH_BYTES);
}

void service_load_bmp(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  const uint32_t handle = bitmap_load_bmp(rt, name_argument(rt, 0x3C), KeyPoints{}, r.b(0xEE));
  r.set_d(0x3C, handle);
}

void service_load_bmp_keyed(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  KeyPoints keys{r.w(0x8E), r.w(0x8C), r.sw(0x8A), r.sw(0x88)};
  if (is_old_image(rt.machine)) keys.x2 = keys.y2 = -1;
  const uint32_t handle = bitmap_load_bmp(rt, name_argument(rt, 0x3C), keys, r.b(0xEE));
  r.set_d(0x3C, handle);
}

void service_load_picture(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  r.set_d(0x3C, picture_load(rt, name_argument(rt, 0x3C), r.b(0xEE)));
}

void service_save_bmp(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  const bool written = bitmap_save_bmp(rt, r.d(0x3C), name_argument(rt, 0x38), r.b(0xEE));
  r.set_b(0xEE, written ? 1 : 0);
}

}  // namespace

void register_picture_services(ServiceTable& table) {
  table.set(SVC_BITMAP_LOAD_BMP, service_load_bmp);
  table.set(SVC_BITMAP_LOAD_BMP_KEYED, service_load_bmp_keyed);
  table.set(SVC_BITMAP_LOAD_PICTURE, service_load_picture);
  table.set(SVC_BITMAP_SAVE_BMP, service_save_bmp);
}

}  // namespace orva
