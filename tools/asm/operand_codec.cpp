#include "asm/operand_codec.h"

#include <cstdint>
#include <cstring>

namespace orva::asm_tool {
namespace {

void put(uint8_t* out, uint8_t offset, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t get(const uint8_t* in, uint8_t offset, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(in[offset + i]) << (8 * i);
  return v;
}

}  // namespace

ValueRange placement_range(Placement placement) {
  switch (placement) {
    case Placement::LOW_BYTE_REG:
    case Placement::BYTE_REG: return {0, 0xFF};
    case Placement::WORD_REG: return {0, 0xFFFF};
    case Placement::LOW_BYTE_IMM:
    case Placement::IMM8_WORD: return {-0x80, 0xFF};
    case Placement::IMM16:
    case Placement::SIMM16: return {-0x8000, 0xFFFF};
    case Placement::IMM32: return {-0x80000000LL, 0xFFFFFFFFLL};
    case Placement::IMM64: return {INT64_MIN, INT64_MAX};
    case Placement::BRANCH: return {-510, 512};  // target = address + 2 + 2 * (-256..255)
  }
  return {0, 0};
}

EncodeError encode_instruction(const Pattern& pattern, const std::vector<int64_t>& values, uint32_t address,
                               uint8_t* out, size_t* failed_slot) {
  std::memset(out, 0, pattern.length);
  put(out, 0, pattern.opcode_word, 2);
  for (size_t i = 0; i < pattern.slots.size(); ++i) {
    const Slot& s = pattern.slots[i];
    const int64_t v = values[i];
    const ValueRange range = placement_range(s.placement);
    if (failed_slot) *failed_slot = i;
    if (s.placement != Placement::BRANCH && (v < range.low || v > range.high)) return EncodeError::OUT_OF_RANGE;
    switch (s.placement) {
      case Placement::LOW_BYTE_REG:
      case Placement::LOW_BYTE_IMM: out[0] = static_cast<uint8_t>(v); break;
      case Placement::BYTE_REG:
      case Placement::IMM8_WORD: out[s.offset] = static_cast<uint8_t>(v); break;
      case Placement::WORD_REG:
      case Placement::IMM16:
      case Placement::SIMM16: put(out, s.offset, static_cast<uint64_t>(v), 2); break;
      case Placement::IMM32: put(out, s.offset, static_cast<uint64_t>(v), 4); break;
      case Placement::IMM64: put(out, s.offset, static_cast<uint64_t>(v), 8); break;
      case Placement::BRANCH: {
        // Target = address + 2 + 2 * d; d is a 9-bit word count whose sign
        // selects the forward (even) or backward (odd) opcode.
        const int64_t distance = v - (static_cast<int64_t>(address) + 2);
        if (distance % 2 != 0) return EncodeError::BRANCH_ODD;
        const int64_t d = distance / 2;
        if (d < -256 || d > 255) return EncodeError::BRANCH_OUT_OF_RANGE;
        const uint8_t opcode = static_cast<uint8_t>((pattern.opcode_word >> 8) + (d < 0 ? 1 : 0));
        out[1] = opcode;
        out[0] = static_cast<uint8_t>(d < 0 ? d + 256 : d);
        break;
      }
    }
  }
  return EncodeError::NONE;
}

std::vector<int64_t> decode_operands(const Pattern& pattern, const uint8_t* bytes, uint32_t address) {
  std::vector<int64_t> values;
  values.reserve(pattern.slots.size());
  for (const Slot& s : pattern.slots) {
    switch (s.placement) {
      case Placement::LOW_BYTE_REG:
      case Placement::LOW_BYTE_IMM: values.push_back(bytes[0]); break;
      case Placement::BYTE_REG: values.push_back(bytes[s.offset]); break;
      case Placement::WORD_REG:
      case Placement::IMM16: values.push_back(static_cast<int64_t>(get(bytes, s.offset, 2))); break;
      case Placement::IMM8_WORD: values.push_back(bytes[s.offset]); break;
      case Placement::SIMM16: values.push_back(static_cast<int16_t>(get(bytes, s.offset, 2))); break;
      case Placement::IMM32: values.push_back(static_cast<int64_t>(get(bytes, s.offset, 4))); break;
      case Placement::IMM64: values.push_back(static_cast<int64_t>(get(bytes, s.offset, 8))); break;
      case Placement::BRANCH: {
        // Bit 0 of the opcode byte carries the sign. With that bit set, 254 means -2, which leads
        // from address 0x100 back to 0xFE.
        const int d = (bytes[1] & 1) ? bytes[0] - 256 : bytes[0];
        values.push_back(static_cast<int64_t>(address) + 2 + 2 * d);
        break;
      }
    }
  }
  return values;
}

bool is_canonical(const Pattern& pattern, const uint8_t* bytes, uint32_t address) {
  uint8_t again[32];
  // Bits outside the decoded fields are lost in decoding, so the new bytes differ wherever such
  // bits departed from what the encoder writes. An encoding error also counts as not canonical.
  if (encode_instruction(pattern, decode_operands(pattern, bytes, address), address, again) != EncodeError::NONE) {
    return false;
  }
  return std::memcmp(again, bytes, pattern.length) == 0;
}

}  // namespace orva::asm_tool
