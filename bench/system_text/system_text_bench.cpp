// Cost of one line of system-font text with its font in the cache: drawn
// over the destination's pixels, over a background colour, centred (two
// renderings), measured only, and cut at a space; and the cost of making a
// font for a pixel size (what the cache saves).
#include <benchmark/benchmark.h>

#include <memory>

#include "graphics/bitmap.h"
#include "graphics/system_text.h"
#include "graphics/system_text_font_cache.h"
#include "graphics/system_text_style.h"
#include "shell/owned_runtime.h"

namespace orva {
namespace {

constexpr const char* LINE = "The quick brown fox jumps over the lazy dog";

void draw_line(benchmark::State& state, uint16_t flags, uint32_t background, int32_t box) {
  auto rt = std::make_unique<OwnedRuntime>();
  system_text_init(*rt, 0);
  const uint32_t dst = bitmap_create(rt->graphics.bitmaps, 800, 100);
  SystemTextRequest r;
  r.destination = dst;
  r.text = LINE;
  r.x = 10;
  r.y = 10;
  r.box_width = box;
  r.size = static_cast<int32_t>(state.range(0));
  r.flags = flags;
  r.background = background;
  for (auto _ : state) benchmark::DoNotOptimize(draw_system_text(*rt, r));
  state.SetItemsProcessed(state.iterations());
}

void BM_OverDestination(benchmark::State& s) { draw_line(s, 0, COLOUR_NONE, 780); }
void BM_OverBackground(benchmark::State& s) { draw_line(s, 0, 0x00FFFFFF, 780); }
void BM_CentredOverDestination(benchmark::State& s) { draw_line(s, STYLE_CENTRE, COLOUR_NONE, 780); }
void BM_MeasureOnly(benchmark::State& s) { draw_line(s, STYLE_MEASURE_ONLY, COLOUR_NONE, 780); }
void BM_CutAtSpace(benchmark::State& s) { draw_line(s, STYLE_CUT_AT_SPACE, COLOUR_NONE, 200); }

BENCHMARK(BM_OverDestination)->Arg(14)->Arg(32);
BENCHMARK(BM_OverBackground)->Arg(14)->Arg(32);
BENCHMARK(BM_CentredOverDestination)->Arg(14)->Arg(32);
BENCHMARK(BM_MeasureOnly)->Arg(14)->Arg(32);
BENCHMARK(BM_CutAtSpace)->Arg(14)->Arg(32);

void BM_MakeFontForPixelSize(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  const std::unique_ptr<SystemFonts> fonts = make_system_fonts(SystemFontsVariant::cairo);
  for (auto _ : state) benchmark::DoNotOptimize(make_font_for_pixel_size(*fonts, "Helvetica", size));
}
BENCHMARK(BM_MakeFontForPixelSize)->Arg(14)->Arg(64)->Arg(256);

}  // namespace
}  // namespace orva
