/*
 * Checks how a printed document gets its file name and how it reaches the disk. The first test
 * gives printout_file_name a fixed time and looks at the text alone. The SavePrintout tests write
 * through save_printout into a scratch folder, where missing parent folders must be created, a
 * taken name avoided, and a failure shown by a result that tests false.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>

#include "files/folders.h"
#include "graphics/print_output.h"
#include "pdf_tools.h"

namespace orva::test {
namespace {

const std::regex STAMP_PDF(R"( \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.pdf$)");

TEST(PrintoutFileName, KeepsTheDisplayNameSafeForAFileName) {
  const std::time_t when = 1'800'000'000;
  struct NameCase {
    std::string display, starts;
  };
  // A slash or line break becomes "-", an empty name or a bare ".." gives way to "Printout", and
  // UTF-8 bytes pass unchanged.
  const NameCase cases[] = {
      {"Test Game", "Test Game "}, {"../Up/And\nAway", "..-Up-And-Away "}, {"", "Printout "},
      {"..", "Printout "},         {"Caf\xC3\xA9", "Caf\xC3\xA9 "},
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
  // Only the length of this sample suffix counts, 24 bytes, so the local time zone does not
  // matter. The repeated character takes two bytes, so an odd remainder would mean one was cut in
  // half.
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
  const PrintoutPlace a = save_printout(folders, first, when);
  const PrintoutPlace b = save_printout(folders, second, when);
  ASSERT_TRUE(a && b) << a.error << b.error;
  EXPECT_NE(a.path, b.path);
  EXPECT_EQ(std::filesystem::path(a.path).parent_path(), folder.path() / "new" / "data" / "Printouts");
  EXPECT_EQ(std::filesystem::file_size(a.path), 3u);
  // Both saves share one time and so want the same name; the later one gets " 2" before the
  // extension.
  EXPECT_TRUE(std::regex_search(b.path, std::regex(R"( 2\.pdf$)"))) << b.path;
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

}  // namespace
}  // namespace orva::test
