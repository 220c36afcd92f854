// A game folder for whole-program benchmarks: the image assembled from
// source and a one-glyph fonts file, in a temporary folder with room for a
// data folder, removed at the end.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "asm/assembler.h"
#include "text/font_file_builder.h"

namespace orva::bench {

struct BenchGame {
  std::filesystem::path root;
  explicit BenchGame(const char* source) {
    namespace fs = std::filesystem;
    std::string templ = (fs::temp_directory_path() / "orva-bench-XXXXXX").string();
    if (!::mkdtemp(templ.data())) std::abort();
    root = templ;
    fs::create_directories(root / "game");
    const auto image = orva::asm_tool::assemble(source, "bench.zbs");
    if (!image.ok) std::abort();
    std::ofstream(root / "game" / "main.zb", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.image.data()), static_cast<std::streamsize>(image.image.size()));
    orva::test::FontSpec font;
    font.height = 8;
    font.other = orva::test::GlyphSpec{2, 0, 3, {"##", "##"}};
    const auto fonts = orva::test::build_fonts_file({font});
    std::ofstream(root / "game" / "fonts", std::ios::binary)
        .write(reinterpret_cast<const char*>(fonts.data()), static_cast<std::streamsize>(fonts.size()));
  }
  ~BenchGame() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  BenchGame(const BenchGame&) = delete;
  BenchGame& operator=(const BenchGame&) = delete;
};

}  // namespace orva::bench
