// Register operands: rHH (two hexadecimal digits, a register-file offset),
// rHHHH (four digits, for operand words that hold offsets up to 0xFFFF), and
// the names of the registers with a fixed role: seg0 seg1 seg2 pc fp sp dsp.
// Register names are matched without regard to letter case and cannot be used
// as symbols.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orva::asm_tool {

std::optional<uint32_t> parse_register(std::string_view name);

// "r3c", or "r0123" for offsets above 0xFF.
std::string format_register(uint32_t offset);

}  // namespace orva::asm_tool
