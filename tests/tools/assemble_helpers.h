// Small helpers for the toolchain tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "asm/assembler.h"

namespace orva::test {

// The bytes a source assembles to from address 0xC0 on (the code and data
// after the fixed places); records a failure and returns nothing when the
// source does not assemble.
inline std::vector<uint8_t> body_bytes(const std::string& source) {
  const asm_tool::AssemblyResult r = asm_tool::assemble(source, "test.zbs");
  if (!r.ok) {
    ADD_FAILURE() << "'" << source << "' does not assemble:\n" << r.diagnostics_text();
    return {};
  }
  return std::vector<uint8_t>(r.image.begin() + 0xC0, r.image.end());
}

inline uint64_t read_le(const std::vector<uint8_t>& bytes, size_t at, int size) {
  uint64_t v = 0;
  for (int i = 0; i < size; ++i) v |= static_cast<uint64_t>(bytes.at(at + i)) << (8 * i);
  return v;
}

}  // namespace orva::test
