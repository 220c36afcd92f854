// Text on its way to a terminal or a log: what the game supplies (message
// texts, debug-log lines, its name in paths) is shown, never obeyed. Control
// characters (C0, DEL and the C1 range) and bytes that are not UTF-8 are
// written as escapes, so that no escape sequence reaches the terminal and no
// embedded line break can start a line of its own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace orva {

namespace log_text_detail {

inline void append_hex_escape(std::string& out, std::string_view introducer, uint8_t byte) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  out += introducer;
  out += DIGITS[byte >> 4];
  out += DIGITS[byte & 0xF];
}

}  // namespace log_text_detail

// `text` with every control character escaped: "\n", "\r", "\t" for those,
// "\xHH" for other C0 bytes, DEL and bytes that are not UTF-8, "\u0085" and
// the like for C1 controls. Printable text, UTF-8 included, is unchanged.
inline std::string escape_for_log(std::string_view text) {
  using namespace log_text_detail;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += text[i++];
    } else if (byte == '\n') {
      out += "\\n", ++i;
    } else if (byte == '\r') {
      out += "\\r", ++i;
    } else if (byte == '\t') {
      out += "\\t", ++i;
    } else if (byte < 0x80) {
      append_hex_escape(out, "\\x", byte), ++i;
    } else if (const Utf8Char c = read_utf8(text.substr(i)); !c.well_formed) {
      append_hex_escape(out, "\\x", byte), ++i;
    } else if (byte == 0xC2 && static_cast<uint8_t>(text[i + 1]) < 0xA0) {
      append_hex_escape(out, "\\u00", static_cast<uint8_t>(text[i + 1]));  // U+0080..U+009F: the C1 controls
      i += 2;
    } else {
      out.append(text.substr(i, c.length));
      i += c.length;
    }
  }
  return out;
}

// Writes `prefix` (the runtime's own text) and the escaped `text` as one
// line to `f`, in one write so that lines from different threads do not mix.
inline void write_log_line(std::FILE* f, std::string_view prefix, std::string_view text) {
  if (!f) return;
  std::string line(prefix);
  line += escape_for_log(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), f);
  std::fflush(f);
}

}  // namespace orva
