/*
 * Picks JitChoice from the build target first, then the option and environment, so on targets
 * other than x86-64 neither switch changes the answer.
 */
#include "jit/jit_choice.h"

#include <cstdlib>
#include <cstring>

namespace orva::jit {

JitChoice jit_choice(bool no_jit_option, const char* env) {
#if !defined(__x86_64__)
  (void)no_jit_option;
  (void)env;
  return JitChoice::HOST_NOT_SUPPORTED;
#else
  if (no_jit_option || (env && std::strcmp(env, "0") == 0)) return JitChoice::TURNED_OFF;
  return JitChoice::COMPILE;
#endif
}

JitChoice jit_choice(bool no_jit_option) { return jit_choice(no_jit_option, std::getenv("ORVA_JIT")); }

}  // namespace orva::jit
