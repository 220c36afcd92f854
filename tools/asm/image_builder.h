// The program image being assembled: the header and the fixed places in low
// VM memory (FloatStack 0x14..0x33, EntryVector 0x34..0x7F, DoubleStack
// 0x80..0xBF), then code and data from 0xC0 on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orva::asm_tool {

inline constexpr uint32_t IMAGE_MAGIC_SIZE = 4;
inline constexpr uint16_t IMAGE_FORMAT = 0x0042;
inline constexpr uint32_t FLOAT_STACK_ADDRESS = 0x14;
inline constexpr uint32_t ENTRY_VECTOR_ADDRESS = 0x34;
inline constexpr uint32_t ENTRY_VECTOR_END = 0x80;
inline constexpr uint32_t DOUBLE_STACK_ADDRESS = 0x80;
inline constexpr uint32_t CODE_START = 0xC0;
// Largest image the assembler writes (the limit keeps a mistyped `.space`
// from exhausting memory).
inline constexpr uint32_t MAX_IMAGE_SIZE = 64u << 20;

// Header values used when the source does not give them.
inline constexpr uint8_t DEFAULT_VERSION_MAJOR = 5;
inline constexpr uint8_t DEFAULT_VERSION_MINOR = 0;
inline constexpr uint32_t DEFAULT_ZERO_AREA = 0x10000;
inline constexpr uint32_t DEFAULT_STACK_AREA = 0x10000;

class ImageBuilder {
 public:
  ImageBuilder();

  uint32_t location() const { return location_; }
  // Moves the location forward to `address`, filling with zeros. Returns an
  // error text, or an empty string.
  std::string set_location(uint64_t address);
  std::string emit(const uint8_t* data, size_t size);
  std::string fill(uint64_t count, uint8_t value);

  uint8_t version_major = DEFAULT_VERSION_MAJOR;
  uint8_t version_minor = DEFAULT_VERSION_MINOR;
  uint32_t zero_area = DEFAULT_ZERO_AREA;
  uint32_t stack_area = DEFAULT_STACK_AREA;
  std::array<uint32_t, 19> entries{};  // EntryVector words at 0x34, 0x38, ... 0x7C
  std::array<bool, 19> entry_given{};  // the words the source gave
  // The word of every entry the source did not give, when it names one.
  std::optional<uint32_t> default_entry;
  std::array<uint32_t, 8> float_stack{};
  std::array<uint64_t, 8> double_stack{};

  // The finished image: header (with the computed image size) and fixed
  // places written over the first 0xC0 bytes.
  std::vector<uint8_t> finish() const;

 private:
  std::vector<uint8_t> bytes_;
  uint32_t location_ = CODE_START;
};

}  // namespace orva::asm_tool
