// The example program of docs/assembly.md assembles and does what the text
// says, and every program in docs/ assembles without a warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "dispatch/service_numbers.h"
#include "support/assembled_program.h"
#include "support/recording_host.h"
#include "vm/event_codes.h"

namespace orva::test {
namespace {

// Takes assembly programs out of the pages under docs/ at run time and puts them through the
// assembler, so an edit to the documentation alone can fail these tests. One test gathers the
// whole programs and wants each to assemble without warnings. The other cuts the first bare-fenced
// block after the "## Example" heading from docs/assembly.md, loads it into a Machine with a
// recording host and drives it event by event.
std::string example_from_docs() {
  std::ifstream in(std::string(ORVA_SOURCE_DIR) + "/docs/assembly.md");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t section = text.find("## Example");
  const size_t begin = text.find("```\n", section);
  const size_t end = text.find("```", begin + 4);
  // One check after all three searches is enough: a find that starts at npos gives npos, and a
  // missing begin, whose + 4 wraps round to 3, is caught here before substr runs.
  if (section == std::string::npos || begin == std::string::npos || end == std::string::npos) return {};
  return text.substr(begin + 4, end - begin - 4);
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every whole program in docs/: the .zbs files, and the code blocks of the
// pages that are programs of their own (they open with `.version`; the
// tutorial's blocks are excerpts of its .zbs files).
std::vector<std::pair<std::string, std::string>> programs_in_docs() {
  std::vector<std::pair<std::string, std::string>> programs;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(ORVA_SOURCE_DIR) + "/docs")) {
    const std::filesystem::path& path = entry.path();
    if (!entry.is_regular_file()) continue;
    const std::string text = file_text(path);
    if (path.extension() == ".zbs") programs.emplace_back(path.string(), text);
    if (path.extension() != ".md") continue;
    for (size_t open = text.find("\n```"); open != std::string::npos; open = text.find("\n```", open + 1)) {
      const size_t body = text.find('\n', open + 1);
      const size_t close = text.find("\n```", body);
      if (body == std::string::npos || close == std::string::npos) break;
      // The length takes in the newline before the closing fence, so the last line stays whole:
      // with body at 10 and close at 30, the 20 characters are 11 to 30.
      const std::string block = text.substr(body + 1, close - body);
      if (block.rfind(".version", 0) == 0)
        programs.emplace_back(path.string() + " (block at byte " + std::to_string(open) + ")", block);
      // Steps past the closing fence; otherwise the next search would take it for the opening of
      // another block.
      open = close + 1;
    }
  }
  return programs;
}

TEST(DocsPrograms, AssembleWithoutWarnings) {
  const auto programs = programs_in_docs();
  EXPECT_GE(programs.size(), 5u) << "the assembly guide's example and the tutorial's four steps";
  for (const auto& [where, source] : programs) {
    const asm_tool::AssemblyResult r = asm_tool::assemble(source, where);
    EXPECT_TRUE(r.ok && r.warnings.empty()) << where << ":\n" << r.diagnostics_text();
  }
}

TEST(DocsExample, GreetsAndQuitsAfterThreeTicks) {
  const std::string source = example_from_docs();
  ASSERT_FALSE(source.empty()) << "docs/assembly.md has no example";
  Machine m;
  RecordingMachineHost host;
  load_program(m, source);
  m.host = &host;

  EXPECT_EQ(vm_run_event_bounded(m, EV_INIT, 0, 0, 0, 1000).status, ExecStatus::Halted);
  ASSERT_EQ(host.log_lines.size(), 1u);
  EXPECT_EQ(host.log_lines[0], "Hello");
  ASSERT_EQ(host.service_calls.size(), 1u);
  EXPECT_EQ(host.service_calls[0].number, SVC_SHOW_MESSAGE);

  // Any other event returns at once, without a word.
  for (const EventCode other : {EV_KEY_DOWN, EV_CLIENT_SIZE, EV_START, EV_QUIT})
    EXPECT_EQ(vm_run_event_bounded(m, other, 0, 0, 0, 1000).status, ExecStatus::Halted) << event_name(other);
  // The host still holds what EV_INIT recorded, so a total of one means the four events added
  // nothing.
  EXPECT_EQ(host.log_lines.size(), 1u);
  EXPECT_EQ(host.service_calls.size(), 1u);

  // The events share one machine, so the program's state lasts between runs: two ticks halt and
  // the third quits.
  EXPECT_EQ(vm_run_event_bounded(m, EV_SLOW_TICK, 0, 0, 0, 1000).status, ExecStatus::Halted);
  EXPECT_EQ(vm_run_event_bounded(m, EV_SLOW_TICK, 0, 0, 0, 1000).status, ExecStatus::Halted);
  EXPECT_EQ(vm_run_event_bounded(m, EV_SLOW_TICK, 0, 0, 0, 1000).status, ExecStatus::Quit);
}

}  // namespace
}  // namespace orva::test
