#include "shell/mac_roman.h"

#include <iconv.h>

namespace orva {

namespace {

// Two bytes the system converter reads otherwise than the published Mac Roman
// table: 0xC6 is the increment sign (not the Greek capital delta) and 0xF0 the
// private-use character U+F8FF.
const char* published_exception(unsigned char c) {
  if (c == 0xC6) return "\u2206";
  if (c == 0xF0) return "\uF8FF";
  return nullptr;
}

// Appends the UTF-8 of a run of bytes the converter reads as published.
void convert_run(iconv_t cd, std::string_view run, std::string& out) {
  std::string buffer(run.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(run.data());
  size_t in_left = run.size();
  char* dst = buffer.data();
  size_t out_left = buffer.size();
  while (in_left > 0) {
    if (iconv(cd, &in, &in_left, &dst, &out_left) == static_cast<size_t>(-1)) {
      // Mac Roman maps every byte, so this only skips what the converter
      // refuses.
      ++in;
      --in_left;
    }
  }
  out.append(buffer.data(), buffer.size() - out_left);
}

}  // namespace

std::string mac_roman_to_utf8(std::string_view text) {
  iconv_t cd = iconv_open("UTF-8", "MACINTOSH");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Without the converter, keep ASCII and mark the rest.
    std::string out;
    for (unsigned char c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }
  std::string out;
  out.reserve(text.size() * 3);
  size_t run_start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* exception = published_exception(static_cast<unsigned char>(text[i]));
    if (exception == nullptr) continue;
    convert_run(cd, text.substr(run_start, i - run_start), out);
    out += exception;
    run_start = i + 1;
  }
  convert_run(cd, text.substr(run_start), out);
  iconv_close(cd);
  return out;
}

}  // namespace orva
