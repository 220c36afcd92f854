#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "demo_art.h"

namespace orva::demo_assets {

namespace {

// One note of a simple voice: a sine with a second harmonic, a short attack
// and an exponential decay, frequency gliding from f0 to f1.
void add_tone(std::vector<float>& out, double start_s, double length_s, double f0, double f1, double gain,
              double harmonic = 0.3) {
  const size_t first = size_t(start_s * SOUND_RATE);
  const size_t n = size_t(length_s * SOUND_RATE);
  if (out.size() < first + n) out.resize(first + n, 0.0f);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / SOUND_RATE;
    const double f = f0 + (f1 - f0) * (double(i) / n);
    phase += 2 * std::numbers::pi * f / SOUND_RATE;
    const double attack = std::min(1.0, t / 0.004);
    const double decay = std::exp(-4.0 * t / length_s);
    out[first + i] += float(gain * attack * decay * (std::sin(phase) + harmonic * std::sin(2 * phase)));
  }
}

std::vector<int16_t> to_pcm(const std::vector<float>& in) {
  std::vector<int16_t> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    // A short fade at the end so that no sound stops with a click.
    const double fade = std::min(1.0, double(in.size() - i) / (SOUND_RATE * 0.005));
    out[i] = int16_t(std::clamp(in[i] * fade, -1.0, 1.0) * 30000);
  }
  return out;
}

double note_hz(int midi_note) { return 440.0 * std::pow(2.0, (midi_note - 69) / 12.0); }

}  // namespace

std::vector<int16_t> catch_sound() {
  std::vector<float> s;
  add_tone(s, 0.00, 0.12, 880, 1320, 0.45);
  add_tone(s, 0.06, 0.16, 1320, 1760, 0.30);
  return to_pcm(s);
}

std::vector<int16_t> miss_sound() {
  std::vector<float> s;
  add_tone(s, 0.0, 0.18, 180, 110, 0.6, 0.5);
  return to_pcm(s);
}

std::vector<int16_t> level_sound() {
  std::vector<float> s;
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) add_tone(s, i * 0.09, 0.30, note_hz(notes[i]), note_hz(notes[i]), 0.3);
  return to_pcm(s);
}

std::vector<int16_t> over_sound() {
  std::vector<float> s;
  const int notes[] = {67, 63, 60};
  for (int i = 0; i < 3; ++i) add_tone(s, i * 0.22, 0.40, note_hz(notes[i]), note_hz(notes[i]) * 0.98, 0.35);
  return to_pcm(s);
}

std::vector<int16_t> click_sound() {
  std::vector<float> s;
  add_tone(s, 0.0, 0.03, 2000, 1800, 0.3, 0.0);
  return to_pcm(s);
}

bool write_meadow_music(const std::string& path) {
  constexpr uint16_t DIVISION = 480;  // ticks per quarter note
  constexpr uint32_t BAR = DIVISION * 4;
  auto note = [](MidiTrack& t, int channel, uint32_t at, uint32_t len, int key, int velocity) {
    t.push_back({at, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity)}});
    t.push_back({at + len, {uint8_t(0x80 | channel), uint8_t(key), 0}});
  };
  // Track 0: tempo (96 beats a minute) and metre 4/4.
  MidiTrack tempo;
  const uint32_t us_per_beat = 60000000 / 96;
  tempo.push_back({0, {0xFF, 0x51, 0x03, uint8_t(us_per_beat >> 16), uint8_t(us_per_beat >> 8), uint8_t(us_per_beat)}});
  tempo.push_back({0, {0xFF, 0x58, 0x04, 4, 2, 24, 8}});
  // Track 1: the melody on a celesta-like voice (program 8), channel 0.
  MidiTrack melody;
  melody.push_back({0, {0xC0, 8}});
  // Eight bars in C major, eighth notes (0 is a rest).
  const int tune[8][8] = {{72, 76, 79, 76, 74, 77, 81, 77}, {76, 79, 84, 79, 77, 76, 74, 0},
                          {69, 72, 76, 72, 71, 74, 77, 74}, {72, 71, 69, 67, 69, 71, 72, 0},
                          {72, 76, 79, 76, 77, 81, 84, 81}, {79, 77, 76, 74, 76, 77, 79, 0},
                          {77, 76, 74, 72, 71, 72, 74, 71}, {72, 67, 64, 67, 72, 0, 0, 0}};
  for (int bar = 0; bar < 8; ++bar) {
    for (int i = 0; i < 8; ++i) {
      if (tune[bar][i]) note(melody, 0, bar * BAR + i * DIVISION / 2, DIVISION / 2 - 20, tune[bar][i], 84);
    }
  }
  // Track 2: bass (program 32, channel 1) and soft chords (program 89 pad, channel 2).
  MidiTrack accompaniment;
  accompaniment.push_back({0, {0xC1, 32}});
  accompaniment.push_back({0, {0xC2, 89}});
  const int roots[8] = {48, 53, 45, 43, 48, 52, 41, 48};  // C F Am G C Em F C
  const int third[8] = {4, 4, 3, 4, 4, 3, 4, 4};
  for (int bar = 0; bar < 8; ++bar) {
    const uint32_t at = bar * BAR;
    note(accompaniment, 1, at, DIVISION * 2 - 30, roots[bar] - 12, 90);
    note(accompaniment, 1, at + DIVISION * 2, DIVISION * 2 - 30, roots[bar] - 5, 80);
    for (int k : {0, third[bar], 7}) note(accompaniment, 2, at, BAR - 40, roots[bar] + 12 + k, 46);
  }
  return write_midi(path, DIVISION, {tempo, melody, accompaniment}, 8 * BAR);
}

}  // namespace orva::demo_assets
