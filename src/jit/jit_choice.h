// Whether this run compiles hot code at all. Compiling needs an x86-64 host;
// `--no-jit` or ORVA_JIT=0 turns it off; the caller also falls back to the
// interpreter when CodeMemory::create is refused.
#pragma once

namespace orva::jit {

enum class JitChoice { COMPILE, HOST_NOT_SUPPORTED, TURNED_OFF };

// `no_jit_option`: `--no-jit` was given; `env`: the value of ORVA_JIT, or
// nullptr when it is not set ("0" turns compiling off, anything else leaves
// it on).
JitChoice jit_choice(bool no_jit_option, const char* env);

// The same for this process's environment.
JitChoice jit_choice(bool no_jit_option);

}  // namespace orva::jit
