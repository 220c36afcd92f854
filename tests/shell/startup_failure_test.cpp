// A game that cannot start, headless: the line naming the file and the
// reason comes first, then the message box (on standard error here) with
// the runtime's short text and the same line below it, then status 1.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "orva_process.h"

namespace orva::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The program image's header: magic, format 0x42, version 5.0, image size,
// zero area and stack sizes; `body` follows it.
std::string image_header(uint32_t image_size, const std::string& body = {}) {
  std::string h = "ZUBO";
  h += std::string("\x42\x00\x05\x00", 4);
  for (uint32_t v : {image_size, 0u, 0u})
    for (int i = 0; i < 4; ++i) h += static_cast<char>(v >> (8 * i));
  return h + body;
}

TEST(StartupFailure, TheLineComesFirstThenTheBoxWithTheFileAndTheReason) {
  const std::string no_such = std::strerror(ENOENT);
  const struct {
    const char* what;
    std::function<void(const GameFolder&)> damage;
    std::string box_text;
    std::string file;  // inside the game folder ("" for the folder itself)
    std::string reason;
  } cases[] = {
      {"an image cut short", [](const GameFolder& g) { write_bytes(g.game() + "/main.zb", image_header(255, "abc")); },
       "Error reading .ZB file", "/main.zb", "cut short: the image has 255 bytes, the file 23"},
      {"an image shorter than its header", [](const GameFolder& g) { write_bytes(g.game() + "/main.zb", "ZUBO!!"); },
       "Error reading .ZB file", "/main.zb", "too short for a program image (6 bytes)"},
      {"not an image", [](const GameFolder& g) { write_bytes(g.game() + "/main.zb", std::string(40, 'x')); },
       "Not a .ZB file", "/main.zb", "not a program image"},
      {"no image", [](const GameFolder& g) { fs::remove(g.game() + "/main.zb"); }, ".ZB file not found", "/main.zb",
       no_such},
      {"no fonts file", [](const GameFolder& g) { fs::remove(g.game() + "/fonts"); }, "FONTS file missing", "/fonts",
       no_such},
      {"no game folder", [](const GameFolder& g) { fs::remove_all(g.game()); }, ".ZB file not found", "", no_such},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder game(".entry EV_INIT, start\nstart: halt\n");
    c.damage(game);
    OrvaProcess orva(game, {"--headless"});
    EXPECT_EQ(orva.wait(milliseconds(20000)), 1);
    const std::string err = orva.stderr_text();
    const std::string detail = game.game() + c.file + ": " + c.reason;
    EXPECT_EQ(err.substr(0, err.find('\n')), "orva: " + detail) << err;
    const std::string box = "orva: message: " + c.box_text + "\\n" + detail + "\n";
    EXPECT_NE(err.find(box, err.find('\n')), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace orva::test
