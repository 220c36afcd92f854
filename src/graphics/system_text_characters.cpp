#include "graphics/system_text_characters.h"

#include <algorithm>
#include <memory>

#include "base/utf8.h"

namespace orva {

void split_characters(std::string_view text, std::vector<TextCharacter>& out) {
  out.clear();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t size = text.size();
  size_t at = 0;
  while (at < size && bytes[at] != 0) {
    // A malformed character is one U+FFFD over the bytes it took; a byte
    // that cannot start a character ends the text.
    const Utf8Char c = read_utf8(text.substr(at));
    if (!c.can_start) break;
    out.push_back({static_cast<uint32_t>(at), c.length, c.code});
    at += c.length;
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
