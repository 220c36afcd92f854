/*
 * Checks how locate_folders turns a game path, an optional name and an optional data base into a
 * bundle path, resource folder, display name and data folder, or into a non-empty error. The tests
 * lay out a scratch tree with GameFolders, call locate_folders and compare the strings it returns.
 * The display name links the results, since it also supplies the last component of the data
 * folder. Most tests pass the data base in; one leaves it out and steers the environment through
 * ScopedEnv instead.
 */
#include "files/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "game_folders.h"

namespace orva {
namespace {

using test::GameFolders;

// {"ZRKGameName": "Binary Game", "CFBundleName": "x"} as a binary property list.
const unsigned char BINARY_PLIST[] = {
    0x62, 0x70, 0x6c, 0x69, 0x73, 0x74, 0x30, 0x30, 0xd2, 0x01, 0x02, 0x03, 0x04, 0x5c, 0x43, 0x46, 0x42, 0x75,
    0x6e, 0x64, 0x6c, 0x65, 0x4e, 0x61, 0x6d, 0x65, 0x5b, 0x5a, 0x52, 0x4b, 0x47, 0x61, 0x6d, 0x65, 0x4e, 0x61,
    0x6d, 0x65, 0x51, 0x78, 0x5b, 0x42, 0x69, 0x6e, 0x61, 0x72, 0x79, 0x20, 0x47, 0x61, 0x6d, 0x65, 0x08, 0x0d,
    0x1a, 0x26, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x34};

// The name goes in as raw XML, so a caller must escape it: "&amp;amp;" stands for "&". The
// CFBundleName of "x" is a decoy that must lose to ZRKGameName.
std::string xml_plist(const std::string& name) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\"><dict><key>CFBundleName</key><string>x</string>"
         "<key>ZRKGameName</key><string>" +
         name + "</string></dict></plist>\n";
}

// Sets an environment variable for the scope of a test, restoring it after.
class ScopedEnv {
 public:
  // Only the pointer to the name is kept, so it must outlive the object, as a literal does. The
  // value may be a temporary because setenv copies it; null unsets the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before the change below, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  // Empty when the variable was unset, so that the destructor unsets it again; a variable set to
  // "" is restored as "".
  std::optional<std::string> old_;
};

class LocateFoldersTest : public ::testing::Test {
 protected:
  GameFolders g;
  // Lies inside the scratch root, so it is removed with it, and the fixture does not create it.
  std::string data_dir() const { return g.root + "/xdg"; }
};

TEST_F(LocateFoldersTest, PlainFolderIsItsOwnResourceFolder) {
  GameFolders::write(g.root + "/Quest/main.zb", "");
  // The trailing slash is deliberate: bundle_path must drop it, while resource_folder must end in
  // exactly one.
  const FolderLocation loc = locate_folders({g.root + "/Quest/", std::nullopt, data_dir()});
  ASSERT_EQ(loc.error, "");
  EXPECT_EQ(loc.folders.bundle_path, g.root + "/Quest");
  EXPECT_EQ(loc.folders.resource_folder, g.root + "/Quest/");
  EXPECT_EQ(loc.folders.display_name, "Quest");
  EXPECT_EQ(loc.folders.data_folder, data_dir() + "/Talvenor/Quest/");
  EXPECT_FALSE(GameFolders::exists(data_dir()));  // nothing is created
}

TEST_F(LocateFoldersTest, BundleTakesItsNameFromXmlOrBinaryPropertyList) {
  GameFolders::write(g.root + "/Hunt.app/Contents/Resources/main.zb", "");
  GameFolders::write(g.root + "/Hunt.app/Contents/Info.plist", xml_plist("The Hunt &amp; Co"));
  FolderLocation loc = locate_folders({g.root + "/Hunt.app", std::nullopt, data_dir()});
  ASSERT_EQ(loc.error, "");
  EXPECT_EQ(loc.folders.bundle_path, g.root + "/Hunt.app");
  EXPECT_EQ(loc.folders.resource_folder, g.root + "/Hunt.app/Contents/Resources/");
  EXPECT_EQ(loc.folders.display_name, "The Hunt & Co");
  EXPECT_EQ(loc.folders.data_folder, data_dir() + "/Talvenor/The Hunt & Co/");

  // The length is passed explicitly because the array holds zero bytes, at which a string built
  // from the pointer alone would end.
  GameFolders::write(g.root + "/Hunt.app/Contents/Info.plist",
                     std::string(reinterpret_cast<const char*>(BINARY_PLIST), sizeof BINARY_PLIST));
  loc = locate_folders({g.root + "/Hunt.app", std::nullopt, data_dir()});
  EXPECT_EQ(loc.folders.display_name, "Binary Game");

  // Without a usable property list: the bundle's name without ".app".
  GameFolders::write(g.root + "/Hunt.app/Contents/Info.plist", "not a property list");
  loc = locate_folders({g.root + "/Hunt.app", std::nullopt, data_dir()});
  EXPECT_EQ(loc.folders.display_name, "Hunt");
}

// A given name beats the listed one, which beats the folder's own name "Quest". In a plain folder
// the list lies at the top, not under Contents.
TEST_F(LocateFoldersTest, PlainFolderPropertyListAndExplicitNameOverride) {
  GameFolders::write(g.root + "/Quest/Info.plist", xml_plist("Listed Name"));
  EXPECT_EQ(locate_folders({g.root + "/Quest", std::nullopt, data_dir()}).folders.display_name, "Listed Name");
  const FolderLocation loc = locate_folders({g.root + "/Quest", "Given", data_dir()});
  EXPECT_EQ(loc.folders.display_name, "Given");
  EXPECT_EQ(loc.folders.data_folder, data_dir() + "/Talvenor/Given/");
}

TEST_F(LocateFoldersTest, WebAddressComesFromThePropertyListOnly) {
  GameFolders::write(g.root + "/Quest/Info.plist", xml_plist("Quest"));
  EXPECT_EQ(locate_folders({g.root + "/Quest", std::nullopt, data_dir()}).folders.web_address, "");
  GameFolders::write(g.root + "/Quest/Info.plist",
                     "<plist version=\"1.0\"><dict><key>ZRKWebAddress</key>"
                     "<string>https://quest.example.org/</string></dict></plist>\n");
  EXPECT_EQ(locate_folders({g.root + "/Quest", std::nullopt, data_dir()}).folders.web_address,
            "https://quest.example.org/");
}

TEST_F(LocateFoldersTest, DataBaseFollowsXdgDataHomeThenHome) {
  // The game folder must exist, or the last case would get its error from the missing folder
  // rather than from the missing data base.
  std::filesystem::create_directories(g.root + "/Quest");
  {
    ScopedEnv xdg("XDG_DATA_HOME", (g.root + "/share").c_str());
    EXPECT_EQ(locate_folders({g.root + "/Quest", std::nullopt, std::nullopt}).folders.data_folder,
              g.root + "/share/Talvenor/Quest/");
  }
  {
    // A relative XDG_DATA_HOME counts as unset, so the base becomes HOME plus "/.local/share".
    ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
    ScopedEnv home("HOME", (g.root + "/home").c_str());
    EXPECT_EQ(locate_folders({g.root + "/Quest", std::nullopt, std::nullopt}).folders.data_folder,
              g.root + "/home/.local/share/Talvenor/Quest/");
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    EXPECT_NE(locate_folders({g.root + "/Quest", std::nullopt, std::nullopt}).error, "");
  }
}

TEST_F(LocateFoldersTest, MissingGameFolderIsAnError) {
  // The data base is given, so the absent folder is the only cause left for an error.
  const FolderLocation loc = locate_folders({g.root + "/nothing", std::nullopt, data_dir()});
  EXPECT_NE(loc.error, "");
}

TEST_F(LocateFoldersTest, NamesThatWouldNameAnotherFolderStayInsideTalvenor) {
  std::filesystem::create_directories(g.root + "/Quest");
  const struct {
    const char* name;
    // Slashes become underscores, and a name that is empty, "." or ".." gets one in front.
    // "../../evil" needs no prefix: once its slashes are replaced, ".._.._evil" is an ordinary
    // single component.
    const char* component;
  } cases[] = {{"../../evil", ".._.._evil"}, {"..", "_.."}, {".", "_."}, {"", "_"}, {"a/b", "a_b"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The empty name is passed as a present value; nullopt would select the folder's name instead.
    const FolderLocation loc = locate_folders({g.root + "/Quest", std::string(c.name), data_dir()});
    // Only the folder component is altered; the display name stays as given.
    EXPECT_EQ(loc.folders.display_name, c.name);
    EXPECT_EQ(loc.folders.data_folder, data_dir() + "/Talvenor/" + c.component + "/");
  }
}

}  // namespace
}  // namespace orva
