// Shared pieces of the fuzz harnesses: a header-only program image, a
// machine host that hands service calls to the dispatcher, and a scratch
// folder below the system's temporary folder for harnesses that touch files.
#pragma once

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "dispatch/dispatcher.h"
#include "shell/owned_runtime.h"
#include "vm/image_loader.h"
#include "vm/machine.h"

namespace orva::fuzz {

inline void put_u32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Service calls go to the runtime's table as opcode 250 sends them; what
// would reach the user is dropped.
class DispatchingHost : public MachineHost {
 public:
  explicit DispatchingHost(Runtime& rt) : rt_(rt) {}
  void service_call(Machine&, uint8_t number) override { dispatch_service(rt_, number); }
  void show_message(std::string_view) override { ++messages; }
  void debug_log(std::string_view) override { ++log_lines; }
  void set_presentation_hold(bool) override {}
  void quit_requested() override { ++quits; }
  int messages = 0, log_lines = 0, quits = 0;

 private:
  Runtime& rt_;
};

// A scratch folder for this process, removed at exit: resource/ and data/
// below it (both ending in "/", as the file layer keeps its folders).
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view tag) {
    const char* tmp = std::getenv("TMPDIR");
    root_ = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
            ("orva-fuzz-" + std::string(tag) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "resource");
    std::filesystem::create_directories(root_ / "data");
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::string resource() const { return (root_ / "resource").string() + "/"; }
  std::string data() const { return (root_ / "data").string() + "/"; }
  const std::filesystem::path& root() const { return root_; }
  // Empties the data folder (what earlier inputs wrote there).
  void reset_data() const {
    std::error_code ec;
    std::filesystem::remove_all(root_ / "data", ec);
    std::filesystem::create_directories(root_ / "data", ec);
  }

 private:
  std::filesystem::path root_;
};

}  // namespace orva::fuzz

namespace orva::fuzz {

// A `fonts` file with `count` fonts of the given height: every glyph is
// `width` pixels wide with a checkerboard of ink, so that drawing touches
// every row and column of it.
inline std::vector<uint8_t> small_font_file(uint16_t count, uint8_t width, uint8_t height) {
  constexpr uint32_t GLYPHS = 192;
  const uint32_t row_bytes = (uint32_t{width} + 7) / 8;
  const uint32_t glyph_size = 4 + row_bytes * height;
  const uint32_t record_size = 6 + 4 * GLYPHS;
  const uint32_t table = 2 + 4 * uint32_t{count};
  std::vector<uint8_t> out(table + count * (record_size + GLYPHS * glyph_size), 0);
  out[0] = static_cast<uint8_t>(count);
  out[1] = static_cast<uint8_t>(count >> 8);
  uint32_t at = table;
  for (uint32_t f = 0; f < count; ++f) {
    put_u32(out, 2 + 4 * f, at);
    out[at] = height;
    out[at + 2] = static_cast<uint8_t>(height / 4);
    out[at + 4] = static_cast<uint8_t>(f & 7);  // flags: style and variant bits
    const uint32_t glyphs_at = at + record_size;
    for (uint32_t g = 0; g < GLYPHS; ++g) {
      const uint32_t p = glyphs_at + g * glyph_size;
      put_u32(out, at + 6 + 4 * g, p);
      out[p] = width;
      out[p + 1] = 0;
      out[p + 2] = height;
      out[p + 3] = static_cast<uint8_t>(width + 1);
      for (uint32_t b = 0; b < row_bytes * height; ++b) out[p + 4 + b] = (b & 1) ? 0xAA : 0x55;
    }
    at = glyphs_at + GLYPHS * glyph_size;
  }
  return out;
}

}  // namespace orva::fuzz
