// The configuration file's text: what a reader takes from it (sections,
// entries, the lines it skips and says so) and edits that change one key and
// keep every other line.
#include "config/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/config_edit.h"
#include "support/case_names.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

// Exercises the configuration text from both sides: parsing it into sections, entries and numbered
// problems, and editing it while the other lines stay as they were. The parsing tests feed in a
// string, a missing path and a folder. The table of edits compares whole texts before and after,
// then parses the result again to show that the written value is the one read. The last test goes
// through real files, where each call builds on what the previous one left on disk.
TEST(ConfigText, SectionsEntriesAndTheLinesSkippedWithTheirNumbers) {
  const ConfigFile f = parse_config_text(
      "# settings\n"
      "stray = 1\n"
      "[orva]\n"
      "  scale = 2  \n"
      "; a comment\n"
      "soundfont = \" spaced name.sf2\"\n"
      "no equals sign\n"
      "[broken\n"
      "volume = 5\n"
      "[Castle Quest]\n"
      "fullscreen=true\n"
      "[orva]\n"
      "volume = 60\n",
      "orva.conf");
  // One section per well-formed header, so the two [orva] headers count separately: orva, Castle
  // Quest, orva. section_entries then joins the entries of both in file order.
  ASSERT_EQ(f.sections.size(), 3u);
  const std::vector<ConfigEntry> defaults = section_entries(f, "orva");
  ASSERT_EQ(defaults.size(), 3u);
  EXPECT_EQ(defaults[0].key, "scale");
  EXPECT_EQ(defaults[0].value, "2");
  EXPECT_EQ(defaults[0].line, 4);
  // Quotes keep the leading space, whereas the unquoted scale value above loses the spaces around
  // it.
  EXPECT_EQ(defaults[1].value, " spaced name.sf2");
  EXPECT_EQ(defaults[2].key, "volume");
  // Lines are counted from 1 and include comments and skipped lines, so the numbers match what an
  // editor shows.
  EXPECT_EQ(defaults[2].line, 13);
  ASSERT_EQ(section_entries(f, "Castle Quest").size(), 1u);
  EXPECT_EQ(section_entries(f, "Castle Quest")[0].value, "true");
  // The entry after a broken header belongs to no section: it is skipped
  // rather than given to the section before.
  EXPECT_EQ(f.problems,
            (std::vector<std::string>{
                "orva.conf:2: stray: outside a section; ignored", "orva.conf:7: expected KEY = VALUE; line ignored",
                "orva.conf:8: a section is [NAME]; line ignored", "orva.conf:9: volume: outside a section; ignored"}));
}

// The process id in the folder name keeps test processes running at the same time apart. A path
// that does not exist yields no problem, since having no configuration is normal; a path that
// exists but cannot be read as a file yields one that names it.
TEST(ConfigText, AMissingFileIsEmptyAndAFolderIsAProblem) {
  const fs::path dir = fs::temp_directory_path() / ("orva-config-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const ConfigFile missing = read_config_file((dir / "none.conf").string());
  EXPECT_TRUE(missing.sections.empty());
  EXPECT_TRUE(missing.problems.empty());
  const ConfigFile folder = read_config_file(dir.string());
  ASSERT_EQ(folder.problems.size(), 1u);
  EXPECT_NE(folder.problems[0].find(dir.string()), std::string::npos);
  fs::remove_all(dir);
}

// before and after are complete file texts, so a case also fails when an edit disturbs a comment,
// a blank line or another section.
struct EditCase {
  const char* what;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

class ConfigEdits : public ::testing::TestWithParam<EditCase> {};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EditCase. Failures then show the description instead of a dump of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.what; }

TEST_P(ConfigEdits, ChangeOneKeyAndKeepEveryOtherLine) {
  const EditCase& c = GetParam();
  // An empty optional means the edit was refused; the assertion stops the test before the result
  // is dereferenced.
  const std::optional<std::string> edited = config_text_with(c.before, c.section, c.key, c.value);
  ASSERT_TRUE(edited);
  EXPECT_EQ(*edited, c.after);
  // What is written reads back as the value set.
  std::string last;
  // The loop runs to the end on purpose, because the last line for a key is the one that counts.
  // With volume = 1 followed by volume = 9, last ends as 9.
  for (const ConfigEntry& e : section_entries(parse_config_text(*edited, "f"), c.section)) {
    if (e.key == c.key) last = e.value;
  }
  EXPECT_EQ(last, c.value);
}

// A rewritten line takes the plain KEY = VALUE form, so the trailing space of "scale = 1 " goes.
// Text without a final newline gets one before the blank line and the new header. The descriptions
// are sentences, so sanitized_name turns them into names GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigEdits,
    ::testing::Values(
        EditCase{"an existing key is rewritten in its place", "# mine\n[orva]\nscale = 1 \n# keep\nvolume = 3\n",
                 "orva", "scale", "2", "# mine\n[orva]\nscale = 2\n# keep\nvolume = 3\n"},
        EditCase{"the last of two lines is the one rewritten", "[orva]\nvolume = 1\nvolume = 2\n", "orva", "volume",
                 "9", "[orva]\nvolume = 1\nvolume = 9\n"},
        EditCase{"a new key goes after the section's last entry, before the comment that follows",
                 "[A]\nscale = 1\n\n# about B\n[B]\nmute = true\n", "A", "volume", "50",
                 "[A]\nscale = 1\nvolume = 50\n\n# about B\n[B]\nmute = true\n"},
        EditCase{"the same key of another section is left alone", "[A]\nscale = 1\n[B]\nscale = 3\n", "B", "scale", "4",
                 "[A]\nscale = 1\n[B]\nscale = 4\n"},
        EditCase{"a new section is added at the end", "[orva]\nscale = 1", "Castle Quest", "fullscreen", "true",
                 "[orva]\nscale = 1\n\n[Castle Quest]\nfullscreen = true\n"},
        EditCase{"an empty file gets its first section", "", "orva", "volume", "5", "[orva]\nvolume = 5\n"},
        EditCase{"a value with spaces at its ends is quoted", "[orva]\n", "orva", "soundfont", " a.sf2",
                 "[orva]\nsoundfont = \" a.sf2\"\n"}),
    [](const auto& info) { return test::sanitized_name(info.param.what); });

// A newline in a value would start a further line, here a new [other] header; an equals sign in a
// key would move the split; a leading space would be trimmed away; and a leading # would make the
// line a comment.
TEST(ConfigEdits, NamesAndValuesThatWouldReadBackAsSomethingElseAreRefused) {
  for (const auto& [section, key, value] : std::vector<std::array<const char*, 3>>{{"orva", "scale", "2\n[other]"},
                                                                                   {"orva", "a = b", "1"},
                                                                                   {" orva", "scale", "1"},
                                                                                   {"orva", "#x", "1"},
                                                                                   {"", "scale", "1"},
                                                                                   {"orva", "", "1"}}) {
    EXPECT_FALSE(config_text_with("[orva]\n", section, key, value)) << section << "/" << key << "/" << value;
  }
  // Removal takes out both x lines of section A, not just the last, and leaves the comment between
  // them and the x of section B.
  EXPECT_EQ(config_text_without("[A]\nx = 1\n# c\nx = 2\ny = 3\n[B]\nx = 4\n", "A", "x"),
            "[A]\n# c\ny = 3\n[B]\nx = 4\n");
}

TEST(ConfigEdits, TheFileIsCreatedWithItsFolderAndEditedInPlace) {
  const fs::path dir = fs::temp_directory_path() / ("orva-config-edit-" + std::to_string(::getpid()));
  // Clears what an interrupted run with the same process id may have left, since the expected text
  // assumes there is no file at the start.
  fs::remove_all(dir);
  // The inner orva folder does not exist yet, so the first set_config_value has to create it along
  // with the file.
  const std::string path = (dir / "orva" / "orva.conf").string();
  ASSERT_TRUE(set_config_value(path, "orva", "scale", "2"));
  ASSERT_TRUE(set_config_value(path, "Castle Quest", "volume", "40"));
  ASSERT_TRUE(set_config_value(path, "orva", "scale", "3"));
  ASSERT_TRUE(remove_config_value(path, "Castle Quest", "volume"));
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  // The second scale replaced the first in place, and removing the only entry of Castle Quest left
  // its header behind.
  EXPECT_EQ(text.str(), "[orva]\nscale = 3\n\n[Castle Quest]\n");
  // The refused value comes back as an error code, and the folder count below is taken after it,
  // so a failed edit must not leave a stray file either.
  EXPECT_EQ(set_config_value(path, "orva", "scale", "1\n").error, EINVAL);
  // Only the file itself is left in the folder: no temporary names.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "orva"), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orva
