// The 256-byte register file, addressed by byte offset, little-endian and
// untyped: B, W, D, Q, F and G views of the same bytes overlap.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace orva {

class RegisterFile {
 public:
  static constexpr uint32_t SIZE = 256;
  // Operand words can name offsets up to 0xFFFF, register ranges can reach
  // 0xFF + 0xFFFF, and the widest access is 8 bytes: the storage is padded so
  // that every such offset stays inside it. Bytes past 0xFF belong to no
  // register; what an image writes there is kept but means nothing.
  static constexpr uint32_t STORAGE = 0x10000 + 0x200;

  uint8_t b(uint32_t off) const { return bytes_[off]; }
  uint16_t w(uint32_t off) const { return get<uint16_t>(off); }
  uint32_t d(uint32_t off) const { return get<uint32_t>(off); }
  uint64_t q(uint32_t off) const { return get<uint64_t>(off); }
  float f(uint32_t off) const { return get<float>(off); }
  double g(uint32_t off) const { return get<double>(off); }

  int8_t sb(uint32_t off) const { return static_cast<int8_t>(b(off)); }
  int16_t sw(uint32_t off) const { return static_cast<int16_t>(w(off)); }
  int32_t sd(uint32_t off) const { return static_cast<int32_t>(d(off)); }

  void set_b(uint32_t off, uint8_t v) { bytes_[off] = v; }
  void set_w(uint32_t off, uint16_t v) { put(off, v); }
  void set_d(uint32_t off, uint32_t v) { put(off, v); }
  void set_q(uint32_t off, uint64_t v) { put(off, v); }
  void set_f(uint32_t off, float v) { put(off, v); }
  void set_g(uint32_t off, double v) { put(off, v); }

  template <typename T>
  T get(uint32_t off) const {
    T v;
    std::memcpy(&v, bytes_ + off, sizeof(T));
    return v;
  }
  template <typename T>
  void put(uint32_t off, T v) {
    std::memcpy(bytes_ + off, &v, sizeof(T));
  }

  uint8_t* data() { return bytes_; }
  const uint8_t* data() const { return bytes_; }

 private:
  alignas(16) uint8_t bytes_[STORAGE] = {};
};

// Registers with a fixed role.
namespace reg {
inline constexpr uint32_t SEG0 = 0x00;
inline constexpr uint32_t SEG1 = 0x04;
inline constexpr uint32_t SEG2 = 0x08;
inline constexpr uint32_t PC = 0x0C;
inline constexpr uint32_t FP = 0x10;
inline constexpr uint32_t SP = 0x14;
inline constexpr uint32_t DSP = 0x1C;
inline constexpr uint32_t P3 = 0x34;
inline constexpr uint32_t P2 = 0x38;
inline constexpr uint32_t P1 = 0x3C;
inline constexpr uint32_t RESULT32 = 0x40;
inline constexpr uint32_t CHECKSUM_LENGTH = 0x78;
inline constexpr uint32_t CHECKSUM_START = 0x7C;
inline constexpr uint32_t EVENT_CODE = 0x80;
inline constexpr uint32_t RUN_RESULT = 0x8E;
}  // namespace reg

}  // namespace orva
