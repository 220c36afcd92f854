/*
 * Rewrites key names inside the caller's buffer, compacting it with a read and a write position,
 * and hands back a view of the same bytes.
 */
#include "graphics/text_key_names.h"

#include <cstring>

namespace orva {
namespace {

size_t replace_all(uint8_t* text, size_t length, std::string_view from, std::string_view to) {
  size_t read = 0;
  size_t write = 0;
  while (read < length) {
    if (length - read >= from.size() && std::memcmp(text + read, from.data(), from.size()) == 0) {
      // Needs `to` to be no longer than `from`; otherwise the write would overrun bytes not yet
      // read.
      std::memcpy(text + write, to.data(), to.size());
      write += to.size();
      read += from.size();
    } else {
      text[write++] = text[read++];
    }
  }
  return write;
}

}  // namespace

size_t replace_key_names(uint8_t* text, size_t length) {
  const size_t original = length;
  length = replace_all(text, length, "Ctl", "Cmd");
  length = replace_all(text, length, "CTL", "CMD");
  length = replace_all(text, length, "Ctrl", "Cmd");
  length = replace_all(text, length, "CTRL", "CMD");
  // "Ctrl+S" shrinks from 6 to 5 and text[5] becomes 0. At unchanged length nothing is written, as
  // text[length] would lie past the given bytes.
  if (length < original) text[length] = 0;
  return length;
}

std::string_view prepare_text(const TextState& state, std::span<uint8_t> text) {
  size_t length = text.size();
  if (state.rewrite_key_names && length != 0) length = replace_key_names(text.data(), length);
  return {reinterpret_cast<const char*>(text.data()), length};
}

}  // namespace orva
