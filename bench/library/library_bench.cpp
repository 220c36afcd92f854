// Listing the game library: reading the file and checking that each game's
// folder is still there, as `orva --library list` and the launcher's opening
// do, for libraries of 5 and 500 games.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "library/game_library.h"
#include "library/library_edits.h"

namespace {

namespace fs = std::filesystem;

// Builds a library of state.range(0) games on disk once, then times loading the saved file and
// checking each loaded game. The folders and the file are made before the timed loop and removed
// after it, so neither cost is in the figure.
void BM_ListLibrary(benchmark::State& state) {
  std::string templ = (fs::temp_directory_path() / "orva-library-bench-XXXXXX").string();
  // mkdtemp replaces the X's in templ itself, so root can be taken from it only after this call.
  if (!::mkdtemp(templ.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path root = templ;
  orva::Library library;
  for (int i = 0; i < state.range(0); ++i) {
    const fs::path game = root / "Games" / ("Game " + std::to_string(i));
    fs::create_directories(game);
    library.games.push_back({.name = "Game " + std::to_string(i),
                             .path = game.string(),
                             .scan_root = (root / "Games").string(),
                             .relative = "Game " + std::to_string(i),
                             .fingerprint = 0x1234567890abcdefull + i,
                             .last_played = 1700000000 + i,
                             .play_seconds = 60 * i});
  }
  const std::string file = (root / "library").string();
  // There is no return here: after SkipWithError the loop below runs no iterations, and control
  // still reaches the removal of the folder.
  if (!orva::save_library(file, library).empty()) state.SkipWithError("cannot write the library");
  for (auto _ : state) {
    const orva::LibraryLoad load = orva::load_library(file);
    size_t present = 0;
    for (const orva::LibraryGame& game : load.library.games) present += orva::game_present(game);
    benchmark::DoNotOptimize(present);
  }
  // Counts games, not passes: 10 iterations over 500 games make 5000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  fs::remove_all(root);
}
BENCHMARK(BM_ListLibrary)->Arg(5)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
