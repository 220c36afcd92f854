#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <thread>

#include "files/folders.h"
#include "graphics/print_output.h"
#include "graphics/print_viewer.h"
#include "pdf_tools.h"

namespace orva::test {
namespace {

const std::regex STAMP_PDF(R"( \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.pdf$)");

TEST(PrintoutFileName, KeepsTheDisplayNameSafeForAFileName) {
  const std::time_t when = 1'800'000'000;
  struct NameCase {
    std::string display, starts;
  };
  const NameCase cases[] = {
      {"Test Game", "Test Game "},
      {"../Up/And\nAway", "..-Up-And-Away "},
      {"", "Printout "},
      {"..", "Printout "},
      {"Caf\xC3\xA9", "Caf\xC3\xA9 "},
  };
  for (const NameCase& c : cases) {
    const std::string name = printout_file_name(c.display, when);
    EXPECT_EQ(name.rfind(c.starts, 0), 0u) << name;
    EXPECT_TRUE(std::regex_search(name, STAMP_PDF)) << name;
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
  }
  // A very long name is cut between characters, leaving room for the rest.
  std::string long_name;
  for (int i = 0; i < 150; ++i) long_name += "\xC3\xA9";
  const std::string name = printout_file_name(long_name, when);
  EXPECT_LT(name.size(), 255u);
  const std::string kept = name.substr(0, name.size() - std::string(" 2027-01-15 08.00.00.pdf").size());
  EXPECT_EQ(kept.size() % 2, 0u) << kept.size();
}

class SavePrintout : public ::testing::Test {
 protected:
  SavePrintout() {
    folders.data_folder = (folder.path() / "new" / "data").string() + "/";
    folders.display_name = "Game";
  }
  ScratchFolder folder;
  Folders folders;
};

TEST_F(SavePrintout, MakesTheFolderAndNeverReplacesADocument) {
  const std::vector<uint8_t> first{'o', 'n', 'e'};
  const std::vector<uint8_t> second{'t', 'w', 'o'};
  const std::time_t when = std::time(nullptr);
  const std::optional<std::string> a = save_printout(folders, first, when);
  const std::optional<std::string> b = save_printout(folders, second, when);
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(std::filesystem::path(*a).parent_path(), folder.path() / "new" / "data" / "Printouts");
  EXPECT_EQ(std::filesystem::file_size(*a), 3u);
  EXPECT_TRUE(std::regex_search(*b, std::regex(R"( 2\.pdf$)"))) << *b;
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(folder.path() / "new" / "data" / "Printouts"))
    ++files;
  EXPECT_EQ(files, 2u);
}

TEST_F(SavePrintout, FailsWithoutADataFolder) {
  folders.data_folder.clear();
  EXPECT_FALSE(save_printout(folders, std::vector<uint8_t>{1}, std::time(nullptr)));
}

// Sets an environment variable for the length of a test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PrintViewer, ProgramComesFromTheSettingThenTheEnvironment) {
  PrintViewer viewer;
  {
    ScopedEnv unset("ORVA_PDF_VIEWER", nullptr);
    EXPECT_EQ(viewer_program(viewer), "xdg-open");
  }
  ScopedEnv chosen("ORVA_PDF_VIEWER", "evince");
  EXPECT_EQ(viewer_program(viewer), "evince");
  viewer.command = "okular";
  EXPECT_EQ(viewer_program(viewer), "okular");
}

TEST(PrintViewer, StartsOnlyWithADisplayOutsideTests) {
  PrintViewer viewer;
  ScopedEnv display("DISPLAY", ":0");
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  {
    ScopedEnv testing("ORVA_TEST", "1");
    EXPECT_FALSE(viewer_wanted(viewer));
  }
  ScopedEnv not_testing("ORVA_TEST", nullptr);
  EXPECT_TRUE(viewer_wanted(viewer));
  viewer.enabled = false;  // headless
  EXPECT_FALSE(viewer_wanted(viewer));
  viewer.enabled = true;
  ScopedEnv no_display("DISPLAY", nullptr);
  EXPECT_FALSE(viewer_wanted(viewer));
}

TEST(PrintViewer, PathReachesTheProgramAsOneArgumentWithoutAShell) {
  ScratchFolder folder;
  // A shell would split this at the spaces and run what follows ";".
  const std::filesystem::path odd = folder.path() / "a b; touch injected";
  ASSERT_TRUE(start_viewer("touch", odd.string()));
  for (int i = 0; i < 500 && !std::filesystem::exists(odd); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists(odd));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "a"));
  EXPECT_FALSE(std::filesystem::exists("injected"));

  EXPECT_FALSE(start_viewer("orva-no-such-viewer", odd.string()));
  EXPECT_FALSE(start_viewer("", odd.string()));
}

}  // namespace
}  // namespace orva::test
