// zbasm and zbdis as programs: exit status, output files, messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/picture_compare.h"

namespace orva::test {
namespace {

namespace fs = std::filesystem;

// The tools run as child processes through the shell, and the tests judge them by exit status,
// standard error and the files they leave. Each test works in a directory of its own, made before
// it and removed after it. Inputs are written there, run() starts a tool and hands back its status
// and messages, and the outputs are read back whole for comparison. Several tests chain runs, so
// that one tool's output is the next one's input.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name together keep tests that run in parallel apart; clearing the
    // directory first drops leftovers from an earlier process with the same id.
    dir_ = fs::temp_directory_path() / ("orva_tools_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // gtest calls this even after a failed ASSERT has ended the test body.
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is closed before the path is returned, so a tool started next sees the complete
  // text.
  fs::path write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  // A file that cannot be opened reads as an empty string, so tests that care whether it exists
  // ask fs::exists.
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Runs a tool with its standard error captured into `errors`; returns the exit status.
  int run(const std::string& tool, const std::string& args, std::string* errors = nullptr) {
    const fs::path err = dir_ / "stderr.txt";
    // The arguments go in unquoted and the shell splits them at spaces, which lets a caller pass
    // several at once or add a redirection such as "> out.txt". Each run truncates stderr.txt, so
    // it holds the messages of the latest run only.
    const std::string cmd = std::string(ORVA_BINARY_DIR) + "/" + tool + " " + args + " 2> " + err.string();
    const int status = std::system(cmd.c_str());
    if (errors) *errors = read(err);
    // std::system returns a wait status, not the exit status itself. The -1 marks an end without a
    // normal exit and cannot be mistaken for a real status, which lies in 0..255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
};

TEST_F(CommandLine, AssemblesAndDisassemblesBackToTheSameFile) {
  const fs::path src =
      write("game.zbs", ".entry EV_INIT, start\nstart: li.d r3c, text\ndlog\nhalt\ntext: .asciz \"hi\"\n");
  const fs::path image = dir_ / "main.zb";
  // Each step is fatal on failure because the next one reads the file it wrote.
  ASSERT_EQ(run("zbasm", src.string() + " -o " + image.string()), 0);
  ASSERT_TRUE(fs::exists(image));
  const fs::path listing = dir_ / "main.zbs";
  ASSERT_EQ(run("zbdis", image.string() + " -o " + listing.string()), 0);
  const fs::path again = dir_ / "again.zb";
  ASSERT_EQ(run("zbasm", listing.string() + " -o " + again.string()), 0);
  // Compared byte for byte, so the listing has to carry the entry, the code and the text data
  // without loss.
  EXPECT_EQ(read(again), read(image));
}

// zbasm writes the source map beside the image (or where --map says) and a
// listing with --listing; zbdis names addresses from IMAGE.map by itself, or
// from --map, which must then be there.
TEST_F(CommandLine, SourceMapAndListing) {
  const fs::path src = write("game.zbs",
                             ".entry EV_INIT, start\n.default_entry start\nstart: call greet\nhalt\n"
                             "greet: li.d r3c, text\ndlog\nret\ntext: .asciz \"hi\"\n");
  const fs::path image = dir_ / "main.zb";
  ASSERT_EQ(run("zbasm", src.string() + " -o " + image.string() + " --listing " + (dir_ / "game.lst").string()), 0);
  // The call and the halt take 8 bytes together, which puts greet at 0xC0 + 8 = 0xC8. The map and
  // the listing must both show that address.
  EXPECT_NE(read(dir_ / "main.zb.map").find("label 000000C8 greet\n"), std::string::npos);
  EXPECT_NE(read(dir_ / "game.lst").find("000000C8  3C BC"), std::string::npos) << read(dir_ / "game.lst");

  std::string errors;
  ASSERT_EQ(run("zbdis", image.string() + " -o " + (dir_ / "named.zbs").string(), &errors), 0) << errors;
  EXPECT_NE(read(dir_ / "named.zbs").find("call greet"), std::string::npos) << read(dir_ / "named.zbs");

  ASSERT_EQ(run("zbasm",
                src.string() + " -o " + (dir_ / "other.zb").string() + " --map " + (dir_ / "elsewhere.map").string()),
            0);
  // With --map the map is moved, not copied. No map lies beside other.zb, so the names in the next
  // listing have to come from the file given to zbdis.
  EXPECT_FALSE(fs::exists(dir_ / "other.zb.map"));
  ASSERT_EQ(run("zbdis", (dir_ / "other.zb").string() + " --map " + (dir_ / "elsewhere.map").string() + " -o " +
                             (dir_ / "named2.zbs").string()),
            0);
  EXPECT_EQ(read(dir_ / "named2.zbs"), read(dir_ / "named.zbs"));

  // main.zb.map still lies beside the image here, so status 1 shows that a missing --map file is
  // not quietly replaced by the default one.
  EXPECT_EQ(run("zbdis", image.string() + " --map " + (dir_ / "missing.map").string(), &errors), 1);
  EXPECT_NE(errors.find("missing.map"), std::string::npos) << errors;
  // The line has an address but no name after it, and the message must cite the map's own line
  // number.
  write("bad.map", "label C0\n");
  EXPECT_EQ(run("zbdis", image.string() + " --map " + (dir_ / "bad.map").string(), &errors), 1);
  EXPECT_NE(errors.find("bad.map: line 1: a label without a name"), std::string::npos) << errors;
}

// A specimen of the demo's fonts shows its glyphs: dark ink on the paper.
TEST_F(CommandLine, FontSpecimenHasInk) {
  const fs::path png = dir_ / "specimen.png";
  std::string errors;
  // Reads the demo's fonts from the build directory, so they must have been built before this test
  // runs.
  ASSERT_EQ(run("zbfont", "specimen " + std::string(ORVA_BINARY_DIR) + "/games/demo/fonts " + png.string(), &errors), 0)
      << errors;
  const auto picture = read_png(png);
  ASSERT_TRUE(picture);
  size_t inked = 0;
  // Pixels are four bytes each. The step of 4 looks at the first byte of each pixel, and the
  // comparison adds 1 when it is below 128.
  for (size_t i = 0; i + 3 < picture->pixels.size(); i += 4) inked += picture->pixels[i] < 128;
  EXPECT_GT(inked, 1000u) << "a blank specimen";
}

TEST_F(CommandLine, ErrorsWriteNoFileAndExitNonZero) {
  const fs::path src = write("bad.zbs", "nop\nfrob\n");
  const fs::path image = dir_ / "main.zb";
  std::string errors;
  EXPECT_NE(run("zbasm", src.string() + " -o " + image.string(), &errors), 0);
  // The nop before the bad line assembles, yet not even a partial image may appear.
  EXPECT_FALSE(fs::exists(image));
  EXPECT_NE(errors.find("bad.zbs:2: error: unknown mnemonic 'frob'"), std::string::npos) << errors;
}

TEST_F(CommandLine, ErrorsLeaveAnEarlierImageAlone) {
  const fs::path image = write("main.zb", "old");
  const fs::path src = write("bad.zbs", "jmp nowhere\n");
  EXPECT_NE(run("zbasm", src.string() + " -o " + image.string()), 0);
  // Had the tool opened its output before the source was known to assemble, the old content would
  // have been truncated.
  EXPECT_EQ(read(image), "old");
}

TEST_F(CommandLine, UnreadableInputsAreReported) {
  std::string errors;
  EXPECT_NE(run("zbasm", (dir_ / "missing.zbs").string() + " -o " + (dir_ / "x.zb").string(), &errors), 0);
  EXPECT_NE(errors.find("cannot read"), std::string::npos) << errors;
  // This file exists and can be read, so the refusal has to come from its content.
  const fs::path junk = write("junk.zb", "not an image at all");
  EXPECT_NE(run("zbdis", junk.string(), &errors), 0);
  EXPECT_NE(errors.find("not a program image"), std::string::npos) << errors;
}

// Usage errors end with status 2, one line naming the problem and one
// pointing at --help; --help and --version answer on standard output.
TEST_F(CommandLine, UsageErrorsNameTheProblem) {
  // A valid source, so the rows that use it can fail only through their arguments. Other names in
  // the table, such as face.ttf, are not created, since the arguments are refused before those
  // files matter.
  const fs::path src = write("ok.zbs", ".entry EV_INIT, start\nstart: halt\n");
  const struct {
    const char* tool;
    std::string args;
    int status;
    std::string first_line;  // of standard error
  } cases[] = {
      {"zbasm", "", 2, "zbasm: no SOURCE given"},
      {"zbasm", src.string(), 2, "zbasm: no IMAGE given (-o IMAGE)"},
      {"zbasm", src.string() + " " + src.string() + " -o x.zb", 2,
       "zbasm: only one SOURCE may be given (unexpected " + src.string() + ")"},
      {"zbasm", src.string() + " -o", 2, "zbasm: -o needs a value (IMAGE)"},
      {"zbasm", "--frob " + src.string(), 2, "zbasm: unknown option --frob"},
      {"zbdis", "", 2, "zbdis: no IMAGE given"},
      {"zbdis", "--output= x.zb", 2, "zbdis: -o needs a file name"},
      {"zbfont", "", 2, "zbfont: no command given (build or specimen)"},
      {"zbfont", "draw", 2, "zbfont: unknown command draw (build or specimen)"},
      {"zbfont", "build out", 2, "zbfont: build needs OUTPUT and at least one FACE:HEIGHT"},
      {"zbfont", "build out face.ttf", 2, "zbfont: bad font face.ttf (FACE:HEIGHT[:flags=N][:metric=N])"},
      {"zbfont", "build out face.ttf:12 --text hi", 2, "zbfont: --text is for zbfont specimen"},
      {"zbfont", "specimen fonts --encoding=LATIN1 out.png", 2, "zbfont: --encoding is for zbfont build"},
  };
  for (const auto& c : cases) {
    std::string errors;
    EXPECT_EQ(run(c.tool, c.args, &errors), c.status) << c.tool << " " << c.args;
    // Only the text before the first line break is compared exactly; the pointer to --help is
    // searched for separately.
    EXPECT_EQ(errors.substr(0, errors.find('\n')), c.first_line) << c.tool << " " << c.args;
    EXPECT_NE(errors.find(std::string("Try '") + c.tool + " --help'."), std::string::npos) << errors;
  }
  for (const char* tool : {"zbasm", "zbdis", "zbfont"}) {
    const fs::path out = dir_ / "out.txt";
    std::string errors;
    // The redirection travels inside the arguments, and run() adds its own for standard error
    // after it.
    EXPECT_EQ(run(tool, "--help > " + out.string(), &errors), 0) << tool;
    EXPECT_EQ(read(out).rfind(std::string("usage: ") + tool + " ", 0), 0u) << read(out);
    EXPECT_EQ(run(tool, "-V > " + out.string(), &errors), 0) << tool;
    // Equality with the whole output allows nothing besides the tool's name, the version and one
    // line break. ORVA_VERSION must be a string literal for it to join its neighbours.
    EXPECT_EQ(read(out), std::string(tool) + " " ORVA_VERSION "\n");
    EXPECT_EQ(errors, "");
  }
}

}  // namespace
}  // namespace orva::test
