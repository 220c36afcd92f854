// Whether a run compiles: on by default on x86-64, off by `--no-jit` or
// ORVA_JIT=0, never on another host.
#include <gtest/gtest.h>

#include "jit/jit_choice.h"

namespace orva::jit {
namespace {

TEST(JitChoice, OptionAndEnvironmentTurnCompilingOff) {
  const struct {
    bool no_jit;
    const char* env;
    JitChoice on_x86_64;
  } cases[] = {
      {false, nullptr, JitChoice::COMPILE}, {false, "1", JitChoice::COMPILE},       {false, "", JitChoice::COMPILE},
      {false, "0", JitChoice::TURNED_OFF},  {true, nullptr, JitChoice::TURNED_OFF}, {true, "1", JitChoice::TURNED_OFF},
  };
  for (const auto& c : cases) {
#if defined(__x86_64__)
    const JitChoice expected = c.on_x86_64;
#else
    const JitChoice expected = JitChoice::HOST_NOT_SUPPORTED;
#endif
    EXPECT_EQ(jit_choice(c.no_jit, c.env), expected) << c.no_jit << " " << (c.env ? c.env : "(unset)");
  }
}

}  // namespace
}  // namespace orva::jit
