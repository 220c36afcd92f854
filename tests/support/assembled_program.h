// Test helpers: assemble an inline program into a machine and run it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vm/machine.h"

namespace orva::test {

struct AssembledProgram {
  std::vector<uint8_t> image;
  std::map<std::string, uint32_t> symbols;  // labels and constants

  // The value of a label; records a test failure (and returns 0) when the
  // program has no such label.
  uint32_t at(const std::string& label) const;
};

// Assembles `source` (recording a test failure with every diagnostic when it
// does not assemble) and loads the image into `m` with load_image_bytes. FP and
// SP are set to the stack base, as the first run of an event would find them.
// Without header directives the image is version 5.0 with a zero area and a
// stack area of 0x10000 bytes each.
AssembledProgram load_program(Machine& m, std::string_view source);

// Sets PC (D[0C]) to `address` and runs vm_execute_bounded.
ExecResult run_at(Machine& m, uint32_t address, uint64_t budget = 10'000'000);

}  // namespace orva::test
