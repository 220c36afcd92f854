/*
 * Turns a source map into text and back, and answers lookups between addresses, labels and source
 * lines. Reading goes from the file through parse, which sorts both lists by address; name_of and
 * line_at then use a binary search that relies on that order. The searches from a name or a line
 * number to an address go through the whole list instead, so they need no order. A failure to
 * parse gives no map at all, never a part of one.
 */
#include "asm/source_map.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace orva::asm_tool {
namespace {

constexpr std::string_view HEADER = "; zbasm source map 1";

std::string_view last_component(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The limit of 8 digits keeps the value within 32 bits. The whole word has to be used up, so "C0"
// gives 192 while "C0x" is refused.
bool parse_address(const std::string& word, uint32_t& out) {
  if (word.empty() || word.size() > 8) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(word.c_str(), &end, 16);
  if (*end != '\0') return false;
  out = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

std::string SourceMap::text() const {
  std::string out = std::string(HEADER) + "\n";
  char buf[64];
  for (const Label& l : labels) {
    std::snprintf(buf, sizeof buf, "label %08" PRIX32 " ", l.address);
    out += buf + l.name + "\n";
  }
  for (const Line& l : lines) {
    std::snprintf(buf, sizeof buf, "line %08" PRIX32 " %" PRIu32 " %d ", l.address, l.length, l.line);
    out += buf + l.file + "\n";
  }
  return out;
}

// Blank rows and those starting with ';' are skipped but still counted, so the numbers in messages
// match the file.
std::optional<SourceMap> SourceMap::parse(std::string_view text, std::string& error) {
  SourceMap map;
  std::istringstream in{std::string(text)};
  std::string row;
  for (int number = 1; std::getline(in, row); ++number) {
    if (row.empty() || row[0] == ';') continue;
    std::istringstream words(row);
    std::string kind, address;
    words >> kind >> address;
    uint32_t at = 0;
    if (!parse_address(address, at)) {
      error = "line " + std::to_string(number) + ": no address";
      return std::nullopt;
    }
    if (kind == "label") {
      std::string name;
      words >> name;
      if (name.empty()) {
        error = "line " + std::to_string(number) + ": a label without a name";
        return std::nullopt;
      }
      map.labels.push_back({at, name});
    } else if (kind == "line") {
      uint32_t length = 0;
      int line = 0;
      std::string file;
      words >> length >> line;
      // The file name is the rest of the row, so it may contain spaces. When a number fails to
      // read, `file` stays empty and the check below rejects the row.
      if (words) std::getline(words >> std::ws, file);
      if (length == 0 || line <= 0 || file.empty()) {
        error = "line " + std::to_string(number) + ": expected 'line ADDRESS LENGTH LINE FILE'";
        return std::nullopt;
      }
      map.lines.push_back({at, length, line, file});
    } else {
      error = "line " + std::to_string(number) + ": unknown entry '" + kind + "'";
      return std::nullopt;
    }
  }
  // The sort must be stable: labels that share an address stay in the order they were defined, and
  // name_of picks the first of them.
  std::stable_sort(map.labels.begin(), map.labels.end(),
                   [](const Label& a, const Label& b) { return a.address < b.address; });
  std::stable_sort(map.lines.begin(), map.lines.end(),
                   [](const Line& a, const Line& b) { return a.address < b.address; });
  return map;
}

// With on_tick at 0xC0 and no label after it, 0xC0 gives "on_tick" and 0xC6 gives "on_tick+0x6".
std::string SourceMap::name_of(uint32_t address) const {
  auto it =
      std::upper_bound(labels.begin(), labels.end(), address, [](uint32_t a, const Label& l) { return a < l.address; });
  if (it == labels.begin()) return {};
  const uint32_t base = std::prev(it)->address;
  // The first label defined at that address names it.
  while (it != labels.begin() && std::prev(it)->address == base) --it;
  if (address == base) return it->name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "+0x%" PRIX32, address - base);
  return it->name + buf;
}

const SourceMap::Line* SourceMap::line_at(uint32_t address) const {
  auto it =
      std::upper_bound(lines.begin(), lines.end(), address, [](uint32_t a, const Line& l) { return a < l.address; });
  if (it == lines.begin()) return nullptr;
  const Line& l = *std::prev(it);
  // The subtraction cannot wrap, since the line found starts at or below `address`. A line at 0xC0
  // of 6 bytes holds 0xC5 but not 0xC6, which gives nullptr.
  return address - l.address < l.length ? &l : nullptr;
}

std::optional<uint32_t> SourceMap::label_address(std::string_view name) const {
  for (const Label& l : labels)
    if (l.name == name) return l.address;
  return std::nullopt;
}

std::optional<uint32_t> SourceMap::line_address(std::string_view file, int line) const {
  const Line* best = nullptr;
  for (const Line& l : lines) {
    if (l.file != file && last_component(l.file) != file) continue;
    // Keeps the smallest line number not below the one asked for, and the lowest address among
    // entries of that line.
    if (l.line >= line && (!best || l.line < best->line || (l.line == best->line && l.address < best->address)))
      best = &l;
  }
  if (!best) return std::nullopt;
  return best->address;
}

// A file that cannot be opened returns nullopt with `error` untouched, which is how a caller tells
// it from a map that does not parse.
std::optional<SourceMap> read_source_map_file(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  auto map = SourceMap::parse(text, why);
  if (!map) error = path + ": " + why;
  return map;
}

}  // namespace orva::asm_tool
