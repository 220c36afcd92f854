// The settings text: a file loaded with its section checksums, then a
// sequence of the settings sub-services with names, keys, values and
// destination sizes from the input, then the bytes a save would write,
// loaded once more. After every step the text must still be a well-formed
// buffer: its used bytes inside its capacity and ending in a 0 byte, the
// current section and the cursor inside it or none.
//
// Input: two bytes giving the file's length, the file, then the steps.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "fuzz_support.h"
#include "services/settings_operations.h"

using namespace orva;

namespace {

constexpr int MAX_STEPS = 64;
constexpr const char* FILE_NAME = "game.ini";

struct World {
  fuzz::ScratchFolder folder{"settings"};
  FileSystem fs;
  World() {
    fs.folders.resource_folder = folder.resource();
    fs.folders.data_folder = folder.data();
  }
};

World& world() {
  static World* w = new World;
  return *w;
}

void write_file(const std::string& path, const uint8_t* bytes, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) __builtin_trap();
  if (n) std::fwrite(bytes, 1, n, f);
  std::fclose(f);
}

void check(const SettingsText& s) {
  if (!s.has_text()) {
    if (s.used != 0) __builtin_trap();
    return;
  }
  if (s.used < 1 || s.used > s.capacity || s.at(s.end()) != 0) __builtin_trap();
  if (s.current_section < NO_POSITION || s.current_section >= s.used) __builtin_trap();
  if (s.cursor < NO_POSITION || s.cursor >= s.used) __builtin_trap();
}

std::string text_arg(FuzzedDataProvider& in) { return in.ConsumeRandomLengthString(40); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = world();
  FuzzedDataProvider in(data, size);
  const size_t file_length = in.ConsumeIntegralInRange<size_t>(0, 0xFFFF);
  const std::vector<uint8_t> file = in.ConsumeBytes<uint8_t>(file_length);
  write_file(w.folder.data() + FILE_NAME, file.data(), file.size());

  SettingsText s;
  settings_load(s, w.fs, FILE_NAME);
  check(s);
  std::vector<uint8_t> dest;
  for (int step = 0; step < MAX_STEPS && in.remaining_bytes() > 0; ++step) {
    const uint8_t op = in.ConsumeIntegral<uint8_t>() % 17;
    dest.assign(in.ConsumeIntegralInRange<size_t>(0, 48), 0xEE);
    switch (op) {
      case 0: settings_select(s, text_arg(in)); break;
      case 1: settings_find_key(s, text_arg(in)); break;
      case 2: settings_read_int(s); break;
      case 3: settings_read_string(s, dest); break;
      case 4: settings_add_section(s, text_arg(in)); break;
      case 5: {
        const std::string key = text_arg(in);
        settings_put_text(s, key, text_arg(in));
        break;
      }
      case 6: settings_delete_section(s); break;
      case 7: settings_delete_key(s, text_arg(in)); break;
      case 8: settings_next_section(s, dest); break;
      case 9: settings_clear(s); break;
      case 10: settings_at_line_end(s); break;
      case 11: settings_section_failed(s); break;
      case 12: {
        const std::string key = text_arg(in);
        settings_add_int(s, key, in.ConsumeIntegral<uint32_t>(), in.ConsumeIntegralInRange<int32_t>(0, 3));
        break;
      }
      case 13: {
        const std::string key = text_arg(in);
        settings_add_string(s, key, text_arg(in));
        break;
      }
      case 14: settings_read_line(s, dest); break;
      case 15: settings_discard(s); break;
      default: settings_load(s, w.fs, FILE_NAME); break;
    }
    check(s);
    // Destination texts stay inside their buffer and end in a 0 byte.
    if (!dest.empty() && op != 2) {
      bool ended = false;
      for (uint8_t b : dest) ended = ended || b == 0;
      if (!ended && (op == 3 || op == 8 || op == 14)) {
        for (uint8_t b : dest) {
          if (b != 0xEE) __builtin_trap();  // written without an ending 0 byte
        }
      }
    }
  }

  const std::vector<uint8_t> saved = settings_file_bytes(s);
  write_file(w.folder.data() + FILE_NAME, saved.data(), saved.size());
  SettingsText again;
  settings_load(again, w.fs, FILE_NAME);
  check(again);
  return 0;
}
