// The orva program ended in the middle of a save. The image saves a settings
// file of 64 KiB in a loop from its EV_START run, which never ends, and the
// process is ended meanwhile: by two quit signals in a row (the image never
// answers, so the quit is forced) or by SIGKILL. Whenever it ends, the
// settings file is the old or the new one whole, every section verifying,
// and a save afterwards leaves nothing else in the folder (a temporary file
// the ended save left is swept then).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../shell/orva_process.h"
#include "files/file_system.h"
#include "services/settings_operations.h"

namespace orva {
namespace {

using namespace std::chrono_literals;
using test::GameFolder;
using test::OrvaProcess;

constexpr size_t VALUE_BYTES = 65536;

constexpr const char* SAVING_GAME = R"(
.version 5, 0
.entry EV_START, on_start
.default_entry idle

idle:
    li.w r8e, 0
    halt

; Saves [Loop] k=<65536 times one letter>, the letter changing each time.
on_start:
    li.d r3c, file
    li.b ref, HX_SETTINGS_LOAD
    svc SVC_HOST_EXTENDED
    li.d r3c, section
    li.b ref, HX_SETTINGS_ADD_SECTION
    svc SVC_HOST_EXTENDED
    li.b r70, 'a'
save_again:
    li.d r3c, value
    mov.b ree, r70
    li.d r34, 65536
    svc SVC_MEM_SET_VM
    li.d r3c, key
    li.d r38, value
    li.b ref, HX_SETTINGS_PUT_TEXT
    svc SVC_HOST_EXTENDED
    li.d r3c, file
    li.b ref, HX_SETTINGS_SAVE
    svc SVC_HOST_EXTENDED
    xor.b r70, 3                    ; 'a' and 'b' in turn
    br save_again

file:    .asciz "loop.ini"
section: .asciz "Loop"
key:     .asciz "k"
value:   .space 65537
)";

struct Ending {
  const char* name;
  std::vector<int> signals;  // sent one after the other
};
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class SaveEndedByForce : public ::testing::TestWithParam<Ending> {};

bool wait_for_file(const std::string& path, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

std::set<std::string> entries_of(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST_P(SaveEndedByForce, LeavesTheSettingsFileWholeAndTheNextSaveLeavesNothingElse) {
  for (int ms_into_the_saves : {0, 15, 40}) {
    SCOPED_TRACE(ms_into_the_saves);
    GameFolder game(SAVING_GAME);
    OrvaProcess orva(game, {"--headless", "--screen", "1280x1024"});
    const std::string data = game.data() + "/Talvenor/Test Game/";
    ASSERT_TRUE(wait_for_file(data + "loop.ini", 20s)) << orva.stderr_text();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms_into_the_saves));
    for (int sig : GetParam().signals) {
      orva.signal(sig);
      std::this_thread::sleep_for(100ms);  // signals of one kind do not queue
    }
    ASSERT_TRUE(orva.wait(30s).has_value()) << "still running; its standard error:\n" << orva.stderr_text();

    FileSystem fs;
    fs.folders.data_folder = data;
    SettingsText s;
    ASSERT_EQ(settings_load(s, fs, "loop.ini"), SETTINGS_LOADED);
    ASSERT_EQ(settings_select(s, "Loop"), 1);
    ASSERT_EQ(settings_find_key(s, "k"), 1);
    std::vector<uint8_t> line(VALUE_BYTES + 2);
    ASSERT_EQ(settings_read_line(s, line), static_cast<int32_t>(VALUE_BYTES));
    const std::string value(reinterpret_cast<const char*>(line.data()), VALUE_BYTES);
    EXPECT_TRUE(value == std::string(VALUE_BYTES, 'a') || value == std::string(VALUE_BYTES, 'b'));

    ASSERT_EQ(settings_save(s, fs, "loop.ini"), 1);
    EXPECT_EQ(entries_of(data), std::set<std::string>{"loop.ini"});
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, SaveEndedByForce,
                         ::testing::Values(Ending{"TwoQuitSignals", {SIGTERM, SIGTERM}}, Ending{"Kill", {SIGKILL}}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orva
