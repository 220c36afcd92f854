// The tutorial's text quotes its steps: every code block under a heading
// "## Step N" must be found, line for line, in docs/tutorial/stepN.zbs, so
// that the text never shows code the steps do not hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orva {
namespace {

namespace fs = std::filesystem;

const fs::path TUTORIAL = fs::path(ORVA_SOURCE_DIR) / "docs" / "tutorial";

std::vector<std::string> lines_of(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// True when `block` appears as consecutive lines of `file`.
bool quoted_from(const std::vector<std::string>& block, const std::vector<std::string>& file) {
  if (block.empty()) return true;
  for (size_t start = 0; start + block.size() <= file.size(); ++start) {
    bool all = true;
    for (size_t k = 0; k < block.size() && all; ++k) all = file[start + k] == block[k];
    if (all) return true;
  }
  return false;
}

TEST(TutorialText, EveryQuotedBlockIsInItsStep) {
  const std::vector<std::string> text = lines_of(TUTORIAL / "README.md");
  ASSERT_FALSE(text.empty());
  std::string step;  // "step2" under "## Step 2: ..."
  int quoted = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const std::string& line = text[i];
    if (line.rfind("## Step ", 0) == 0) step = "step" + line.substr(8, line.find(':') - 8);
    if (line != "```asm") continue;
    std::vector<std::string> block;
    size_t j = i + 1;
    for (; j < text.size() && text[j] != "```"; ++j) block.push_back(text[j]);
    ASSERT_LT(j, text.size()) << "a code block from line " << i + 1 << " does not end";
    ASSERT_FALSE(step.empty()) << "a code block before the first step, line " << i + 1;
    const fs::path source = TUTORIAL / (step + ".zbs");
    EXPECT_TRUE(quoted_from(block, lines_of(source)))
        << "the block at README.md line " << i + 1 << " is not in " << source;
    ++quoted;
    i = j;
  }
  EXPECT_GT(quoted, 0);
}

}  // namespace
}  // namespace orva
