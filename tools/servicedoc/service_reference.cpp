/*
 * Turns the service rows into one Markdown text. The rows of all groups are split into plain
 * services and sub-services, and each list is sorted by number. After the fixed preamble come two
 * index tables, then a detailed section for each row in the same order. The helpers append to one
 * shared string, so the order of the calls is the order of the document, and each piece ends with
 * a blank line so that the next heading or table starts cleanly.
 */
#include "service_reference.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "dispatch/service_numbers.h"

namespace orva {

namespace {

// Copied out verbatim, without the escaping that cell() gives to row texts, so bars in here act as
// table borders. The blank line at the end separates it from the index heading.
constexpr const char* PREAMBLE = R"(# Services

<!-- Written by tools/servicedoc from the service rows in the sources; do not
edit by hand. After changing a row: cmake --build build --target
update_services_doc -->

A game reaches the host through `svc N`, the service call; the assembler
knows every number by the name shown here (`svc SVC_FILE_OPEN`). Service 98,
`SVC_HOST_EXTENDED`, runs the sub-service named by B[EF] (`HX_*` names); its
sub-services are listed after the services.

Each service reads the argument registers of its table and writes the result
registers; every other register, and PC, SP, FP, DSP and the condition word,
keeps its value. Numbers without an operation do nothing at all.

## Reading the tables

- **Registers** are written as the width letter and the byte offset in the
  register file: B[EF] is the byte at 0xEF (`ref` in the assembler), W[8E]
  the 16-bit word at 0x8E (`r8e`), D[3C] the 32-bit word at 0x3C (`r3c`),
  G[A8] the 8-byte double at 0xA8.
- **in** rows are the registers the service reads, **out** rows the ones
  it writes; a register named in neither keeps its value.
- **Types**: u8, u16 and u32 are read as unsigned numbers, s8, s16 and s32
  as signed ones (a 16-bit -1 is 0xFFFF); results are cut to their
  register's width. f64 is a double.
- **Memory arguments** name bytes by an address form:
  - far (B[s], D[o]): the selector byte B[s] picks a segment register
    (0 SEG0, 1 SEG1, 2 SEG2), whose block holds the bytes from offset D[o]
    on. A run starts with SEG0 = 0, VM memory, so selector 0 and a label of
    the image name the game's own data.
  - SEG0:D[o]: the block of SEG0, no selector.
  - VM D[o]: VM memory, whatever the segment registers hold.
- **Cuts**: a memory argument reaches at most to the end of its block.
  A selector above 2, a segment register naming a freed or unknown block,
  or an offset past the block's end names no bytes: a text read there is
  empty, nothing is written there. Counts that reach past the block's end
  are cut to the bytes inside it; a text without a 0 byte ends at the end of
  its block; a text written to a buffer is cut so that its ending 0 byte
  still lies inside the block.
- **Path flags** (a byte passed with a file name) choose the folder and the
  extension:

  | flags & 15 | folder | extension |
  |---|---|---|
  | 0 | the name as given | none |
  | 1 | UI/ | picture |
  | 2 | IMAGES/ | picture |
  | 3 | Backgnds/ | picture |
  | 4 | Music/ | .mid |
  | 5 | the name as given | .wav |
  | 6 | the name as given | picture |
  | 7 | CommonUI/ | picture |
  | 8..15 | the base folder itself; the name is ignored | none |

  The picture extension is .bmp, or .jpg with 0x40 set; 0x80 appends no
  extension. A backslash in a name is a folder separator; names reach files
  whatever their letter case. Reading looks in the data folder first, then
  in the game's resource folder; writing goes to the data folder only.

)";

// Escapes bars, which would otherwise start a new column: "a|b" becomes "a\|b". Nothing else is
// changed, so a text with a line break would end its table row early.
std::string cell(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (ch == '|')
      out += "\\|";
    else
      out += ch;
  }
  return out;
}

// A number without a name gives an empty string with no prefix, which is what the callers test for
// to print their placeholder.
std::string row_name(const ServiceRow& row) {
  const std::string_view name = row.extended() ? sub_service_name(row.sub) : service_name(row.number);
  if (name.empty()) return {};
  return std::string(row.extended() ? "HX_" : "SVC_") + std::string(name);
}

// A sub-service shows both numbers, as in 98/100; a plain service shows just its own.
std::string row_number(const ServiceRow& row) {
  if (!row.extended()) return std::to_string(row.number);
  return std::to_string(row.number) + "/" + std::to_string(row.sub);
}

void write_params(std::string& out, const ServiceRow& row) {
  const size_t n = row.param_count();
  if (n == 0) {
    out += "No arguments, no results.\n\n";
    return;
  }
  out += "| | register | type | meaning |\n|---|---|---|---|\n";
  for (size_t i = 0; i < n; ++i) {
    const ServiceParam& p = row.params[i];
    out += p.result ? "| out" : "| in";
    out += " | " + param_register_text(p) + " | " + param_type_text(p) + " | " + cell(p.role);
    // An empty note adds no dash. The test reads the first character, so a row without a note
    // needs "" and not a null pointer; the same goes for `edges` in write_row.
    if (*p.note) out += " — " + cell(p.note);
    out += " |\n";
  }
  out += "\n";
}

void write_row(std::string& out, const ServiceRow& row) {
  const std::string name = row_name(row);
  out += "### " + row_number(row) + (name.empty() ? std::string(" (no operation)") : " `" + name + "`") + "\n\n";
  out += std::string(row.summary) + "\n\n";
  write_params(out, row);
  if (*row.edges) out += "Edges: " + std::string(row.edges) + "\n\n";
}

// Expects `rows` already sorted and holding one kind only, since the number column shows the sub
// number for sub-services and the service number otherwise, under a single heading.
void write_index(std::string& out, const std::vector<const ServiceRow*>& rows, const char* number_heading) {
  out += std::string("| ") + number_heading + " | name | what it does |\n|---|---|---|\n";
  for (const ServiceRow* row : rows) {
    const std::string name = row_name(*row);
    std::string summary = row->summary;
    // The index keeps only the first sentence. Searching for a stop followed by a space leaves
    // "1.5" whole, and the + 1 keeps the stop itself: "Opens a file. Returns 0." is cut to 13
    // characters, "Opens a file."
    const size_t stop = summary.find(". ");
    if (stop != std::string::npos) summary.resize(stop + 1);
    out += "| " + std::to_string(row->extended() ? row->sub : row->number) + " | " +
           (name.empty() ? std::string("—") : "`" + name + "`") + " | " + cell(summary) + " |\n";
  }
  out += "\n";
}

}  // namespace

std::string service_reference(std::span<const ServiceRows> groups) {
  std::vector<const ServiceRow*> services, subs;
  for (ServiceRows rows : groups) {
    // The lists point at the rows instead of copying them. The pointers are used after this loop
    // variable is gone, so ServiceRows has to be a view of rows stored elsewhere.
    for (const ServiceRow& row : rows) (row.extended() ? subs : services).push_back(&row);
  }
  // Plain services differ by number; sub-services that share a number fall through to the sub
  // number. Two rows equal in both come out in no fixed order, because std::sort is not stable.
  auto by_number = [](const ServiceRow* a, const ServiceRow* b) {
    return a->number != b->number ? a->number < b->number : a->sub < b->sub;
  };
  std::sort(services.begin(), services.end(), by_number);
  std::sort(subs.begin(), subs.end(), by_number);

  std::string out = PREAMBLE;
  out += "## Index\n\n";
  write_index(out, services, "svc");
  out += "Sub-services of `SVC_HOST_EXTENDED` (svc 98), by B[EF]; numbers not listed do nothing:\n\n";
  write_index(out, subs, "B[EF]");
  out += "## Services\n\n";
  for (const ServiceRow* row : services) write_row(out, *row);
  out += "## Sub-services of SVC_HOST_EXTENDED\n\n";
  out += "Each is `svc SVC_HOST_EXTENDED` with its number in B[EF]; \"98/100\" is sub-service 100.\n\n";
  for (const ServiceRow* row : subs) write_row(out, *row);
  return out;
}

}  // namespace orva
