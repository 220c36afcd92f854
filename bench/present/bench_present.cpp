// Presenting the screen through SDL (the offscreen driver, no X server):
// the cost of converting and showing a full 1920 x 1080 frame against a
// 64 x 64 one, and the time from the end of an event that drew a rectangle
// to the end of its paint pass (what the VM thread waits for).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/dirty_rect.h"
#include "platform/window/sdl/sdl_platform.h"
#include "platform/window/sdl/sdl_platform_convert.h"
#include "shell/owned_runtime.h"
#include "shell/presentation.h"
#include "shell/startup.h"

namespace {

using namespace orva;

std::unique_ptr<SdlPlatform> make_platform() {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_RENDER_DRIVER", "software", 0);  // the renderer every display has
  std::string error;
  auto p = SdlPlatform::create(SdlOptions{}, error);
  if (p) p->create_window("bench");
  return p;
}

SdlPlatform* platform() {
  static std::unique_ptr<SdlPlatform> p = make_platform();
  return p.get();
}

void BM_PresentRect(benchmark::State& state) {
  SdlPlatform* p = platform();
  if (!p) {
    state.SkipWithError("no SDL video");
    return;
  }
  const int w = 1920, h = 1080;
  const int rw = static_cast<int>(state.range(0)), rh = static_cast<int>(state.range(1));
  std::vector<uint8_t> pixels(size_t(w) * h * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  const ScreenPixels screen{pixels.data(), w * 4, w, h};
  for (auto _ : state) {
    p->present_pixels(screen, {0, 0, rw, rh});
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{rw} * rh * 4);
  state.SetLabel(SDL_GetPixelFormatName(p->texture_format()));
}
BENCHMARK(BM_PresentRect)->Args({64, 64})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// memcpy of the same rectangle's bytes, row by row between two frames: the
// figure presenting a rectangle is held against.
void BM_MemcpyRect(benchmark::State& state) {
  const int w = 1920, h = 1080;
  const int rw = static_cast<int>(state.range(0)), rh = static_cast<int>(state.range(1));
  std::vector<uint8_t> src(size_t(w) * h * 4, 0x5A), dst(size_t(w) * h * 4);
  for (auto _ : state) {
    for (int y = 0; y < rh; ++y)
      std::memcpy(dst.data() + size_t(y) * w * 4, src.data() + size_t(y) * w * 4, size_t(rw) * 4);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{rw} * rh * 4);
}
BENCHMARK(BM_MemcpyRect)->Args({8, 8})->Args({64, 64})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// The conversion alone, into plain memory.
void BM_SwapOnly(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::vector<uint8_t> src(size_t(w) * h * 4, 0x5A), dst(size_t(w) * h * 4);
  for (auto _ : state) {
    swap_pixels_to_argb(dst.data(), size_t(w) * 4, src.data(), size_t(w) * 4, w, h);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{w} * h * 4);
}
BENCHMARK(BM_SwapOnly)->Args({64, 64})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// Presents the rectangle state.range(0) x state.range(1) of a full frame,
// then shows it in the window with `show`.
template <typename Show>
void present_and_show(benchmark::State& state, Show show) {
  SdlPlatform* p = platform();
  if (!p) {
    state.SkipWithError("no SDL video");
    return;
  }
  const int w = 1920, h = 1080;
  const int rw = static_cast<int>(state.range(0)), rh = static_cast<int>(state.range(1));
  std::vector<uint8_t> pixels(size_t(w) * h * 4, 0x40);
  const ScreenPixels screen{pixels.data(), w * 4, w, h};
  for (auto _ : state) {
    p->present_pixels(screen, {0, 0, rw, rh});
    show(*p);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{rw} * rh * 4);
}

// The copy into the texture and the render of the whole window.
void BM_PresentAndRender(benchmark::State& state) {
  present_and_show(state, [](SdlPlatform& p) { p.render(); });
}
BENCHMARK(BM_PresentAndRender)->Args({8, 8})->Args({64, 64})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// The copy into the texture and the showing of only what it changed, as a
// paint does (with the software renderer, only that part of the window is
// drawn and sent).
void BM_PresentAndRenderChanged(benchmark::State& state) {
  present_and_show(state, [](SdlPlatform& p) { p.render_changed(); });
}
BENCHMARK(BM_PresentAndRenderChanged)->Args({8, 8})->Args({64, 64})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// A VM-side thread ends an event that drew a rectangle (flush_screen) and
// waits for the paint; the main thread serves the request as its loop does.
void BM_EventToPaint(benchmark::State& state) {
  SdlPlatform* p = platform();
  if (!p) {
    state.SkipWithError("no SDL video");
    return;
  }
  const int size = static_cast<int>(state.range(0));
  auto rt = std::make_unique<OwnedRuntime>();
  rt->platform = p;
  reset_screen(*rt, 1920, 1080);
  rt->shell.startup_stage.store(2);
  rt->graphics.launched.store(true);
  Shell shell(*rt);
  std::atomic<int> go{0}, done{0};
  std::atomic<bool> quit{false};
  std::atomic<int64_t> last_ns{0};
  std::thread vm([&] {
    int seen = 0;
    while (!quit.load()) {
      go.wait(seen);
      seen = go.load();
      if (quit.load()) break;
      dirty_rect_add(rt->graphics, 0, 0, size, size);
      const auto t0 = std::chrono::steady_clock::now();
      flush_screen(*rt);
      const auto t1 = std::chrono::steady_clock::now();
      last_ns.store(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
      done.fetch_add(1);
      done.notify_one();
    }
  });
  int expected = 0;
  for (auto _ : state) {
    go.fetch_add(1);
    go.notify_one();
    ++expected;
    while (done.load() != expected) p->pump(shell);
    state.SetIterationTime(static_cast<double>(last_ns.load()) * 1e-9);
  }
  quit.store(true);
  go.fetch_add(1);
  go.notify_one();
  vm.join();
  rt->platform = nullptr;
}
BENCHMARK(BM_EventToPaint)->Arg(64)->Arg(1080)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
