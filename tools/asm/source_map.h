// The source map zbasm writes beside an image ("main.zb.map"): the address of
// every label and the bytes each source line gave, so that addresses can be
// shown as label+offset and file:line, and labels and lines can be named in
// return. docs/assembly.md describes the text form:
//
//   ; zbasm source map 1
//   label 000000C0 on_init
//   line 000000C0 6 12 main.zbs      address, length, line number, file
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orva::asm_tool {

struct SourceMap {
  struct Label {
    uint32_t address;
    std::string name;
  };
  struct Line {
    uint32_t address;
    uint32_t length;  // bytes the line gave (never 0)
    int line;
    std::string file;
  };
  std::vector<Label> labels;  // ordered by address, then as defined
  std::vector<Line> lines;    // ordered by address

  std::string text() const;
  // Reads the text form; a line that does not parse is reported as
  // "line N: reason".
  static std::optional<SourceMap> parse(std::string_view text, std::string& error);

  // "on_tick" or "on_tick+0x6" for the nearest label at or below `address`,
  // or an empty string when there is none.
  std::string name_of(uint32_t address) const;
  // The source line whose bytes hold `address`, or nullptr.
  const Line* line_at(uint32_t address) const;
  std::optional<uint32_t> label_address(std::string_view name) const;
  // The first address of line `line` of `file` (or, when that line gave no
  // bytes, of the next line of the file that did). `file` matches the
  // recorded name or its last path component.
  std::optional<uint32_t> line_address(std::string_view file, int line) const;
};

// The map in the file at `path` (zbasm writes IMAGE.map), when the file is
// there and reads; `error` names the file and says why when it is there but
// does not read.
std::optional<SourceMap> read_source_map_file(const std::string& path, std::string& error);

}  // namespace orva::asm_tool
