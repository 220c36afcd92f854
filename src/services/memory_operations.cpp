#include "services/memory_operations.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace orva {

namespace {

// Fills `dst` with `count` copies of the `width`-byte little-endian `value` by
// doubling the filled prefix: one memcpy per power of two.
void fill_pattern(HostBytes dst, uint32_t count, uint32_t value, uint32_t width) {
  const uint64_t elements = std::min<uint64_t>(count, dst.size / width);
  if (elements == 0) return;
  const uint64_t total = elements * width;
  uint8_t pattern[4];
  for (uint32_t i = 0; i < width; ++i) pattern[i] = static_cast<uint8_t>(value >> (8 * i));
  std::memcpy(dst.data, pattern, width);
  uint64_t filled = width;
  while (filled < total) {
    const uint64_t step = std::min(filled, total - filled);
    std::memcpy(dst.data + filled, dst.data, step);
    filled += step;
  }
}

uint8_t ascii_lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }

// Position of the first byte where `a` and `b` differ, or the length of the
// shorter one when it is a prefix of the other. Equal chunks are skipped with
// memcmp; only the chunk holding the difference is searched byte by byte.
size_t first_difference(std::string_view a, std::string_view b) {
  constexpr size_t CHUNK = 64;
  const size_t common = std::min(a.size(), b.size());
  size_t at = 0;
  while (at + CHUNK <= common && std::memcmp(a.data() + at, b.data() + at, CHUNK) == 0) at += CHUNK;
  const size_t end = std::min(common, at + CHUNK);
  return static_cast<size_t>(std::mismatch(a.begin() + at, a.begin() + end, b.begin() + at).first - a.begin());
}

uint8_t byte_at(std::string_view s, size_t i) { return i < s.size() ? static_cast<uint8_t>(s[i]) : 0; }

}  // namespace

void str_append(HostBytes dst, HostBytes src) {
  const std::string_view existing = bytes_string(dst);
  write_text(bytes_after(dst, existing.size()), bytes_string(src));
}

void str_copy(HostBytes dst, HostBytes src) { write_text(dst, bytes_string(src)); }

uint8_t str_compare(HostBytes first, HostBytes second) {
  const std::string_view a = bytes_string(first);
  const std::string_view b = bytes_string(second);
  const size_t at = first_difference(a, b);
  return static_cast<uint8_t>(byte_at(a, at) - byte_at(b, at));
}

uint8_t str_compare_nocase(HostBytes first, HostBytes second) {
  const std::string_view a = bytes_string(first);
  const std::string_view b = bytes_string(second);
  const size_t longest = std::max(a.size(), b.size());
  for (size_t i = 0; i <= longest; ++i) {
    const uint8_t ca = ascii_lower(byte_at(a, i));
    const uint8_t cb = ascii_lower(byte_at(b, i));
    if (ca != cb || ca == 0) return static_cast<uint8_t>(ca - cb);
  }
  return 0;
}

uint16_t str_length(HostBytes s) { return static_cast<uint16_t>(bytes_string(s).size()); }

void mem_move(HostBytes dst, HostBytes src, uint32_t count) {
  const uint64_t n = std::min({uint64_t{count}, dst.size, src.size});
  if (n) std::memmove(dst.data, src.data, n);
}

void mem_set(HostBytes dst, uint8_t value, uint32_t count) {
  const uint64_t n = std::min(uint64_t{count}, dst.size);
  if (n) std::memset(dst.data, value, n);
}

uint8_t mem_compare(HostBytes first, HostBytes second, uint32_t count) {
  const uint64_t n = std::min({uint64_t{count}, first.size, second.size});
  if (n == 0) return 0;
  const int r = std::memcmp(first.data, second.data, n);
  return r == 0 ? 0 : r > 0 ? 1 : 0xFF;
}

void mem_fill16(HostBytes dst, uint32_t count, uint16_t value) { fill_pattern(dst, count, value, 2); }

void mem_fill32(HostBytes dst, uint32_t count, uint32_t value) { fill_pattern(dst, count, value, 4); }

}  // namespace orva
