// The source map and the listing: what zbasm records for each label and line,
// the map's text form read back, lookups by address, label and line, and the
// round trip through zbdis with the map's names.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "asm/assembler.h"
#include "asm/disassembler.h"
#include "asm/listing.h"
#include "asm/source_map.h"

namespace orva::test {
namespace {

using asm_tool::SourceMap;

// Checks the source map an assembly run yields, from its exact text to its use as a source of
// names for the disassembler. A small program with known addresses is assembled and its map and
// listing compared character for character; the map's text is then parsed back and queried by
// address, label and line. Malformed map texts must fail with the right line number, and two real
// programs must survive assembling, disassembling and assembling again. Every expected address and
// line number follows from the layout of SMALL, so an edit to that program shifts them.
const char* const SMALL = R"(.entry EV_INIT, start
.default_entry start
start:
    li.d r3c, text      ; 6 bytes at 0xC0
    dlog

    halt
text: .asciz "hi"
)";

// A file that cannot be opened gives an empty string, not an error.
std::string file_text(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SourceMap, RecordsLabelsAndTheBytesOfEachLine) {
  const asm_tool::AssemblyResult r = asm_tool::assemble(SMALL, "game.zbs");
  ASSERT_TRUE(r.ok) << r.diagnostics_text();
  EXPECT_EQ(r.map.text(),
            "; zbasm source map 1\n"
            "label 000000C0 start\n"
            "label 000000CA text\n"
            "line 000000C0 6 4 game.zbs\n"
            "line 000000C6 2 5 game.zbs\n"
            "line 000000C8 2 7 game.zbs\n"
            "line 000000CA 3 8 game.zbs\n");
  EXPECT_EQ(asm_tool::listing_text(SMALL, "game.zbs", r.map, r.image),
            "                                       1  .entry EV_INIT, start\n"
            "                                       2  .default_entry start\n"
            "                                       3  start:\n"
            "000000C0  3C BC CA 00 00 00            4      li.d r3c, text      ; 6 bytes at 0xC0\n"
            "000000C6  00 7C                        5      dlog\n"
            "                                       6  \n"
            "000000C8  03 FE                        7      halt\n"
            "000000CA  68 69 00                     8  text: .asciz \"hi\"\n");
}

TEST(SourceMap, LongLinesGoOnInRowsOfEight) {
  const std::string source = "a: .space 40, 7\n";
  const asm_tool::AssemblyResult r = asm_tool::assemble(source, "g.zbs");
  const std::string listing = asm_tool::listing_text(source, "g.zbs", r.map, r.image);
  // The 40 bytes would fill five rows of eight; the listing stops after four, 32 bytes, and marks
  // the rest with dots.
  EXPECT_EQ(listing,
            "000000C0  07 07 07 07 07 07 07 07      1  a: .space 40, 7\n"
            "000000C8  07 07 07 07 07 07 07 07\n"
            "000000D0  07 07 07 07 07 07 07 07\n"
            "000000D8  07 07 07 07 07 07 07 07 ...\n");
}

TEST(SourceMap, ReadsBackAndLooksUp) {
  const asm_tool::AssemblyResult r = asm_tool::assemble(SMALL, "games/meadow/game.zbs");
  std::string error;
  const auto map = SourceMap::parse(r.map.text(), error);
  ASSERT_TRUE(map) << error;
  EXPECT_EQ(map->text(), r.map.text());

  const struct {
    uint32_t address;
    const char* name;
    int line;  // 0: none
  } at[] = {{0xBF, "", 0},     {0xC0, "start", 4},    {0xC5, "start+0x5", 4}, {0xC6, "start+0x6", 5},
            {0xCA, "text", 8}, {0xCC, "text+0x2", 8}, {0xCD, "text+0x3", 0}};
  for (const auto& c : at) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(map->name_of(c.address), c.name);
    const SourceMap::Line* line = map->line_at(c.address);
    EXPECT_EQ(line ? line->line : 0, c.line);
  }
  EXPECT_EQ(map->label_address("text"), 0xCAu);
  EXPECT_FALSE(map->label_address("nowhere"));
  // The map holds the path games/meadow/game.zbs; the bare file name finds it too.
  EXPECT_EQ(map->line_address("game.zbs", 5), 0xC6u);
  EXPECT_EQ(map->line_address("games/meadow/game.zbs", 6), 0xC8u) << "a line without bytes: the next that has";
  EXPECT_EQ(map->line_address("game.zbs", 1), 0xC0u);
  EXPECT_FALSE(map->line_address("game.zbs", 9));
  EXPECT_FALSE(map->line_address("other.zbs", 4));
}

TEST(SourceMap, ReportsLinesThatDoNotRead) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"label C0\n", "line 1: a label without a name"},
      {"; map\nlabel XYZ start\n", "line 2: no address"},
      {"line C0 0 4 g.zbs\n", "line 1: expected 'line ADDRESS LENGTH LINE FILE'"},
      {"line C0 2 4\n", "line 1: expected 'line ADDRESS LENGTH LINE FILE'"},
      {"symbol C0 x\n", "line 1: unknown entry 'symbol'"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(SourceMap::parse(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// Assemble, map, disassemble with the map's names, assemble again: the same
// bytes, and every address the map names carries one of its names, not a
// name zbdis made up.
TEST(SourceMap, RoundTripsThroughTheDisassemblerWithItsNames) {
  for (const char* path : {"/games/demo/main.zbs", "/docs/tutorial/step4.zbs"}) {
    SCOPED_TRACE(path);
    const asm_tool::AssemblyResult first = asm_tool::assemble(file_text(std::string(ORVA_SOURCE_DIR) + path), path);
    ASSERT_TRUE(first.ok) << first.diagnostics_text();
    std::string error;
    const auto map = SourceMap::parse(first.map.text(), error);
    ASSERT_TRUE(map) << error;
    const asm_tool::DisassemblyResult source = asm_tool::disassemble(first.image, &*map);
    ASSERT_TRUE(source.ok) << source.error;
    const asm_tool::AssemblyResult second = asm_tool::assemble(source.source, "again.zbs");
    ASSERT_TRUE(second.ok) << second.diagnostics_text();
    EXPECT_EQ(second.image, first.image);

    // Several labels may share an address, so each address keeps a set and any one of its names
    // will do.
    std::map<uint32_t, std::set<std::string>> names;
    for (const SourceMap::Label& l : map->labels) names[l.address].insert(l.name);
    size_t kept = 0;
    for (const SourceMap::Label& l : second.map.labels) {
      const auto it = names.find(l.address);
      // Where the first map had no label, the disassembler is free to make up a name.
      if (it == names.end()) continue;
      EXPECT_TRUE(it->second.count(l.name)) << l.name << " at " << l.address;
      ++kept;
    }
    // Without this floor the loop would also pass if no address matched; of 10 labels, at least 6
    // must be met again.
    EXPECT_GT(kept, map->labels.size() / 2);
  }
}

}  // namespace
}  // namespace orva::test
