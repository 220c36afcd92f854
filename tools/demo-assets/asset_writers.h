// File encoders for the demo's assets: BMP (8-bit palette and 24-bit), JPEG
// (through libjpeg), WAV (16-bit PCM mono) and Standard MIDI Files (format 1).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orva::demo_assets {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A true-colour picture, rows top first.
struct Picture {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Picture(int w, int h, Rgb fill = {}) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  Rgb& at(int x, int y) { return pixels[size_t(y) * width + x]; }
  const Rgb& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// A palette picture: one index a pixel into up to 256 colours.
struct PalettePicture {
  int width = 0, height = 0;
  std::vector<Rgb> palette;
  std::vector<uint8_t> indices;
  PalettePicture(int w, int h) : width(w), height(h), indices(size_t(w) * h, 0) {}
};

// Each writer returns false when the file cannot be written.
bool write_bmp24(const std::string& path, const Picture& picture);
bool write_bmp8(const std::string& path, const PalettePicture& picture);
bool write_jpeg(const std::string& path, const Picture& picture, int quality);
bool write_wav(const std::string& path, int sample_rate, const std::vector<int16_t>& samples);

// One MIDI event at an absolute tick of its track.
struct MidiEvent {
  uint32_t tick = 0;
  std::vector<uint8_t> bytes;  // status byte and data, or 0xFF meta events
};
using MidiTrack = std::vector<MidiEvent>;
// Writes a format-1 file; the events of each track are sorted by tick (stable)
// and an end-of-track event is added at `end_tick`.
bool write_midi(const std::string& path, uint16_t division, std::vector<MidiTrack> tracks, uint32_t end_tick);

// A write-to-a-folder helper: makes `folder` (and its parents) if needed.
bool make_folders(const std::string& folder);

}  // namespace orva::demo_assets
