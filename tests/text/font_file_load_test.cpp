// Reading the fonts file at start-up through the file layer.
#include <gtest/gtest.h>

#include "graphics/font_file_load.h"
#include "pictures/temp_folder.h"
#include "support/runtime_fixture.h"
#include "text/font_file_builder.h"

namespace orva {
namespace {

// Points the file layer at temporary folders, so the tests do not depend on a fonts file installed
// elsewhere.
class FontFileLoadTest : public test::RuntimeFixture {
 protected:
  FontFileLoadTest() {
    runtime().files.folders.resource_folder = resources.folder();
    runtime().files.folders.data_folder = data.folder();
  }
  test::TempFolder resources;
  test::TempFolder data;
};

// Nothing was written to either folder, so the loader must return a status and leave the font
// count at 0.
TEST_F(FontFileLoadTest, MissingFileIsReportedToStartUp) {
  EXPECT_EQ(font_file_load(runtime()), FontFileStatus::Missing);
  EXPECT_EQ(runtime().text.fonts.count(), 0u);
}

TEST_F(FontFileLoadTest, LoadsTheFileFromTheResourceFolderWhateverItsLetterCase) {
  test::FontSpec f;
  f.height = 13;
  f.other = {1, 0, 1, {"#"}};
  // The upper-case name must still be found. Three copies of the font make index 2 the last valid
  // one.
  test::write_bytes(resources.path() / "FONTS", test::build_fonts_file({f, f, f}));
  EXPECT_EQ(font_file_load(runtime()), FontFileStatus::Loaded);
  ASSERT_EQ(runtime().text.fonts.count(), 3u);
  EXPECT_EQ(runtime().text.fonts.font(2)->height, 13);
}

}  // namespace
}  // namespace orva
