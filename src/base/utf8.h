// Reading UTF-8: the one decoder of the runtime, and the two ways its users
// treat bytes that are not a character.
//
// read_utf8 reads one character the way the lead byte announces it: the
// lead and as many of the continuation bytes it asks for as follow. The
// result is well formed only when all of them are there and they encode a
// Unicode scalar value in its shortest form (no overlong forms, no
// surrogates, nothing past U+10FFFF).
//
// What a text does with the rest is a choice of its reader:
// - a byte that is not part of a well-formed character stands for one
//   U+FFFD (window titles, typed text, log lines escape such bytes): see
//   utf8_replacing_bad_bytes and for_each_utf8_code;
// - a malformed character is one U+FFFD over the bytes it took, and a byte
//   that cannot start a character ends the text (system-font text, which
//   measures and cuts by characters): see Utf8Char::can_start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orva {

inline constexpr char32_t UTF8_REPLACEMENT = 0xFFFD;

struct Utf8Char {
  char32_t code;     // the character, or U+FFFD when it is not well formed
  uint32_t length;   // bytes it took: 1 when the first byte cannot start a character
  bool well_formed;  // all the bytes the lead announced, a scalar value, shortest form
  bool can_start;    // the first byte can begin a character (not 80..BF, F8..FF)
};

// The character at the start of `s`, which is not empty.
constexpr Utf8Char read_utf8(std::string_view s) {
  const auto byte = [&s](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1, true, true};
  uint32_t wanted = 0;
  if (lead >= 0xC0 && lead < 0xE0)
    wanted = 2;
  else if (lead >= 0xE0 && lead < 0xF0)
    wanted = 3;
  else if (lead >= 0xF0 && lead < 0xF8)
    wanted = 4;
  if (wanted == 0) return {UTF8_REPLACEMENT, 1, false, false};
  uint32_t length = 1;
  while (length < wanted && length < s.size() && (byte(length) & 0xC0) == 0x80) ++length;
  if (length < wanted) return {UTF8_REPLACEMENT, length, false, true};
  constexpr uint8_t LEAD_BITS[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  constexpr char32_t SMALLEST_OF_LENGTH[5] = {0, 0, 0x80, 0x800, 0x10000};
  char32_t code = lead & LEAD_BITS[wanted];
  for (uint32_t i = 1; i < wanted; ++i) code = code << 6 | (byte(i) & 0x3F);
  const bool scalar = code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
  if (!scalar || code < SMALLEST_OF_LENGTH[wanted]) return {UTF8_REPLACEMENT, length, false, true};
  return {code, length, true, true};
}

// Calls f(code) for every character of `s`, with U+FFFD for each byte that
// is not part of a well-formed character.
template <typename F>
constexpr void for_each_utf8_code(std::string_view s, F f) {
  size_t at = 0;
  while (at < s.size()) {
    const Utf8Char c = read_utf8(s.substr(at));
    if (c.well_formed) {
      f(c.code);
      at += c.length;
    } else {
      f(UTF8_REPLACEMENT);
      ++at;
    }
  }
}

// `s` with each byte that is not part of a well-formed character replaced
// by U+FFFD, so that whatever is handed on is valid UTF-8.
inline std::string utf8_replacing_bad_bytes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t at = 0;
  while (at < s.size()) {
    const Utf8Char c = read_utf8(s.substr(at));
    if (c.well_formed) {
      out.append(s.substr(at, c.length));
      at += c.length;
    } else {
      out += "\xEF\xBF\xBD";
      ++at;
    }
  }
  return out;
}

}  // namespace orva
