#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <regex>

#include "graphics/print_state.h"
#include "print_fixture.h"

namespace orva::test {
namespace {

struct PaperCase {
  const char* name;
  int32_t orientation;
  int32_t width, height;  // printable
  const char* page_size;  // as pdfinfo reports it
};

void PrintTo(const PaperCase& c, std::ostream* os) { *os << c.name; }

class PaperOrientation : public PrintTest, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(PaperOrientation, PrintableAreaAndPageSize) {
  rt.print.paper.orientation = GetParam().orientation;
  const std::optional<PrintableArea> area = print_begin(rt);
  ASSERT_TRUE(area);
  EXPECT_EQ(area->width, GetParam().width);
  EXPECT_EQ(area->height, GetParam().height);
  EXPECT_EQ(area->resolution_x, 72);
  EXPECT_EQ(area->resolution_y, 72);
  ASSERT_TRUE(print_page_begin(rt));
  const std::string pdf = finish();
  EXPECT_EQ(pdf_info(pdf, "Page size").rfind(GetParam().page_size, 0), 0u) << pdf_info(pdf, "Page size");
}

INSTANTIATE_TEST_SUITE_P(Letter, PaperOrientation,
                         ::testing::Values(PaperCase{"Portrait", PAPER_PORTRAIT, 576, 756, "612 x 792"},
                                           PaperCase{"Landscape", PAPER_LANDSCAPE, 756, 576, "792 x 612"},
                                           PaperCase{"ReverseLandscape", PAPER_REVERSE_LANDSCAPE, 756, 576,
                                                     "792 x 612"},
                                           PaperCase{"ReversePortrait", PAPER_REVERSE_PORTRAIT, 576, 756, "612 x 792"}),
                         [](const ::testing::TestParamInfo<PaperCase>& info) { return std::string(info.param.name); });

TEST_F(PrintTest, EachEndedPageIsAPageOfTheDocument) {
  ASSERT_TRUE(print_begin(rt));
  for (int page = 1; page <= 3; ++page) {
    ASSERT_TRUE(print_page_begin(rt));
    print_text(rt.print, 0, 20, "Page " + std::to_string(page));
    ASSERT_TRUE(print_page_end(rt));
  }
  print_end(rt);
  const std::string pdf = rt.print.last_document;
  EXPECT_EQ(pdf_info(pdf, "Pages"), "3");
  EXPECT_NE(pdf_text(pdf, 2).find("Page 2"), std::string::npos);

  // Saved as "<display name> <date-time>.pdf" in Printouts, and nothing else
  // (no temporary file) is left there.
  const std::vector<std::filesystem::path> files = documents();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].string(), pdf);
  EXPECT_TRUE(
      std::regex_match(files[0].filename().string(), std::regex(R"(Test Game \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.pdf)")))
      << files[0];
  EXPECT_EQ(rt.print.job.document, nullptr);
}

TEST_F(PrintTest, CallsOutOfOrderDoNoHarm) {
  // No job.
  EXPECT_FALSE(print_page_begin(rt));
  EXPECT_FALSE(print_page_end(rt));
  print_text(rt.print, 0, 0, "nowhere");
  print_rect(rt.print, 0, 0, 10, 10, 0, 0);
  print_end(rt);
  EXPECT_TRUE(documents().empty());

  // A job without an open page.
  ASSERT_TRUE(print_begin(rt));
  EXPECT_FALSE(print_page_end(rt));
  print_text(rt.print, 0, 20, "Before the page");
  ASSERT_TRUE(print_page_begin(rt));
  EXPECT_FALSE(print_page_begin(rt));  // a second page inside the first
  print_text(rt.print, 0, 20, "First job");

  // A second print_begin ends the open job (its page kept) and opens another.
  ASSERT_TRUE(print_begin(rt));
  const std::string first = rt.print.last_document;
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(pdf_info(first, "Pages"), "1");
  const std::string text = pdf_text(first);
  EXPECT_NE(text.find("First job"), std::string::npos);
  EXPECT_EQ(text.find("Before the page"), std::string::npos);

  // print_end with the page still open keeps the page.
  ASSERT_TRUE(print_page_begin(rt));
  print_text(rt.print, 0, 20, "Second job");
  print_end(rt);
  EXPECT_NE(rt.print.last_document, first);
  EXPECT_NE(pdf_text(rt.print.last_document).find("Second job"), std::string::npos);
  EXPECT_EQ(documents().size(), 2u);
}

TEST_F(PrintTest, JobWithoutPagesSavesNothing) {
  ASSERT_TRUE(print_begin(rt));
  print_end(rt);
  EXPECT_TRUE(rt.print.last_document.empty());
  EXPECT_TRUE(documents().empty());
}

// Puts a regular file where the data folder's "Printouts" folder goes (or
// takes it away again), so that no document can be written there.
void block_printouts(const std::filesystem::path& printouts, bool blocked) {
  std::filesystem::remove_all(printouts);
  if (!blocked) return;
  std::filesystem::create_directories(printouts.parent_path());
  std::ofstream(printouts) << "in the way";
}

// A job whose document could not be kept is refused when it begins, which
// the game is told, with one line naming the folder and the reason.
TEST_F(PrintTest, AJobThatCannotBeKeptIsRefusedAtTheStartAndSaysWhy) {
  block_printouts(printouts(), true);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(print_begin(rt));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "orva: cannot print into " + printouts().string() + "/: " + std::strerror(ENOTDIR) + "\n");
  EXPECT_EQ(rt.print.job.document, nullptr);

  rt.files.folders.data_folder.clear();
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(print_begin(rt));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orva: cannot print into Printouts/: there is no data folder\n");

  // Once the folder can take documents, jobs work as usual.
  rt.files.folders.data_folder = (folder.path() / "data").string() + "/";
  block_printouts(printouts(), false);
  begin_page();
  EXPECT_FALSE(finish().empty());
}

// A document that cannot be saved when its job ends (the folder went away
// meanwhile) is reported with its path and the reason; only it is lost.
TEST_F(PrintTest, ADocumentThatCannotBeSavedAtTheEndIsReportedAndOnlyItIsLost) {
  begin_page();
  block_printouts(printouts(), true);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(finish().empty());
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(said, std::regex("orva: cannot save the printed document " + printouts().string() +
                                                "/Test Game [-0-9]+ [.0-9]+\\.pdf: " + std::strerror(ENOTDIR) + "\n")))
      << said;
  EXPECT_EQ(rt.print.job.document, nullptr);
  block_printouts(printouts(), false);
  begin_page();
  EXPECT_FALSE(finish().empty());
}

}  // namespace
}  // namespace orva::test
