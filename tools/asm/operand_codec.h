// Puts operand values into an instruction's bytes and takes them out again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "asm/instruction_pattern.h"

namespace orva::asm_tool {

enum class EncodeError : uint8_t { NONE, OUT_OF_RANGE, BRANCH_OUT_OF_RANGE, BRANCH_ODD };

// Writes pattern.length bytes for the instruction at `address`. `values` are
// the slot values in written order (branch targets as absolute addresses).
// On OUT_OF_RANGE or a branch error, `failed_slot` (when given) is the slot.
EncodeError encode_instruction(const Pattern& pattern, const std::vector<int64_t>& values, uint32_t address,
                               uint8_t* out, size_t* failed_slot = nullptr);

// The values a slot's field takes, written signed or unsigned (a branch: the
// distance in bytes from the branch's own address).
struct ValueRange {
  int64_t low, high;
};
ValueRange placement_range(Placement placement);

// Reads the slot values of the instruction at `address` (pattern.length bytes
// at `bytes`): registers and unsigned immediates as their field values,
// SIMM16 sign-extended, branch targets as absolute addresses.
std::vector<int64_t> decode_operands(const Pattern& pattern, const uint8_t* bytes, uint32_t address);

// True when the bytes are exactly what the assembler writes for the values
// they decode to: no ignored bits set, no padding other than zero.
bool is_canonical(const Pattern& pattern, const uint8_t* bytes, uint32_t address);

}  // namespace orva::asm_tool
