#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "demo_art.h"

namespace orva::demo_assets {

namespace {

// A small deterministic generator, so that every build draws the same stars.
struct Lcg {
  uint32_t state;
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  int below(int n) { return int(next() % uint32_t(n)); }
};

uint8_t mix8(uint8_t a, uint8_t b, double t) { return uint8_t(std::clamp(a + (b - a) * t, 0.0, 255.0) + 0.5); }
Rgb mix(Rgb a, Rgb b, double t) { return {mix8(a.r, b.r, t), mix8(a.g, b.g, t), mix8(a.b, b.b, t)}; }

}  // namespace

Picture meadow_background() {
  constexpr int W = 640, H = 480;
  Picture p(W, H);
  const Rgb sky_top{8, 10, 38}, sky_low{52, 36, 92};
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) p.at(x, y) = mix(sky_top, sky_low, double(y) / H);
  }
  // Stars, a few of them brighter.
  Lcg rng{20261218};
  for (int i = 0; i < 140; ++i) {
    const int x = rng.below(W), y = rng.below(300);
    const uint8_t v = uint8_t(150 + rng.below(105));
    p.at(x, y) = {v, v, uint8_t(std::min(255, v + 20))};
    if (i % 9 == 0 && x > 0 && x < W - 1 && y > 0) {
      p.at(x - 1, y) = p.at(x + 1, y) = p.at(x, y - 1) = p.at(x, y + 1) = mix(p.at(x, y), sky_top, 0.5);
    }
  }
  // The moon with a soft halo.
  const double mx = 520, my = 84, mr = 30;
  for (int y = 0; y < 200; ++y) {
    for (int x = 400; x < W; ++x) {
      const double d = std::hypot(x - mx, y - my);
      if (d < mr) {
        const double shade = 0.85 + 0.15 * std::cos((x - mx + y - my) / 18.0);
        p.at(x, y) = mix({200, 200, 170}, {250, 246, 214}, shade);
      } else if (d < mr * 3) {
        p.at(x, y) = mix(p.at(x, y), {140, 130, 170}, 0.35 * (1 - (d - mr) / (mr * 2)));
      }
    }
  }
  // Three rows of hills, nearer ones darker and greener.
  const struct {
    double base, amp, freq, phase;
    Rgb colour;
  } hills[] = {
      {330, 26, 0.011, 0.4, {30, 42, 70}}, {372, 20, 0.017, 2.1, {18, 52, 44}}, {414, 14, 0.023, 4.0, {10, 40, 24}}};
  for (const auto& h : hills) {
    for (int x = 0; x < W; ++x) {
      const int top = int(h.base + h.amp * std::sin(x * h.freq + h.phase) +
                          h.amp * 0.4 * std::sin(x * h.freq * 2.7 + h.phase * 1.3));
      for (int y = std::max(0, top); y < H; ++y) p.at(x, y) = mix(h.colour, {4, 18, 10}, double(y - top) / 160);
    }
  }
  // Grass blades along the bottom.
  for (int i = 0; i < 500; ++i) {
    const int x0 = rng.below(W), len = 8 + rng.below(22);
    const double lean = (rng.below(200) - 100) / 400.0;
    const Rgb c = mix({20, 70, 30}, {50, 110, 50}, rng.below(100) / 100.0);
    for (int k = 0; k < len; ++k) {
      const int x = x0 + int(lean * k), y = H - 1 - k;
      if (x >= 0 && x < W) p.at(x, y) = mix(c, p.at(x, y), double(k) / len * 0.6);
    }
  }
  return p;
}

Picture firefly_sprite() {
  constexpr int S = 32;
  Picture p(S, S, KEY_COLOUR);
  const double c = (S - 1) / 2.0;
  // The glow: bright yellow-green at the centre, fading to the night blue of
  // the meadow at the rim (the key mask is all-or-nothing, so the fade is
  // painted against the colour the sprite is usually seen on).
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      const double d = std::hypot(x - c, y - c) / (S / 2.0);
      if (d < 1.0) p.at(x, y) = mix({255, 250, 150}, {30, 26, 72}, std::pow(d, 0.6));
    }
  }
  // Wings: two pale ellipses above the body.
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      const double l = std::pow((x - (c - 5)) / 5.0, 2) + std::pow((y - (c - 5)) / 3.0, 2);
      const double r = std::pow((x - (c + 5)) / 5.0, 2) + std::pow((y - (c - 5)) / 3.0, 2);
      if (l < 1 || r < 1) p.at(x, y) = mix(p.at(x, y), {220, 235, 255}, 0.6);
    }
  }
  // Body: a dark oval with a glowing tail.
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      const double b = std::pow((x - c) / 3.0, 2) + std::pow((y - c + 2) / 6.0, 2);
      if (b < 1) p.at(x, y) = y > c + 1 ? Rgb{250, 255, 120} : Rgb{60, 40, 30};
    }
  }
  p.at(0, 0) = KEY_COLOUR;
  return p;
}

PalettePicture jar_icon() {
  constexpr int W = 40, H = 56;
  PalettePicture p(W, H);
  // 0 key, 1 glass rim, 2 glass body, 3 lid, 4 lid shine, 5 highlight.
  p.palette = {KEY_COLOUR, {170, 210, 235}, {40, 70, 100}, {120, 80, 40}, {180, 130, 70}, {235, 245, 255}};
  auto set = [&](int x, int y, uint8_t i) {
    if (x >= 0 && x < W && y >= 0 && y < H) p.indices[size_t(y) * W + x] = i;
  };
  for (int y = 0; y < 8; ++y) {
    for (int x = 8; x < 32; ++x) set(x, y, y < 2 ? 4 : 3);
  }
  for (int y = 8; y < H; ++y) {
    const int inset = y < 14 ? 6 : (y > H - 5 ? 2 + (y - (H - 5)) : 2);
    for (int x = inset; x < W - inset; ++x) {
      const bool edge = x == inset || x == W - inset - 1 || y == H - 1 || y == 8;
      set(x, y, edge ? 1 : 2);
    }
  }
  for (int y = 16; y < H - 8; ++y) set(8, y, 5), set(9, y, 5);
  return p;
}

PalettePicture moth_sprite() {
  constexpr int S = 32;
  PalettePicture p(S, S);
  // 0 key, 1 dark outline, 2 wing grey, 3 wing light, 4 body brown.
  p.palette = {KEY_COLOUR, {40, 36, 40}, {120, 112, 110}, {170, 160, 150}, {80, 60, 45}};
  const double c = (S - 1) / 2.0;
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      const double dx = std::abs(x - c), dy = y - c;
      const double wing = std::pow((dx - 7) / 8.0, 2) + std::pow((dy + 1) / 9.0, 2);
      uint8_t i = 0;
      if (wing < 1.0) i = wing > 0.75 ? 1 : (wing < 0.25 ? 3 : 2);
      if (std::pow(dx / 2.5, 2) + std::pow(dy / 9.0, 2) < 1) i = 4;
      p.indices[size_t(y) * S + x] = i;
    }
  }
  p.indices[0] = 0;
  return p;
}

}  // namespace orva::demo_assets
