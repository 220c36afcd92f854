#include "asm/listing.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace orva::asm_tool {
namespace {

constexpr uint32_t BYTES_PER_ROW = 8;
constexpr uint32_t MAX_ROWS = 4;

std::string byte_row(std::span<const uint8_t> image, uint32_t from, uint32_t end) {
  std::string out;
  char buf[4];
  for (uint32_t a = from; a < end && a < image.size(); ++a) {
    std::snprintf(buf, sizeof buf, a == from ? "%02X" : " %02X", image[a]);
    out += buf;
  }
  return out;
}

}  // namespace

std::string listing_text(std::string_view source, const std::string& file, const SourceMap& map,
                         std::span<const uint8_t> image) {
  // A line that gave several runs of bytes (a macro's use) lists them as one
  // while they follow each other.
  std::map<int, SourceMap::Line> by_line;
  for (const SourceMap::Line& l : map.lines) {
    if (l.file != file) continue;
    const auto [it, fresh] = by_line.emplace(l.line, l);
    if (!fresh && it->second.address + it->second.length == l.address) it->second.length += l.length;
  }
  std::string out;
  char buf[64];
  int number = 1;
  for (size_t begin = 0; begin < source.size() || begin == 0; ++number) {
    size_t end = source.find('\n', begin);
    if (end == std::string_view::npos) end = source.size();
    std::string_view text = source.substr(begin, end - begin);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    const auto it = by_line.find(number);
    if (it == by_line.end()) {
      std::snprintf(buf, sizeof buf, "%8s  %-24s %5d  ", "", "", number);
      out += buf;
      out += text;
      out += '\n';
    } else {
      const SourceMap::Line& l = it->second;
      const uint32_t stop = l.address + l.length;
      for (uint32_t row = 0, a = l.address; a < stop; ++row, a += BYTES_PER_ROW) {
        const bool last_shown = row + 1 == MAX_ROWS && a + BYTES_PER_ROW < stop;
        std::string bytes = byte_row(image, a, std::min(stop, a + BYTES_PER_ROW));
        if (last_shown) bytes += " ...";
        if (row == 0) {
          std::snprintf(buf, sizeof buf, "%08" PRIX32 "  %-24s %5d  ", a, bytes.c_str(), number);
          out += buf;
          out += text;
        } else {
          std::snprintf(buf, sizeof buf, "%08" PRIX32 "  %s", a, bytes.c_str());
          out += buf;
        }
        out += '\n';
        if (last_shown) break;
      }
    }
    if (end >= source.size()) break;
    begin = end + 1;
  }
  return out;
}

}  // namespace orva::asm_tool
