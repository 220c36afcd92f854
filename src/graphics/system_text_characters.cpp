/*
 * Turns UTF-8 bytes into a list of characters, then answers from that list which code points and
 * how many bytes its first characters cover. The records lie end to end from byte 0, so the end of
 * the last one taken is the byte count. A broken sequence becomes a replacement character and
 * reading goes on, while a byte that cannot start a character stops it.
 */
#include "graphics/system_text_characters.h"

#include <algorithm>

namespace orva {
namespace {

bool is_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Bytes a lead byte announces, or 0 when it cannot start a character.
uint32_t sequence_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  return 0;
}

constexpr char32_t REPLACEMENT = 0xFFFD;
// Indexed by sequence length. A smaller code is an overlong form: C0 80 decodes to 0, below 0x80,
// and becomes U+FFFD.
constexpr char32_t SMALLEST_OF_LENGTH[5] = {0, 0, 0x80, 0x800, 0x10000};

}  // namespace

void split_characters(std::string_view text, std::vector<TextCharacter>& out) {
  out.clear();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t size = text.size();
  size_t at = 0;
  while (at < size && bytes[at] != 0) {
    const uint32_t wanted = sequence_length(bytes[at]);
    if (wanted == 0) break;
    // E2 82 41 stops at length 2 and yields one U+FFFD; 41 then starts the next character.
    uint32_t length = 1;
    while (length < wanted && at + length < size && is_continuation(bytes[at + length])) ++length;

    char32_t code = REPLACEMENT;
    if (length == wanted) {
      static constexpr uint8_t LEAD_BITS[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
      // E2 82 AC gives 2, then 0x82, then 0x20AC.
      code = bytes[at] & LEAD_BITS[wanted];
      for (uint32_t i = 1; i < wanted; ++i) code = code << 6 | (bytes[at + i] & 0x3F);
      const bool scalar = code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
      if (!scalar || code < SMALLEST_OF_LENGTH[wanted]) code = REPLACEMENT;
    }
    out.push_back({static_cast<uint32_t>(at), length, code});
    at += length;
  }
}

void character_codes(const std::vector<TextCharacter>& chars, size_t count, std::u32string& out) {
  out.clear();
  for (size_t i = 0; i < count && i < chars.size(); ++i) out.push_back(chars[i].code);
}

uint32_t character_bytes(const std::vector<TextCharacter>& chars, size_t count) {
  if (count == 0 || chars.empty()) return 0;
  const TextCharacter& last = chars[std::min(count, chars.size()) - 1];
  return last.offset + last.length;
}

}  // namespace orva
