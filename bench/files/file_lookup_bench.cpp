// Finding a file by name: the exact stored name, and a name in another
// letter case (which scans its folder), in a folder of many entries.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/file_lookup.h"
#include "files/file_system.h"

namespace {

struct ScratchGame {
  ScratchGame(int files) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orva-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    fs.folders.resource_folder = root + "/res/";
    fs.folders.data_folder = root + "/data/";
    std::filesystem::create_directories(root + "/res/Music");
    for (int i = 0; i < files; ++i) std::ofstream(root + "/res/Music/Piece" + std::to_string(i) + ".MID") << "x";
  }
  ~ScratchGame() { std::filesystem::remove_all(root); }
  std::string root;
  orva::FileSystem fs;
};

void BM_ResolveExactCase(benchmark::State& state) {
  ScratchGame game(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(orva::resolve_for_read(game.fs, "Piece7.MID", 0x80 | 4));
}
BENCHMARK(BM_ResolveExactCase)->Arg(16)->Arg(512);

void BM_ResolveOtherCase(benchmark::State& state) {
  ScratchGame game(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(orva::resolve_for_read(game.fs, "piece7", 4));
}
BENCHMARK(BM_ResolveOtherCase)->Arg(16)->Arg(512);

}  // namespace
