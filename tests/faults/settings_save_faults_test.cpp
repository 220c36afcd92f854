// A settings save that cannot complete must leave the old file exactly as it
// was, keep the text in memory, say once on standard error which file failed
// and why, and succeed once the fault is gone. The faults are made without
// root mounts: a file-size limit (a disk that fills up during the write), a
// data folder that is a regular file, a name that is a folder, and a
// read-only folder (only when not root, since root ignores permissions).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "../files/game_folders.h"
#include "full_disk.h"
#include "services/settings_operations.h"

namespace orva {
namespace {

using test::FileSizeLimit;
using test::GameFolders;

constexpr const char* NAME = "save.cfg";

struct SaveFault {
  const char* name;
  // Makes the fault; returns a guard that removes it when destroyed, or
  // nullptr when this fault cannot be made here.
  std::function<std::shared_ptr<void>(GameFolders&)> make;
  int error;  // the reason the failed save gives
};
void PrintTo(const SaveFault& f, std::ostream* os) { *os << f.name; }

size_t entries_in(const std::string& folder) {
  size_t n = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) n += e.exists() ? 1 : 0;
  return n;
}

class SettingsSaveFault : public ::testing::TestWithParam<SaveFault> {
 protected:
  // A settings file as a save writes it, loaded and then edited in memory.
  void SetUp() override {
    SettingsText first;
    ASSERT_EQ(settings_load(first, g.fs, NAME), SETTINGS_NEW_TEXT);
    ASSERT_GE(settings_add_section(first, "Game"), 0);
    ASSERT_GE(settings_add_int(first, "Level", 7, 0), 0);
    ASSERT_EQ(settings_save(first, g.fs, NAME), 1);
    old_bytes = GameFolders::read(g.data(NAME));
    ASSERT_FALSE(old_bytes.empty());
    ASSERT_EQ(settings_load(s, g.fs, NAME), SETTINGS_LOADED);
    ASSERT_GE(settings_add_section(s, "Scores"), 0);
    ASSERT_GE(settings_add_string(s, "Best", std::string(2000, 'x')), 0);
  }

  GameFolders g;
  SettingsText s;
  std::string old_bytes;
};

TEST_P(SettingsSaveFault, KeepsTheOldFileAndTheTextAndSavesOnceTheFaultIsGone) {
  const std::vector<uint8_t> wanted = settings_file_bytes(s);
  {
    std::shared_ptr<void> fault = GetParam().make(g);
    if (!fault) GTEST_SKIP() << "this fault cannot be made here";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(settings_save(s, g.fs, NAME), 0);
    // Said once, with the path and the reason.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "orva: cannot save the settings file " + g.data(NAME) + ": " + std::strerror(GetParam().error) + "\n");
  }
  EXPECT_EQ(GameFolders::read(g.data(NAME)), old_bytes);
  EXPECT_EQ(entries_in(g.data("")), 1u) << "no temporary file may stay behind";
  // The text in memory is untouched by the failed save...
  EXPECT_EQ(settings_file_bytes(s), wanted);
  // ...and is saved whole once the fault has gone.
  EXPECT_EQ(settings_save(s, g.fs, NAME), 1);
  const std::string now = GameFolders::read(g.data(NAME));
  EXPECT_EQ(now, std::string(wanted.begin(), wanted.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SettingsSaveFault,
    ::testing::Values(
        // The limit lies inside the settings file but holds the line that
        // reports it (standard error is a file while it is captured).
        SaveFault{"DiskFillsDuringTheWrite",
                  [](GameFolders&) -> std::shared_ptr<void> { return std::make_shared<FileSizeLimit>(1024); }, EFBIG},
        SaveFault{"ReadOnlyDataFolder",
                  [](GameFolders& g) -> std::shared_ptr<void> {
                    if (::geteuid() == 0) return nullptr;  // root writes anyway
                    const std::string folder = g.data("");
                    ::chmod(folder.c_str(), 0555);
                    return std::shared_ptr<void>(nullptr, [folder](void*) { ::chmod(folder.c_str(), 0755); });
                  },
                  EACCES}),
    [](const ::testing::TestParamInfo<SaveFault>& info) { return std::string(info.param.name); });

// A data folder that is a regular file, and a settings name that is a
// folder: the save fails, and the file or folder in the way is untouched.
TEST(SettingsSaveFaults, ANameThatCannotBeAFileIsRefusedAndNothingInTheWayChanges) {
  GameFolders g;
  SettingsText s;
  ASSERT_EQ(settings_load(s, g.fs, "a.cfg"), SETTINGS_NEW_TEXT);
  ASSERT_GE(settings_add_section(s, "Game"), 0);

  std::filesystem::create_directories(g.data("Saves.cfg/inside"));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(settings_save(s, g.fs, "Saves.cfg"), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "orva: cannot save the settings file " + g.data("Saves.cfg") + ": " + std::strerror(EISDIR) + "\n");
  EXPECT_TRUE(std::filesystem::is_directory(g.data("Saves.cfg/inside")));

  GameFolders::write(g.data("plain"), "not a folder");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(settings_save(s, g.fs, "plain/a.cfg"), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "orva: cannot save the settings file " + g.data("plain/a.cfg") + ": " + std::strerror(ENOTDIR) + "\n");
  EXPECT_EQ(GameFolders::read(g.data("plain")), "not a folder");

  // A name that would leave the data folder is refused before any write.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(settings_save(s, g.fs, "../escape.cfg"), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orva: cannot save the settings file " + g.data("../escape.cfg") +
                                                          ": the name leaves the data folder or is too long\n");
  EXPECT_EQ(entries_in(g.data("")), 2u);
}

// A data folder that is not there and cannot be made: the save names the
// reason its folder could not be made, not that the folder is missing. Under
// /sys nothing can be made, even by root; a folder without write permission
// stops everyone else.
TEST(SettingsSaveFaults, ADataFolderThatCannotBeMadeIsReportedWithItsReason) {
  GameFolders g;
  SettingsText s;
  ASSERT_EQ(settings_load(s, g.fs, "a.cfg"), SETTINGS_NEW_TEXT);
  ASSERT_GE(settings_add_section(s, "Game"), 0);
  const std::string locked = g.data("locked/");
  std::filesystem::create_directories(locked);
  ::chmod(locked.c_str(), 0555);
  const struct {
    std::string data_folder;
    int error;
    bool applies;
  } cases[] = {
      {"/sys/orva-test-data/Talvenor/Game/", EPERM, true},
      {locked + "Talvenor/Game/", EACCES, ::geteuid() != 0},
  };
  for (const auto& c : cases) {
    if (!c.applies) continue;
    g.fs.folders.data_folder = c.data_folder;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(settings_save(s, g.fs, "a.cfg"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "orva: cannot save the settings file " + c.data_folder + "a.cfg: " + std::strerror(c.error) + "\n");
  }
  ::chmod(locked.c_str(), 0755);
}

}  // namespace
}  // namespace orva
