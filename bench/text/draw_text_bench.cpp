// Glyphs per second drawn by draw_text for one line of text: wholly inside
// the clip (the untested fast path), cut by the clip (the tested path), and
// blended.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/bitmap_text.h"
#include "graphics/handle_drawing.h"
#include "graphics/text_styles.h"
#include "shell/owned_runtime.h"

namespace orva {
namespace {

void put_u16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// One font of height 14: every glyph 8 x 11 with about 40 % ink, advance 9,
// like a text face at a reading size.
std::vector<uint8_t> bench_fonts_file() {
  std::mt19937 random(7);
  std::vector<uint8_t> file(6 + 6 + 4 * 192, 0);
  put_u16(file, 0, 1);
  put_u32(file, 2, 6);
  put_u16(file, 6, 14);
  put_u16(file, 8, 11);
  for (int k = 0; k < 192; ++k) {
    put_u32(file, 12 + 4 * k, static_cast<uint32_t>(file.size()));
    file.insert(file.end(), {8, 2, 11, 9});
    for (int r = 0; r < 11; ++r) {
      uint8_t row = 0;
      for (int bit = 0; bit < 8; ++bit)
        if (random() % 10 < 4) row |= static_cast<uint8_t>(1u << bit);
      file.push_back(row);
    }
  }
  return file;
}

struct TextBench {
  std::unique_ptr<OwnedRuntime> rt = std::make_unique<OwnedRuntime>();
  uint32_t handle = 0;
  std::string line = "The quick brown fox jumps over the lazy dog, 0123456789 times.";

  TextBench() {
    rt->text.fonts = font_file_parse(bench_fonts_file());
    set_text_style(rt->text, -1, 0x00FFFFFF, 0);
    handle = bitmap_create(rt->graphics.bitmaps, 640, 480);
  }
  void draw(int32_t x, int32_t y) {
    draw_text(*rt, rt->text, handle, x, y, std::span<uint8_t>(reinterpret_cast<uint8_t*>(line.data()), line.size()));
  }
};

void BM_DrawTextInsideClip(benchmark::State& state) {
  TextBench b;
  for (auto _ : state) b.draw(10, 100);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.line.size()));
}
BENCHMARK(BM_DrawTextInsideClip);

void BM_DrawTextClipped(benchmark::State& state) {
  TextBench b;
  // The clip's top edge runs through the line: every glyph takes the clipped path.
  bitmap_set_clip(*bitmap_at(b.rt->graphics.bitmaps, b.handle), 0, 105, 640, 375);
  for (auto _ : state) b.draw(10, 100);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.line.size()));
}
BENCHMARK(BM_DrawTextClipped);

void BM_DrawTextInsideClipBlended(benchmark::State& state) {
  TextBench b;
  b.rt->graphics.blend.set(100);
  for (auto _ : state) b.draw(10, 100);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.line.size()));
}
BENCHMARK(BM_DrawTextInsideClipBlended);

void BM_DrawTextWithBackground(benchmark::State& state) {
  TextBench b;
  set_text_style(b.rt->text, 0x00203040, 0x00FFFFFF, 0);
  for (auto _ : state) b.draw(10, 100);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.line.size()));
}
BENCHMARK(BM_DrawTextWithBackground);

}  // namespace
}  // namespace orva
