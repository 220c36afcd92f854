// The example program of docs/assembly.md assembles and does what the text
// says.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "dispatch/service_numbers.h"
#include "support/assembled_program.h"
#include "support/recording_host.h"
#include "vm/event_codes.h"

namespace orva::test {
namespace {

// Takes the example program out of the assembly guide and runs it, so a change to either the text
// or the assembler shows up here. The extracted source is loaded into a machine with a recording
// host, then driven by one init event and three slow ticks, the last of which must quit. A guide
// that cannot be read gives empty text, hence an empty source, which the test rejects before
// assembling.
std::string example_from_docs() {
  std::ifstream in(std::string(ORVA_SOURCE_DIR) + "/docs/assembly.md");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t section = text.find("## Example");
  const size_t begin = text.find("```\n", section);
  // Skipping 4 characters passes the opening fence, which would otherwise match as the closing
  // one. If begin is npos the sum wraps to 3, a harmless start, so the checks can wait until all
  // three searches are done.
  const size_t end = text.find("```", begin + 4);
  if (section == std::string::npos || begin == std::string::npos || end == std::string::npos) return {};
  return text.substr(begin + 4, end - begin - 4);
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

  EXPECT_EQ(vm_run_event_bounded(m, EV_SLOW_TICK, 0, 0, 0, 1000).status, ExecStatus::Halted);
  EXPECT_EQ(vm_run_event_bounded(m, EV_SLOW_TICK, 0, 0, 0, 1000).status, ExecStatus::Halted);
  EXPECT_EQ(vm_run_event_bounded(m, EV_SLOW_TICK, 0, 0, 0, 1000).status, ExecStatus::Quit);
}

}  // namespace
}  // namespace orva::test
