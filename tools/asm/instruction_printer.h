// Writes an instruction back as source text through its pattern's template,
// so that the assembler reads it as the same pattern with the same values.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "asm/instruction_pattern.h"

namespace orva::asm_tool {

// The label to print for an address, or an empty string for a plain number.
using LabelLookup = std::function<std::string(int64_t address)>;

// "0x3C", or decimal below 10.
std::string format_number(uint64_t value);

// "mnemonic operands" for the decoded slot values.
std::string format_instruction(const Pattern& pattern, const std::vector<int64_t>& values,
                               const LabelLookup& label_for);

}  // namespace orva::asm_tool
