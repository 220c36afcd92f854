/*
 * Connects four numbered services to the picture loading and saving functions. A handler wraps the
 * machine in a ServiceCall, reads its arguments through the parameter descriptions in
 * picture_regs, calls the matching function and stores a handle or a 1/0 result. The same
 * descriptions go into the ROWS table beside the handler, so the table and the code that reads the
 * cells share one definition. Results reuse cells that carried arguments, so arguments must be
 * read before the result is set.
 */
#include "graphics/picture_services.h"

#include <string_view>

#include "dispatch/dispatcher.h"
#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "dispatch/service_row.h"
#include "files/path_limits.h"
#include "graphics/picture_load.h"
#include "runtime/runtime.h"

namespace orva {
namespace {

using namespace cell;

namespace picture_regs {
constexpr ServiceParam NAME = far_arg(BEF, D3C, "file name", "up to 1023 bytes");
constexpr ServiceParam FLAGS = arg(BEE, "path flags", "1 UI/, 2 IMAGES/, 3 Backgnds/ ...: see above");
constexpr ServiceParam HANDLE_OUT = result(D3C, "handle", "0 on failure");
// This is the cell D3C that NAME also uses, so storing the handle overwrites part of the name
// argument.
constexpr ServiceParams LOAD{NAME, FLAGS, HANDLE_OUT};
// Key point 1 is read unsigned and key point 2 signed, so only the second can arrive as -1.
constexpr ServiceParam KEY1_X = arg(W8E, "key point x"), KEY1_Y = arg(W8C, "key point y"),
                       KEY2_X = sarg(W8A, "second key point x", "-1 none; ignored by images before version 2"),
                       KEY2_Y = sarg(W88, "second key point y");
constexpr ServiceParams LOAD_KEYED{NAME, KEY1_X, KEY1_Y, KEY2_X, KEY2_Y, FLAGS, HANDLE_OUT};

// Here D3C carries the handle, so the name is described with D38 in its place and cannot share
// NAME.
constexpr ServiceParam HANDLE = arg(D3C, "bitmap handle"), SAVE_NAME = far_arg(BEF, D38, "file name");
// Shares BEE with FLAGS: the flags are gone once the outcome is stored.
constexpr ServiceParam WRITTEN = result(BEE, "written", "1 written, 0 failed");
constexpr ServiceParams SAVE{HANDLE, SAVE_NAME, FLAGS, WRITTEN};
}  // namespace picture_regs

// Names longer than a name buffer holds are refused by the file layer.
std::string_view name_argument(const ServiceCall& c, const ServiceParam& name) { return c.text(name, MAX_PATH_BYTES); }

void svc_bitmap_load_bmp(Runtime& rt) {
  using namespace picture_regs;
  const ServiceCall c(rt.machine);
  // The load runs while the arguments of set are evaluated, so name and flags are read before D3C
  // changes. The cast keeps the low eight bits of the flags: 0x100 becomes 0, which also permits
  // the retry with ".BMP".
  c.set(HANDLE_OUT, bitmap_load_bmp(rt, name_argument(c, NAME), KeyPoints{}, static_cast<uint8_t>(c.get(FLAGS))));
}

void svc_bitmap_load_bmp_keyed(Runtime& rt) {
  using namespace picture_regs;
  const ServiceCall c(rt.machine);
  KeyPoints keys{static_cast<uint16_t>(c.get(KEY1_X)), static_cast<uint16_t>(c.get(KEY1_Y)), c.get_signed(KEY2_X),
                 c.get_signed(KEY2_Y)};
  // Older images ignore the second key point, so whatever its cells hold is replaced by -1, a
  // point outside the picture; the mask then uses the colour at key point 1 alone.
  if (is_old_image(rt.machine)) keys.x2 = keys.y2 = -1;
  c.set(HANDLE_OUT, bitmap_load_bmp(rt, name_argument(c, NAME), keys, static_cast<uint8_t>(c.get(FLAGS))));
}

void svc_bitmap_load_picture(Runtime& rt) {
  using namespace picture_regs;
  const ServiceCall c(rt.machine);
  c.set(HANDLE_OUT, picture_load(rt, name_argument(c, NAME), static_cast<uint8_t>(c.get(FLAGS))));
}

void svc_bitmap_save_bmp(Runtime& rt) {
  using namespace picture_regs;
  const ServiceCall c(rt.machine);
  const bool written =
      bitmap_save_bmp(rt, c.get(HANDLE), name_argument(c, SAVE_NAME), static_cast<uint8_t>(c.get(FLAGS)));
  // A handle that names no bitmap also ends here as 0, as does a failed write.
  c.set(WRITTEN, written ? 1 : 0);
}

constexpr const char* LOAD_EDGES =
    "0 for a missing file, a BMP of other than 8 or 24 bits, a compressed one, or "
    "no free handle; the file is named on standard error. 0 is the screen's handle, "
    "so a blit from a failed load's handle copies the screen onto itself: test the "
    "result. A pixel (129, 129, 129) loads as (128, 128, 128) unless it is the key colour.";

// Each row's params must be the list its handler reads, since nothing here checks that the two
// agree.
constexpr ServiceRow ROWS[] = {
    {.number = SVC_BITMAP_LOAD_BMP,
     .handler = svc_bitmap_load_bmp,
     .params = picture_regs::LOAD,
     .summary = "Loads a BMP picture into a new bitmap, without a key mask.",
     .edges = LOAD_EDGES},
    {.number = SVC_BITMAP_LOAD_BMP_KEYED,
     .handler = svc_bitmap_load_bmp_keyed,
     .params = picture_regs::LOAD_KEYED,
     .summary = "Loads a BMP picture and builds its key mask: the colours of the pixels at the key points are "
                "hidden by the keyed blits.",
     .edges = "A key point outside the picture builds no mask (65535 is outside); a second key point outside "
              "uses the first one's colour."},
    {.number = SVC_BITMAP_LOAD_PICTURE,
     .handler = svc_bitmap_load_picture,
     .params = picture_regs::LOAD,
     .summary = "Loads a BMP picture, or a JPEG one (the name with .jpg) when no BMP loads.",
     .edges = "0 when neither loads, a corrupt JPEG included; the file is named on standard error. 0 is the "
              "screen's handle: test the result before blitting from it."},
    {.number = SVC_BITMAP_SAVE_BMP,
     .handler = svc_bitmap_save_bmp,
     .params = picture_regs::SAVE,
     .summary = "Saves a bitmap as a 24-bit BMP file in the data folder.",
     .edges = "The physical pixels are written: orientation and clip are ignored."},
};

}  // namespace

ServiceRows picture_service_rows() { return ROWS; }

}  // namespace orva
