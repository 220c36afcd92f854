// Every service of the table called with registers and VM memory the input
// chooses. The input is a list of steps: set a register (byte, word or
// double word at any offset), write bytes into VM memory, or call a service
// (host_extended with a sub-service from the input). The runtime is the one
// start-up builds, with the headless platform standing in for the window,
// a small screen, a `fonts` file of two fonts and a resource folder with a
// picture, a sound and a piece of music.
//
// The resource folder also holds pictures that claim huge sizes: a BMP
// header of 16383 x 32767 on no pixels, a 4 GiB sparse BMP, and progressive
// and baseline JPEG files of a few hundred bytes that declare 16383 x 32767.
// Their names stand in VM memory at LARGE_PICTURE_NAMES (the seed
// "large_pictures" loads each), so that with libFuzzer's memory limit a
// loader that reads or decodes beyond its bounds is caught.
//
// Left out: sleep_ms (it only waits), and the message box and copy notice
// (they only print). Printouts are saved in the data folder, never shown. Two arguments are narrowed so that a single call
// cannot ask for gigabytes or minutes: bitmap sizes to at most 300 x 300,
// memory blocks to at most 1 MiB and scaled-copy sources to at most
// 2048 x 2048; every other register is taken as it comes.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include <jpeglib.h>

#include "audio/sound_services.h"
#include "dispatch/service_numbers.h"
#include "fuzz_support.h"
#include "graphics/bitmap.h"
#include "graphics/graphics_services.h"
#include "platform/window/headless/headless_platform.h"
#include "shell/service_registry.h"
#include "shell/window_services.h"
#include "support/jpeg_compress.h"

namespace {

using namespace orva;

constexpr uint32_t ZERO_AREA = 64u << 10;
constexpr uint32_t STACK_AREA = 16u << 10;
constexpr int MAX_STEPS = 96;
constexpr uint32_t RESET_DATA_EVERY = 4096;
// "wide\0sparse\0huge\0deep\0" at this VM address, in the zero area.
constexpr uint32_t LARGE_PICTURE_NAMES = 0x1000;
constexpr char LARGE_PICTURE_NAME_BYTES[] = "wide\0sparse\0huge\0deep";

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> tiny_bmp() {
  // 2 x 2, 24 bits, rows padded to 8 bytes.
  std::vector<uint8_t> b(54 + 16, 0);
  b[0] = 'B', b[1] = 'M';
  fuzz::put_u32(b, 2, static_cast<uint32_t>(b.size()));
  fuzz::put_u32(b, 10, 54);
  fuzz::put_u32(b, 14, 40);
  fuzz::put_u32(b, 18, 2);
  fuzz::put_u32(b, 22, 2);
  b[26] = 1, b[28] = 24;
  fuzz::put_u32(b, 34, 16);
  for (int i = 54; i < 70; ++i) b[i] = static_cast<uint8_t>(i * 37);
  return b;
}

// A BMP header declaring 16383 x 32767 at 24 bits, with no pixels after it.
std::vector<uint8_t> huge_bmp_header() {
  std::vector<uint8_t> b = tiny_bmp();
  b.resize(54);
  fuzz::put_u32(b, 2, 54 + 16383u * 3 * 32767u);
  fuzz::put_u32(b, 18, 16383);
  fuzz::put_u32(b, 22, 32767);
  fuzz::put_u32(b, 34, 0);
  return b;
}

// An 8 x 8 JPEG whose frame header is rewritten to claim 16383 x 32767.
std::vector<uint8_t> huge_jpeg(bool progressive) {
  std::vector<uint8_t> bytes = orva::test::compress_jpeg(
      8, 8, 3,
      [progressive](jpeg_compress_struct& info) {
        if (progressive) jpeg_simple_progression(&info);
      },
      [](uint32_t, uint8_t* row) { std::fill(row, row + 3 * 8, uint8_t{0x60}); });
  for (size_t i = 0; i + 9 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
      bytes[i + 5] = 0x7F, bytes[i + 6] = 0xFF;  // height 32767
      bytes[i + 7] = 0x3F, bytes[i + 8] = 0xFF;  // width 16383
      break;
    }
  }
  return bytes;
}

std::vector<uint8_t> tiny_wav() {
  std::vector<uint8_t> w(44 + 64, 0x80);
  std::memcpy(&w[0], "RIFF", 4);
  fuzz::put_u32(w, 4, static_cast<uint32_t>(w.size() - 8));
  std::memcpy(&w[8], "WAVEfmt ", 8);
  fuzz::put_u32(w, 16, 16);
  w[20] = 1, w[21] = 0, w[22] = 1, w[23] = 0;
  fuzz::put_u32(w, 24, 8000);
  fuzz::put_u32(w, 28, 8000);
  w[32] = 1, w[33] = 0, w[34] = 8, w[35] = 0;
  std::memcpy(&w[36], "data", 4);
  fuzz::put_u32(w, 40, 64);
  return w;
}

std::vector<uint8_t> tiny_midi() {
  const uint8_t bytes[] = {'M', 'T', 'h', 'd', 0,  0, 0,    6,  0,   0,  0,    1,  0, 96, 'M',  'T',  'r',
                           'k', 0,   0,   0,   12, 0, 0x90, 60, 100, 96, 0x80, 60, 0, 0,  0xFF, 0x2F, 0};
  return {std::begin(bytes), std::end(bytes)};
}

struct World {
  fuzz::ScratchFolder folder{"services"};
  ServiceTable table;
  std::vector<uint8_t> image = header_only_image(ZERO_AREA, STACK_AREA);
  std::vector<uint8_t> fonts = fuzz::small_font_file(2, 5, 7);
  uint32_t runs = 0;

  World() {
    const std::string res = folder.resource();
    write_file(res + "pic.bmp", tiny_bmp());
    write_file(res + "UI/button.bmp", tiny_bmp());
    write_file(res + "IMAGES/photo.bmp", tiny_bmp());
    write_file(res + "beep.wav", tiny_wav());
    write_file(res + "Music/tune.mid", tiny_midi());
    write_file(res + "fonts", fonts);
    write_file(res + "IMAGES/wide.bmp", huge_bmp_header());
    write_file(res + "IMAGES/sparse.bmp", tiny_bmp());
    if (::truncate((res + "IMAGES/sparse.bmp").c_str(), off_t{4} << 30) != 0) __builtin_trap();
    write_file(res + "IMAGES/huge.jpg", huge_jpeg(true));
    write_file(res + "IMAGES/deep.jpg", huge_jpeg(false));
    build_service_table(table);
    table.add(graphics_service_rows());
    table.add(sound_service_rows());
    table.add(window_service_rows());
    table.set(SVC_SLEEP_MS, nullptr);
    table.set(SVC_SHOW_MESSAGE, nullptr);
    table.set(SVC_SHOW_COPY_NOTICE, nullptr);
  }
};

World& world() {
  static World* w = new World;
  return *w;
}

void narrow_arguments(RegisterFile& r, uint8_t n) {
  if (n == SVC_BITMAP_CREATE) {
    r.set_w(0x8E, static_cast<uint16_t>(std::clamp<int32_t>(r.sw(0x8E), -300, 300)));
    r.set_w(0x8C, static_cast<uint16_t>(std::clamp<int32_t>(r.sw(0x8C), -300, 300)));
  } else if (n == SVC_BLOCK_ALLOC) {
    r.set_d(0x3C, r.d(0x3C) & 0xFFFFF);
  } else if (n == SVC_STRETCH_BLIT || n == SVC_STRETCH_BLIT_KEYED) {
    // The smooth copy (negative source width) visits every source pixel
    // under the visible destination: a 30000 x 30000 source is a billion
    // visits, seconds of work that is the call's meaning, not a hang.
    r.set_w(0x86, static_cast<uint16_t>(std::clamp<int32_t>(r.sw(0x86), -2048, 2048)));
    r.set_w(0x84, static_cast<uint16_t>(std::clamp<int32_t>(r.sw(0x84), -2048, 2048)));
  }
}

// ORVA_FUZZ_TRACE=1 lists each call with the argument registers and the
// bitmaps, for reading a crash.
const bool trace = std::getenv("ORVA_FUZZ_TRACE") != nullptr;

void trace_call(Runtime& rt, uint8_t n) {
  const RegisterFile& r = rt.machine.regs;
  std::fprintf(stderr, "svc %u B[EF]=%u D3C=%08x D38=%08x D34=%08x W8E..80=", n, r.b(0xEF), r.d(0x3C), r.d(0x38),
               r.d(0x34));
  for (uint32_t off = 0x8E; off >= 0x80; off -= 2) std::fprintf(stderr, "%d ", r.sw(off));
  std::fprintf(stderr, "\n");
  for (uint32_t h = 0; h < rt.graphics.bitmaps.count; ++h) {
    const Bitmap& b = rt.graphics.bitmaps.slots[h];
    if (!b.occupied()) continue;
    std::fprintf(stderr, "  bitmap %u: %ux%u logical %ux%u orientation %u clip %d,%d-%d,%d\n", h, b.physical_width,
                 b.physical_height, b.logical_width, b.logical_height, b.orientation, b.clip_left, b.clip_top,
                 b.clip_right, b.clip_bottom);
  }
}

}  // namespace

// fontconfig keeps caches it never frees from its first font match (system
// text and printing use it); they are fontconfig's, not the runtime's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = world();
  if (++w.runs % RESET_DATA_EVERY == 0) w.folder.reset_data();

  auto rt = std::make_unique<OwnedRuntime>();
  HeadlessPlatform platform(640, 480);
  fuzz::DispatchingHost host(*rt);
  if (load_image_bytes(rt->machine, w.image) != LoadStatus::Ok) __builtin_trap();
  rt->machine.host = &host;
  rt->platform = &platform;
  rt->services = w.table;
  rt->files.folders.resource_folder = w.folder.resource();
  rt->files.folders.data_folder = w.folder.data();
  rt->files.folders.bundle_path = w.folder.root().string();
  rt->files.folders.display_name = "Fuzz";
  rt->text.fonts = font_file_parse(w.fonts);
  rt->print.viewer.enabled = false;  // printouts are only saved, as headless runs do
  screen_bitmap_create(rt->graphics.bitmaps, 96, 64);
  rt->shell.startup_stage.store(2);
  rt->shell.started.store(true);

  Machine& m = rt->machine;
  const uint32_t memory_size = m.memory.size();
  std::memcpy(m.memory.at(LARGE_PICTURE_NAMES), LARGE_PICTURE_NAME_BYTES, sizeof LARGE_PICTURE_NAME_BYTES);
  FuzzedDataProvider in(data, size);
  for (int step = 0; step < MAX_STEPS && in.remaining_bytes() > 0; ++step) {
    switch (in.ConsumeIntegral<uint8_t>() % 5) {
      case 0: {
        const uint8_t off = in.ConsumeIntegral<uint8_t>();
        m.regs.set_d(off, in.ConsumeIntegral<uint32_t>());
        break;
      }
      case 1: {
        const uint8_t off = in.ConsumeIntegral<uint8_t>();
        m.regs.set_w(off, in.ConsumeIntegral<uint16_t>());
        break;
      }
      case 2: {
        const uint8_t off = in.ConsumeIntegral<uint8_t>();
        m.regs.set_b(off, in.ConsumeIntegral<uint8_t>());
        break;
      }
      case 3: {
        const uint32_t at = in.ConsumeIntegralInRange<uint32_t>(0, memory_size - 1);
        const size_t n = std::min<size_t>(in.ConsumeIntegralInRange<size_t>(0, 64), memory_size - at);
        const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(n);
        if (!bytes.empty()) std::memcpy(m.memory.at(at), bytes.data(), bytes.size());
        break;
      }
      default: {
        const uint8_t n = in.ConsumeIntegralInRange<uint8_t>(0, ServiceTable::MAX_SERVICE);
        if (n == SVC_HOST_EXTENDED) m.regs.set_b(0xEF, in.ConsumeIntegral<uint8_t>());
        narrow_arguments(m.regs, n);
        if (trace) trace_call(*rt, n);
        dispatch_service(*rt, n);
        platform.run_pending_steps();
        break;
      }
    }
  }
  return 0;
}
