// Selecting a section and editing a key in a settings text of many sections.
#include <benchmark/benchmark.h>

#include <string>

#include "files/file_system.h"
#include "services/settings_operations.h"

namespace {

// Builds sections Section0, Section1 and so on, each with the integers key0 to key7, so 10
// sections hold 80 keys.
orva::SettingsText text_with_sections(int sections) {
  orva::FileSystem fs;
  orva::SettingsText s;
  orva::settings_load(s, fs, "");  // no such file: a new, empty text
  for (int i = 0; i < sections; ++i) {
    const std::string name = "Section" + std::to_string(i);
    orva::settings_add_section(s, name);
    for (int k = 0; k < 8; ++k) orva::settings_add_int(s, "key" + std::to_string(k), k, 0);
  }
  return s;
}

void BM_SelectLastSection(benchmark::State& state) {
  orva::SettingsText s = text_with_sections(static_cast<int>(state.range(0)));
  // Names count from 0, so with 1000 sections this is Section999, the last one added.
  const std::string last = "Section" + std::to_string(state.range(0) - 1);
  for (auto _ : state) benchmark::DoNotOptimize(orva::settings_select(s, last));
}
BENCHMARK(BM_SelectLastSection)->Arg(10)->Arg(1000);

void BM_PutTextInFirstSection(benchmark::State& state) {
  orva::SettingsText s = text_with_sections(static_cast<int>(state.range(0)));
  // settings_put_text is given no section name, so the section is selected once, outside the
  // timing.
  orva::settings_select(s, "Section0");
  bool longer = false;
  for (auto _ : state) {
    // Flips between values of 14 and 5 characters, so every pass changes the value's length, yet
    // the text does not grow with the number of iterations.
    longer = !longer;
    benchmark::DoNotOptimize(orva::settings_put_text(s, "key3", longer ? "a longer value" : "short"));
  }
}
BENCHMARK(BM_PutTextInFirstSection)->Arg(10)->Arg(1000);

}  // namespace
