// A 64-bit FNV-1a hash, for names made from paths (cache files, desktop
// entries) and for the fingerprints of program images. Not for security.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orva {

inline constexpr uint64_t CONTENT_HASH_START = 0xcbf29ce484222325ull;

inline uint64_t content_hash(const uint8_t* bytes, size_t n, uint64_t hash = CONTENT_HASH_START) {
  for (size_t i = 0; i < n; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  return hash;
}

inline uint64_t content_hash(std::string_view text, uint64_t hash = CONTENT_HASH_START) {
  return content_hash(reinterpret_cast<const uint8_t*>(text.data()), text.size(), hash);
}

}  // namespace orva
