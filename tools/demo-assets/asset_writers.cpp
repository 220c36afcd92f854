/*
 * Writes pictures, sound and music as BMP, JPEG, WAV and MIDI files. Apart from JPEG, which
 * libjpeg streams to an open file, a format is built whole in a byte vector and handed to
 * write_bytes in one go. That lets sizes be worked out before the headers that hold them. BMP and
 * WAV numbers go low byte first, MIDI numbers high byte first. Results are reported as true or
 * false.
 */
#include "asset_writers.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include <jpeglib.h>

namespace orva::demo_assets {

namespace {

// Stores the low byte first and drops what is above 16 bits: 0x1234 gives 34 12.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
// For the lengths in MIDI chunks: 6 gives 00 00 00 06.
void put32be(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // A failed open leaves the stream in a failed state and the write then does nothing, so one test
  // at the end covers both.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// BITMAPFILEHEADER and BITMAPINFOHEADER of a bottom-up, uncompressed BMP.
std::vector<uint8_t> bmp_header(int width, int height, int bits, uint32_t colours, uint32_t row_bytes) {
  // Pixels start after both headers and the palette: at byte 54 with no palette, at 1078 with 256
  // colours.
  const uint32_t offset = 14 + 40 + colours * 4;
  const uint32_t image = row_bytes * uint32_t(height);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  put32(out, offset + image);
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, uint32_t(width));
  // A positive height means the bottom row comes first, so the callers must add their rows from
  // the last to the first.
  put32(out, uint32_t(height));
  put16(out, 1);
  put16(out, uint32_t(bits));
  put32(out, 0);  // no compression
  put32(out, image);
  put32(out, 2835);  // 72 dots per inch
  put32(out, 2835);
  put32(out, colours);
  put32(out, 0);
  return out;
}

}  // namespace

bool write_bmp24(const std::string& path, const Picture& p) {
  // BMP rows are padded to a multiple of 4 bytes. A width of 5 takes 15 bytes and is rounded up to
  // 16.
  const uint32_t row_bytes = (uint32_t(p.width) * 3 + 3) & ~3u;
  std::vector<uint8_t> out = bmp_header(p.width, p.height, 24, 0, row_bytes);
  for (int y = p.height - 1; y >= 0; --y) {
    const size_t start = out.size();
    for (int x = 0; x < p.width; ++x) {
      const Rgb& c = p.at(x, y);
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    // Fills the padding with zeros, counted from the start of this row.
    out.resize(start + row_bytes, 0);
  }
  return write_bytes(path, out);
}

bool write_bmp8(const std::string& path, const PalettePicture& p) {
  const uint32_t row_bytes = (uint32_t(p.width) + 3) & ~3u;
  // A pixel is one byte, so palette entries past 256 could not be reached and are not written. The
  // header needs this same count to place the pixels.
  const uint32_t colours = uint32_t(std::min<size_t>(p.palette.size(), 256));
  std::vector<uint8_t> out = bmp_header(p.width, p.height, 8, colours, row_bytes);
  for (uint32_t i = 0; i < colours; ++i) {
    out.push_back(p.palette[i].b);
    out.push_back(p.palette[i].g);
    out.push_back(p.palette[i].r);
    out.push_back(0);
  }
  for (int y = p.height - 1; y >= 0; --y) {
    const size_t start = out.size();
    for (int x = 0; x < p.width; ++x) out.push_back(p.indices[size_t(y) * p.width + x]);
    out.resize(start + row_bytes, 0);
  }
  return write_bytes(path, out);
}

bool write_jpeg(const std::string& path, const Picture& p, int quality) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);  // the encoder only fails on a full disk: exiting is fine here
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = JDIMENSION(p.width);
  cinfo.image_height = JDIMENSION(p.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that must be set first; the quality comes
  // after, as the defaults would overwrite it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(p.width) * 3);
  // jpeg_write_scanlines moves next_scanline on, which is what ends this loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = int(cinfo.next_scanline);
    for (int x = 0; x < p.width; ++x) {
      row[size_t(x) * 3] = p.at(x, y).r;
      row[size_t(x) * 3 + 1] = p.at(x, y).g;
      row[size_t(x) * 3 + 2] = p.at(x, y).b;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Writes out what the encoder still holds, so it must come before the file is closed.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // Closing flushes the last buffered bytes, so a write error may show only here.
  return std::fclose(file) == 0;
}

bool write_wav(const std::string& path, int rate, const std::vector<int16_t>& samples) {
  const uint32_t data = uint32_t(samples.size() * 2);
  std::vector<uint8_t> out;
  for (char c : std::string("RIFF")) out.push_back(uint8_t(c));
  // Counts what follows this field: 36 more header bytes and the samples, in a file of 44 + data
  // bytes.
  put32(out, 36 + data);
  for (char c : std::string("WAVEfmt ")) out.push_back(uint8_t(c));
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, uint32_t(rate));
  // Bytes per second, at 2 bytes a sample: a rate of 44100 gives 88200.
  put32(out, uint32_t(rate) * 2);
  put16(out, 2);
  put16(out, 16);
  for (char c : std::string("data")) out.push_back(uint8_t(c));
  put32(out, data);
  for (int16_t s : samples) put16(out, uint16_t(s));
  return write_bytes(path, out);
}

// The tracks are taken by value because each is sorted and given an end event here.
bool write_midi(const std::string& path, uint16_t division, std::vector<MidiTrack> tracks, uint32_t end_tick) {
  std::vector<uint8_t> out;
  for (char c : std::string("MThd")) out.push_back(uint8_t(c));
  put32be(out, 6);
  out.push_back(0);
  out.push_back(1);  // format 1
  out.push_back(uint8_t(tracks.size() >> 8));
  out.push_back(uint8_t(tracks.size()));
  out.push_back(uint8_t(division >> 8));
  out.push_back(uint8_t(division));
  for (MidiTrack& track : tracks) {
    // Events on the same tick must keep the order they were added in, hence the stable sort.
    std::stable_sort(track.begin(), track.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
    // The end-of-track event falls on `end_tick`, or on the last event if that is later, so the
    // delta to it never goes below zero.
    track.push_back({std::max(end_tick, track.empty() ? 0u : track.back().tick), {0xFF, 0x2F, 0x00}});
    std::vector<uint8_t> body;
    uint32_t now = 0;
    for (const MidiEvent& e : track) {
      // Delta time as a variable-length quantity, most significant group first.
      uint32_t delta = e.tick - now;
      now = e.tick;
      uint8_t groups[5];
      int n = 0;
      // Splits the delta into groups of 7 bits, lowest first; five are enough for 32 bits. They
      // are written in reverse with the high bit set on all but the last: 200 gives 81 48. A delta
      // of 0 still gives one byte.
      do {
        groups[n++] = uint8_t(delta & 0x7F);
        delta >>= 7;
      } while (delta);
      while (n-- > 0) body.push_back(uint8_t(groups[n] | (n ? 0x80 : 0)));
      body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    for (char c : std::string("MTrk")) out.push_back(uint8_t(c));
    // The chunk length is known only once the events are encoded, which is why the body is built
    // apart.
    put32be(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
  }
  return write_bytes(path, out);
}

// Creates missing parent folders too. A folder that is already there counts as success, which is
// why the error code is tested and not the return value.
bool make_folders(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return !ec;
}

}  // namespace orva::demo_assets
