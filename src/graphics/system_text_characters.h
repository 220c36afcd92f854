// The characters of a system-font text, read from its UTF-8 bytes by the
// rule that also counts the bytes a drawn text used: a byte below 0x80 is a
// character of 1 byte; 0xC0..0xDF, 0xE0..0xEF and 0xF0..0xF7 start
// characters of 2, 3 and 4 bytes; a sequence with too few continuation bytes
// is one character of the bytes up to the first byte that is not a
// continuation. A stray continuation byte, a byte 0xF8..0xFF or a 0 byte
// ends the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orva {

struct TextCharacter {
  uint32_t offset = 0;  // first byte in the text
  uint32_t length = 0;  // bytes, 1..4
  char32_t code = 0;    // U+FFFD for a malformed or non-scalar sequence
};

// Replaces `out` by the characters of `text`.
void split_characters(std::string_view text, std::vector<TextCharacter>& out);

// The code points of `chars[0 .. count)`.
void character_codes(const std::vector<TextCharacter>& chars, size_t count, std::u32string& out);

// Bytes occupied by the first `count` characters.
uint32_t character_bytes(const std::vector<TextCharacter>& chars, size_t count);

}  // namespace orva
