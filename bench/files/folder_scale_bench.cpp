// How listing a folder and looking up names in it grow with the folder: the
// cost per listed name, and the cost of one lookup of a missing name or of a
// name in another letter case, in folders of 1k to 100k files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "files/dir_listing.h"
#include "files/file_lookup.h"
#include "files/file_system.h"

namespace {

struct BigFolder {
  explicit BigFolder(int files) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orva-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    fs.folders.resource_folder = root + "/res/";
    fs.folders.data_folder = root + "/data/";
    std::filesystem::create_directories(root + "/res/Music");
    std::filesystem::create_directories(root + "/data");
    for (int i = 0; i < files; ++i) {
      const std::string name = root + "/res/Music/Piece" + std::to_string(i) + ".MID";
      ::close(::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    }
  }
  ~BigFolder() { std::filesystem::remove_all(root); }
  std::string root;
  orva::FileSystem fs;
};

void sizes(benchmark::internal::Benchmark* b) { b->Arg(1000)->Arg(10000)->Arg(30000)->Arg(100000); }

// Lists "MUSIC/*" whole; the reported figure is the cost of one name.
void BM_ListFolderPerName(benchmark::State& state) {
  BigFolder folder(static_cast<int>(state.range(0)));
  int64_t names = 0;
  for (auto _ : state) {
    for (const orva::DirEntry* e = orva::dir_find_first(folder.fs, "MUSIC/*", 0); e;
         e = orva::dir_find_next(folder.fs)) {
      ++names;
    }
  }
  state.SetItemsProcessed(names);
  state.counters["per_name"] =
      benchmark::Counter(static_cast<double>(names), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListFolderPerName)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// Each lookup asks for a different name, as a game opening its files one by
// one does.
void BM_LookupOtherCase(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  BigFolder folder(files);
  int i = 0;
  for (auto _ : state) {
    const std::string name = "music/piece" + std::to_string(i++ % files) + ".mid";
    benchmark::DoNotOptimize(orva::resolve_for_read(folder.fs, name, 0));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupOtherCase)->Apply(sizes)->Unit(benchmark::kMicrosecond);

void BM_LookupMissing(benchmark::State& state) {
  BigFolder folder(static_cast<int>(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    const std::string name = "MUSIC/Absent" + std::to_string(i++) + ".MID";
    benchmark::DoNotOptimize(orva::resolve_for_read(folder.fs, name, 0));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupMissing)->Apply(sizes)->Unit(benchmark::kMicrosecond);

}  // namespace
