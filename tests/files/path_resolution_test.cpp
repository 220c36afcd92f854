/*
 * Checks how a file name, a flag byte and a base folder are joined into a path. resolve_path
 * leaves the path in path_buffer and the name with forward slashes in name_buffer, both inside the
 * FileSystem, and returns false when a length limit is passed. The tests compare strings only, so
 * the folders /r/ and /d/ need not exist.
 */
#include "files/path_resolution.h"

#include <string>

#include <gtest/gtest.h>

#include "files/file_system.h"
#include "files/path_limits.h"
#include "support/case_names.h"

namespace orva {
namespace {

// Both folders must end in a slash, because the rest of the path is appended to them directly.
FileSystem folders_at(const std::string& resource, const std::string& data) {
  FileSystem fs;
  fs.folders.resource_folder = resource;
  fs.folders.data_folder = data;
  return fs;
}

struct ResolveCase {
  const char* name;
  uint8_t flags;
  Base base;
  const char* path;
};
// GoogleTest calls this to describe a failing case. int{} is needed because a uint8_t would be
// streamed as a character.
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << '"' << c.name << "\" flags " << int{c.flags}; }

class ResolvePathTable : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolvePathTable, BuildsThePathAndCleansTheName) {
  const ResolveCase& c = GetParam();
  FileSystem fs = folders_at("/r/", "/d/");
  ASSERT_TRUE(resolve_path(fs, c.name, c.flags, c.base));
  EXPECT_EQ(fs.path_buffer, c.path);
  // The name buffer gets neither folder nor extension: x\y with flags 2 gives the path
  // /r/IMAGES/x/y.bmp but the name x/y. It is filled even for the codes that leave the name out of
  // the path.
  std::string cleaned = c.name;
  for (char& ch : cleaned) ch = ch == '\\' ? '/' : ch;
  EXPECT_EQ(fs.name_buffer, cleaned);
}

// The low four bits choose the folder and default extension. 0x80 drops the extension, also
// together with 0x40; 0x40 alone turns .bmp into .jpg but leaves .mid as it is, and 0x30 changes
// nothing. An extension is added without looking at the name, so p.bmp becomes p.bmp.bmp. A ".."
// or a doubled slash passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    FolderCodesAndFlags, ResolvePathTable,
    ::testing::Values(
        ResolveCase{"x\\y", 2, Base::Resource, "/r/IMAGES/x/y.bmp"},
        ResolveCase{"x\\y", 0x42, Base::Resource, "/r/IMAGES/x/y.jpg"},
        ResolveCase{"x\\y", 0x82, Base::Resource, "/r/IMAGES/x/y"},
        ResolveCase{"x\\y", 0xC2, Base::Resource, "/r/IMAGES/x/y"}, ResolveCase{"z", 4, Base::Data, "/d/Music/z.mid"},
        ResolveCase{"z", 0x44, Base::Data, "/d/Music/z.mid"}, ResolveCase{"z", 0x84, Base::Data, "/d/Music/z"},
        ResolveCase{"z", 5, Base::Data, "/d/z.wav"}, ResolveCase{"z", 0x85, Base::Data, "/d/z"},
        ResolveCase{"a\\b.txt", 0, Base::Resource, "/r/a/b.txt"}, ResolveCase{"a", 0x40, Base::Resource, "/r/a"},
        ResolveCase{"a", 0x80, Base::Resource, "/r/a"}, ResolveCase{"a", 0x30, Base::Resource, "/r/a"},
        ResolveCase{"p", 1, Base::Resource, "/r/UI/p.bmp"}, ResolveCase{"p", 0x41, Base::Resource, "/r/UI/p.jpg"},
        ResolveCase{"p", 3, Base::Resource, "/r/Backgnds/p.bmp"}, ResolveCase{"p", 0x36, Base::Resource, "/r/p.bmp"},
        ResolveCase{"p.bmp", 6, Base::Resource, "/r/p.bmp.bmp"}, ResolveCase{"p", 7, Base::Data, "/d/CommonUI/p.bmp"},
        ResolveCase{"ignored", 8, Base::Resource, "/r/"}, ResolveCase{"ignored", 9, Base::Data, "/d/"},
        ResolveCase{"ignored", 0x4F, Base::Data, "/d/"}, ResolveCase{"../x", 0, Base::Data, "/d/../x"},
        ResolveCase{"/x", 0, Base::Data, "/d//x"}, ResolveCase{"", 2, Base::Resource, "/r/IMAGES/.bmp"}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) {
      // GoogleTest needs unique test names, and the table repeats names such as z with different
      // flags, so flags and index are passed along.
      return orva::test::case_name(std::string(info.param.name) + " flags " + std::to_string(info.param.flags),
                                   info.index);
    });

TEST(ResolvePath, LaterResolutionOverwritesBothBuffers) {
  FileSystem fs = folders_at("/r/", "/d/");
  // The first result is longer than the second in both buffers, so leftover characters would show.
  ASSERT_TRUE(resolve_path(fs, "first\\one", 2, Base::Resource));
  ASSERT_TRUE(resolve_path(fs, "b", 0, Base::Data));
  EXPECT_EQ(fs.path_buffer, "/d/b");
  EXPECT_EQ(fs.name_buffer, "b");
}

TEST(ResolvePath, RefusesNamesAndPathsBeyond1023BytesInsteadOfCuttingThem) {
  FileSystem fs = folders_at("/r/", "/d/");
  // The path "/r/" + name is exactly 1023 bytes: accepted.
  const std::string fits(MAX_NAME_LENGTH - 3, 'a');
  ASSERT_TRUE(resolve_path(fs, fits, 0, Base::Resource));
  EXPECT_EQ(fs.path_buffer.size(), MAX_NAME_LENGTH);

  // One byte more in the path, or the extension pushing it over: refused.
  EXPECT_FALSE(resolve_path(fs, fits + "a", 0, Base::Resource));
  // A refusal empties both buffers, which still held the accepted path, so a caller cannot pick up
  // the earlier result by mistake.
  EXPECT_TRUE(fs.path_buffer.empty());
  EXPECT_TRUE(fs.name_buffer.empty());
  // Code 5 appends .wav: 3 + 1020 + 4 = 1027 bytes, over the limit of 1023.
  EXPECT_FALSE(resolve_path(fs, fits, 5, Base::Resource));
  // A name alone over the limit is refused even for the base-only codes.
  EXPECT_FALSE(resolve_path(fs, std::string(MAX_PATH_BYTES, 'n'), 9, Base::Resource));
}

}  // namespace
}  // namespace orva
