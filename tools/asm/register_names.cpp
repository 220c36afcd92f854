/*
 * Converts register operands between their text and their register-file offset. Parsing tries the
 * fixed names before the hexadecimal form, while formatting gives only the hexadecimal form, so
 * "sp" comes back as "r14".
 */
#include "asm/register_names.h"

#include <cctype>
#include <cstdio>

namespace orva::asm_tool {
namespace {

struct NamedRegister {
  const char* name;
  uint32_t offset;
};
constexpr NamedRegister NAMED_REGISTERS[] = {
    {"seg0", 0x00}, {"seg1", 0x04}, {"seg2", 0x08}, {"pc", 0x0C}, {"fp", 0x10}, {"sp", 0x14}, {"dsp", 0x1C},
};

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

std::optional<uint32_t> parse_register(std::string_view name) {
  for (const NamedRegister& r : NAMED_REGISTERS) {
    if (equal_nocase(name, r.name)) return r.offset;
  }
  // Only r with two or four digits passes, so "r5" and "r123" are refused. The test also keeps
  // name[0] from being read on an empty name.
  if (name.size() != 3 && name.size() != 5) return std::nullopt;
  if (name[0] != 'r' && name[0] != 'R') return std::nullopt;
  uint32_t value = 0;
  for (char c : name.substr(1)) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // For "r3c" the value goes from 3 to 3 * 16 + 12 = 60.
    value = value * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                   ? c - '0'
                                                   : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
  }
  return value;
}

std::string format_register(uint32_t offset) {
  char buf[8];
  // The mask limits the output to four digits, so it fits the buffer.
  std::snprintf(buf, sizeof buf, offset > 0xFF ? "r%04x" : "r%02x", offset & 0xFFFF);
  return buf;
}

}  // namespace orva::asm_tool
