/*
 * Collects the program's bytes in a zero-filled buffer and finally writes the header and fixed
 * tables over the start of a copy. The moving and writing calls share one location, which begins
 * at CODE_START and never goes back. Each checks the size limit before it changes anything, so a
 * returned error leaves the image as it was.
 */
#include "asm/image_builder.h"

#include <algorithm>
#include <cstring>

namespace orva::asm_tool {
namespace {

// Stores the lowest byte first, so 0x0042 over two bytes becomes 42 00. The buffer must already
// reach past the last byte written.
void put_le(std::vector<uint8_t>& out, uint32_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

ImageBuilder::ImageBuilder() : bytes_(CODE_START, 0) {}

std::string ImageBuilder::set_location(uint64_t address) {
  if (address < CODE_START) return "'.org' address below 0xC0 (code and data start at 0xC0)";
  if (address < location_) return "'.org' cannot move the location backwards";
  if (address > MAX_IMAGE_SIZE) return "image larger than 64 MiB";
  location_ = static_cast<uint32_t>(address);
  if (bytes_.size() < location_) bytes_.resize(location_, 0);
  return {};
}

std::string ImageBuilder::emit(const uint8_t* data, size_t size) {
  // The sum is taken in 64 bits so that it cannot wrap before the comparison.
  if (static_cast<uint64_t>(location_) + size > MAX_IMAGE_SIZE) return "image larger than 64 MiB";
  if (bytes_.size() < location_ + size) bytes_.resize(location_ + size, 0);
  if (size) std::memcpy(bytes_.data() + location_, data, size);
  location_ += static_cast<uint32_t>(size);
  return {};
}

std::string ImageBuilder::fill(uint64_t count, uint8_t value) {
  if (static_cast<uint64_t>(location_) + count > MAX_IMAGE_SIZE) return "image larger than 64 MiB";
  bytes_.resize(std::max<size_t>(bytes_.size(), location_ + count), 0);
  std::fill_n(bytes_.begin() + location_, count, value);
  location_ += static_cast<uint32_t>(count);
  return {};
}

std::vector<uint8_t> ImageBuilder::finish() const {
  std::vector<uint8_t> out = bytes_;
  std::memcpy(out.data(), "ZUBO", IMAGE_MAGIC_SIZE);
  put_le(out, 4, IMAGE_FORMAT, 2);
  out[6] = version_major;
  out[7] = version_minor;
  // The size counts the first 0xC0 bytes too, so an image without code gives 0xC0.
  put_le(out, 8, out.size(), 4);
  put_le(out, 12, zero_area, 4);
  put_le(out, 16, stack_area, 4);
  for (size_t i = 0; i < float_stack.size(); ++i) put_le(out, FLOAT_STACK_ADDRESS + 4 * i, float_stack[i], 4);
  for (size_t i = 0; i < entries.size(); ++i) {
    // A word the source gave wins even when it is zero, which is why entry_given is tested and not
    // the value.
    const uint32_t entry = entry_given[i] || !default_entry ? entries[i] : *default_entry;
    put_le(out, ENTRY_VECTOR_ADDRESS + 4 * i, entry, 4);
  }
  for (size_t i = 0; i < double_stack.size(); ++i) put_le(out, DOUBLE_STACK_ADDRESS + 8 * i, double_stack[i], 8);
  return out;
}

}  // namespace orva::asm_tool
