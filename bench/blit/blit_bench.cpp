// Speed of the blits, scaled copies and fills on full 1920 x 1080 frames and
// on small tiles, next to memcpy of the same bytes in the same run. Counters:
// Mpix/s is destination pixels per second; memcpy_pct the rate as a share of
// memcpy's rate for the same number of bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "graphics/blit.h"
#include "graphics/drawing.h"
#include "graphics/handle_drawing.h"
#include "graphics/smooth_blit.h"
#include "shell/owned_runtime.h"

namespace orva {
namespace {

constexpr int32_t FRAME_W = 1920, FRAME_H = 1080;
constexpr size_t FRAME_BYTES = size_t(FRAME_W) * FRAME_H * 4;

// memcpy's pixel rate (pixels of 4 bytes per second) over a full frame: the
// best of many single copies, measured once, so that the shares are not
// flattered by a slow moment of the machine.
double memcpy_pixel_rate() {
  static const double rate = [] {
    std::vector<uint8_t> a(FRAME_BYTES, 1), b(FRAME_BYTES, 2);
    double best = 1e9;
    for (int i = 0; i < 60; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      std::memcpy(b.data(), a.data(), FRAME_BYTES);
      benchmark::DoNotOptimize(b.data());
      benchmark::ClobberMemory();
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return double(FRAME_W) * FRAME_H / best;
  }();
  return rate;
}

void report(benchmark::State& state, int64_t pixels_per_iteration) {
  state.SetItemsProcessed(state.iterations() * pixels_per_iteration);
  state.counters["Mpix/s"] =
      benchmark::Counter(double(state.iterations() * pixels_per_iteration) / 1e6, benchmark::Counter::kIsRate);
  state.counters["memcpy_pct"] = benchmark::Counter(
      double(state.iterations() * pixels_per_iteration) / memcpy_pixel_rate() * 100, benchmark::Counter::kIsRate);
}

struct Scene {
  std::unique_ptr<OwnedRuntime> rt = std::make_unique<OwnedRuntime>();
  uint32_t src = 0, dst = 0;

  Scene(int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
    src = bitmap_create(rt->graphics.bitmaps, sw, sh);
    dst = bitmap_create(rt->graphics.bitmaps, dw, dh);
    std::mt19937 random(7);
    Bitmap* s = bitmap_at(rt->graphics.bitmaps, src);
    for (size_t i = 0; i < size_t(sw) * sh * 4; ++i) s->pixels[i] = uint8_t(random());
    // Every 7th pixel magenta: a mask with a realistic mix.
    for (size_t i = 0; i < size_t(sw) * sh; i += 7) {
      s->pixels[i * 4 + 1] = 255;
      s->pixels[i * 4 + 2] = 0;
      s->pixels[i * 4 + 3] = 255;
    }
    bitmap_build_mask(*rt, src, 0x00FF00FF, 0x00FF00FF);
  }
};

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint8_t> a(FRAME_BYTES, 1), b(FRAME_BYTES, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), FRAME_BYTES);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  report(state, int64_t{FRAME_W} * FRAME_H);
}
BENCHMARK(BM_Memcpy);

// Arguments: keyed, inverted, blend level.
void BM_BlitFullFrame(benchmark::State& state) {
  Scene scene(FRAME_W, FRAME_H, FRAME_W, FRAME_H);
  scene.rt->graphics.blend.set(uint8_t(state.range(2)));
  for (auto _ : state) {
    blit(*scene.rt, scene.dst, 0, 0, scene.src, 0, 0, FRAME_W, FRAME_H, state.range(0) != 0, state.range(1) != 0);
    benchmark::ClobberMemory();
  }
  report(state, int64_t{FRAME_W} * FRAME_H);
}
BENCHMARK(BM_BlitFullFrame)
    ->ArgNames({"keyed", "inverted", "blend"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({0, 0, 128})
    ->Args({1, 0, 128});

// Tiles of the given size from random places of a frame to random places of
// another; argument 1: keyed.
void BM_BlitTiles(benchmark::State& state) {
  const int32_t size = int32_t(state.range(0));
  Scene scene(FRAME_W, FRAME_H, FRAME_W, FRAME_H);
  std::mt19937 random(3);
  struct Move {
    int32_t dx, dy, sx, sy;
  };
  std::vector<Move> moves(4096);
  for (Move& m : moves) {
    m = {int32_t(random() % (FRAME_W - size)), int32_t(random() % (FRAME_H - size)),
         int32_t(random() % (FRAME_W - size)), int32_t(random() % (FRAME_H - size))};
  }
  size_t i = 0;
  for (auto _ : state) {
    const Move& m = moves[i++ % moves.size()];
    blit(*scene.rt, scene.dst, m.dx, m.dy, scene.src, m.sx, m.sy, size, size, state.range(1) != 0, false);
  }
  report(state, int64_t{size} * size);
}
BENCHMARK(BM_BlitTiles)->ArgNames({"size", "keyed"})->Args({64, 0})->Args({64, 1})->Args({8, 0})->Args({8, 1});

// The cost of one call for small sprites: the same size x size square copied
// again and again between two small bitmaps (hot in the cache), next to the
// memcpy of its bytes. Arguments: size, keyed.
void BM_BlitSprite(benchmark::State& state) {
  const int32_t size = int32_t(state.range(0));
  Scene scene(64, 64, 64, 64);
  const bool keyed = state.range(1) != 0;
  for (auto _ : state) {
    blit(*scene.rt, scene.dst, 20, 10, scene.src, 3, 5, size, size, keyed, false);
    benchmark::ClobberMemory();
  }
  report(state, int64_t{size} * size);
}
BENCHMARK(BM_BlitSprite)->ArgNames({"size", "keyed"})->Args({1, 0})->Args({1, 1})->Args({8, 0})->Args({8, 1});

// The same to the screen, which also reports the rectangle it touched.
void BM_BlitSpriteToScreen(benchmark::State& state) {
  const int32_t size = int32_t(state.range(0));
  Scene scene(64, 64, 8, 8);
  screen_bitmap_create(scene.rt->graphics.bitmaps, 640, 480);
  scene.rt->graphics.launched = true;
  const bool keyed = state.range(1) != 0;
  for (auto _ : state) {
    blit(*scene.rt, SCREEN_BITMAP, 20, 10, scene.src, 3, 5, size, size, keyed, false);
    benchmark::ClobberMemory();
  }
  report(state, int64_t{size} * size);
}
BENCHMARK(BM_BlitSpriteToScreen)->ArgNames({"size", "keyed"})->Args({1, 0})->Args({8, 1});

// memcpy of a sprite's bytes, size rows of size pixels.
void BM_MemcpySprite(benchmark::State& state) {
  const int32_t size = int32_t(state.range(0));
  std::vector<uint8_t> a(64 * 64 * 4, 1), b(64 * 64 * 4, 2);
  for (auto _ : state) {
    for (int32_t r = 0; r < size; ++r) {
      std::memcpy(b.data() + (10 + r) * 256 + 80, a.data() + (5 + r) * 256 + 12, size_t(size) * 4);
    }
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  report(state, int64_t{size} * size);
}
BENCHMARK(BM_MemcpySprite)->ArgName("size")->Arg(1)->Arg(8);

void BM_StretchDouble(benchmark::State& state) {
  Scene scene(FRAME_W / 2, FRAME_H / 2, FRAME_W, FRAME_H);
  for (auto _ : state) {
    stretch_blit(*scene.rt, scene.dst, 0, 0, FRAME_W, FRAME_H, scene.src, 0, 0, FRAME_W / 2, FRAME_H / 2,
                 state.range(0) != 0);
    benchmark::ClobberMemory();
  }
  report(state, int64_t{FRAME_W} * FRAME_H);
}
BENCHMARK(BM_StretchDouble)->ArgName("keyed")->Arg(0)->Arg(1);

void BM_SmoothHalve(benchmark::State& state) {
  Scene scene(FRAME_W, FRAME_H, FRAME_W / 2, FRAME_H / 2);
  for (auto _ : state) {
    smooth_blit(*scene.rt, scene.dst, 0, 0, FRAME_W / 2, FRAME_H / 2, scene.src, 0, 0, FRAME_W, FRAME_H,
                state.range(0) != 0);
    benchmark::ClobberMemory();
  }
  report(state, int64_t{FRAME_W / 2} * (FRAME_H / 2));
}
BENCHMARK(BM_SmoothHalve)->ArgName("keyed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SmoothDouble(benchmark::State& state) {
  Scene scene(FRAME_W / 2, FRAME_H / 2, FRAME_W, FRAME_H);
  for (auto _ : state) {
    smooth_blit(*scene.rt, scene.dst, 0, 0, FRAME_W, FRAME_H, scene.src, 0, 0, FRAME_W / 2, FRAME_H / 2,
                state.range(0) != 0);
    benchmark::ClobberMemory();
  }
  report(state, int64_t{FRAME_W} * FRAME_H);
}
BENCHMARK(BM_SmoothDouble)->ArgName("keyed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Factors that are not whole numbers: a full frame to two thirds of its
// size and back, so that every destination pixel meets fractional coverage.
void BM_SmoothShrinkTwoThirds(benchmark::State& state) {
  Scene scene(FRAME_W, FRAME_H, FRAME_W * 2 / 3, FRAME_H * 2 / 3);
  for (auto _ : state) {
    smooth_blit(*scene.rt, scene.dst, 0, 0, FRAME_W * 2 / 3, FRAME_H * 2 / 3, scene.src, 0, 0, FRAME_W, FRAME_H,
                state.range(0) != 0);
    benchmark::ClobberMemory();
  }
  report(state, int64_t{FRAME_W * 2 / 3} * (FRAME_H * 2 / 3));
}
BENCHMARK(BM_SmoothShrinkTwoThirds)->ArgName("keyed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SmoothEnlargeThreeHalves(benchmark::State& state) {
  Scene scene(FRAME_W * 2 / 3, FRAME_H * 2 / 3, FRAME_W, FRAME_H);
  for (auto _ : state) {
    smooth_blit(*scene.rt, scene.dst, 0, 0, FRAME_W, FRAME_H, scene.src, 0, 0, FRAME_W * 2 / 3, FRAME_H * 2 / 3,
                state.range(0) != 0);
    benchmark::ClobberMemory();
  }
  report(state, int64_t{FRAME_W} * FRAME_H);
}
BENCHMARK(BM_SmoothEnlargeThreeHalves)->ArgName("keyed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Argument: blend level.
void BM_FillRectFullFrame(benchmark::State& state) {
  Scene scene(8, 8, FRAME_W, FRAME_H);
  scene.rt->graphics.blend.set(uint8_t(state.range(0)));
  for (auto _ : state) {
    fill_rect(*scene.rt, scene.dst, 0, 0, FRAME_W, FRAME_H, 0x00336699, COLOUR_NONE);
    benchmark::ClobberMemory();
  }
  report(state, int64_t{FRAME_W} * FRAME_H);
}
BENCHMARK(BM_FillRectFullFrame)->ArgName("blend")->Arg(0)->Arg(128);

}  // namespace
}  // namespace orva
