// How settings edits grow with the section they edit: the cost of one put
// when a section holds 1k to 30k keys, for a new key (appended) and for an
// existing key given a value of the same length and of another length.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "files/file_system.h"
#include "services/settings_operations.h"

namespace {

void sizes(benchmark::internal::Benchmark* b) { b->Arg(1000)->Arg(10000)->Arg(30000); }

orva::SettingsText one_section(int keys) {
  orva::FileSystem fs;
  orva::SettingsText s;
  orva::settings_load(s, fs, "");
  orva::settings_add_section(s, "Progress");
  for (int k = 0; k < keys; ++k) orva::settings_put_text(s, "key" + std::to_string(k), "value");
  return s;
}

// Builds a section of N keys put one by one; the figure is one put.
void BM_PutNewKeys(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(one_section(keys));
  state.counters["per_put"] = benchmark::Counter(static_cast<double>(state.iterations() * keys),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PutNewKeys)->Apply(sizes)->Unit(benchmark::kMillisecond);

// Rewrites existing keys spread through the section, each with a value of
// the length it had.
void BM_PutExistingSameLength(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  orva::SettingsText s = one_section(keys);
  int i = 0;
  for (auto _ : state) {
    i = (i + 7919) % keys;
    benchmark::DoNotOptimize(orva::settings_put_text(s, "key" + std::to_string(i), "other"));
  }
}
BENCHMARK(BM_PutExistingSameLength)->Apply(sizes);

// The same with each put giving its key a value of another length than it
// had: the text after the key moves.
void BM_PutExistingOtherLength(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  orva::SettingsText s = one_section(keys);
  std::vector<bool> longer(static_cast<size_t>(keys), false);
  int i = 0;
  for (auto _ : state) {
    i = (i + 7919) % keys;
    longer[i] = !longer[i];
    benchmark::DoNotOptimize(
        orva::settings_put_text(s, "key" + std::to_string(i), longer[i] ? "a longer value" : "value"));
  }
}
BENCHMARK(BM_PutExistingOtherLength)->Apply(sizes);

}  // namespace
