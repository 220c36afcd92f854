/*
 * Connects the settings operations to the service dispatcher: a handler takes its arguments from
 * the machine's registers, calls one settings_ function on the runtime's single settings text, and
 * stores the result in D[40] where the service reports one. The handlers decode through the same
 * parameter constants that the service rows list, so the description and the decoding of a
 * register share one definition. The current section and the cursor stay in that text between
 * calls, so order matters: load, select a section, find a key, then read. The handlers keep no
 * state of their own.
 */
#include "services/settings_services.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "dispatch/service_row.h"
#include "runtime/runtime.h"
#include "services/settings_operations.h"

namespace orva {
namespace {

using namespace cell;

// The text argument (a file name, section name, key, or destination) is at
// SEG0:D[3C]; a second value is in D[38] (a text at SEG0:D[38], or a
// number), a format in D[34], a destination's capacity in W[8E]; the status
// goes to D[40].
namespace settings_regs {
// The names bound to D[3C] differ in their description, not in where they point, which is why one
// helper below can fetch file names, section names and keys alike.
constexpr ServiceParam FILE_NAME = seg0_arg(D3C, "file name", "in the data folder, then the resource folder");
constexpr ServiceParam SAVE_NAME = seg0_arg(D3C, "file name", "written in the data folder");
constexpr ServiceParam SECTION = seg0_arg(D3C, "section name", "compared byte for byte");
constexpr ServiceParam KEY = seg0_arg(D3C, "key", "compared byte for byte");
constexpr ServiceParam NUMBER_DEST = seg0_arg(D3C, "destination", "a 32-bit word");
constexpr ServiceParam DEST = seg0_arg(D3C, "destination", "receives up to capacity - 1 bytes and a 0 byte");
constexpr ServiceParam CAPACITY = arg(W8E, "capacity", "of the destination, cut to its block");
// Shares D[38] with the number below; which of the two the register holds depends on the service
// called, so no single service can take both.
constexpr ServiceParam VALUE_TEXT = seg0_arg(D38, "value text");
constexpr ServiceParam NUMBER = arg(D38, "value", "written as an unsigned 32-bit number");
// Read as signed, matching the int32_t format of settings_add_int. The prefix matters when the
// number is read back: parse_number takes 010 as octal 8, while the same digits without the
// leading 0 would be decimal 10.
constexpr ServiceParam FORMAT = sarg(D34, "format", "1 octal (010), 2 hexadecimal (0x000000FF), other decimal");
// The one status constant that set_status writes through. The variants below name the same
// register with other meanings for the rows; moving one of them alone would make its row describe
// a register that the handler does not write.
constexpr ServiceParam STATUS = sresult(D40, "status");
constexpr ServiceParam LOAD_STATUS =
    sresult(D40, "status",
            "0 read and verified, 2 a section failed its checksum, 1 short read or no memory, "
            "-1 no file (a new empty text)");
// Here 1 is success and 0 failure, the reverse of the load status, where 0 means everything was
// read and verified.
constexpr ServiceParam DONE = sresult(D40, "status", "1 done, 0 failed");
constexpr ServiceParam FOUND = sresult(D40, "status", "1 found, 0 not");
constexpr ServiceParam COPIED = sresult(D40, "status", "the bytes copied; -1 cut at the capacity or unended; 0 none");

// These lists go into the rows. The handlers read through the single parameters above, so an
// operand added to a list must also be fetched in each handler whose row uses that list.
constexpr ServiceParams LOAD{FILE_NAME, LOAD_STATUS};
constexpr ServiceParams SAVE{SAVE_NAME, DONE};
constexpr ServiceParams SELECT{SECTION, FOUND};
constexpr ServiceParams ADD_SECTION{SECTION, DONE};
constexpr ServiceParams FIND_KEY{KEY, FOUND};
constexpr ServiceParams DELETE_KEY{KEY, FOUND};
constexpr ServiceParams READ_INT{NUMBER_DEST, sresult(D40, "status", "1 a number was read, 0 not")};
// Shared by the string, line and next-section services, which have the same destination, capacity
// and copied-bytes status.
constexpr ServiceParams READ_TEXT{DEST, CAPACITY, COPIED};
// Serves both the raw put and the quoted add: the registers are equal, and the difference lies in
// how the operation writes the value.
constexpr ServiceParams PUT_TEXT{KEY, VALUE_TEXT, DONE};
constexpr ServiceParams ADD_INT{KEY, NUMBER, FORMAT, DONE};
constexpr ServiceParams FLAG{sresult(D40, "status", "1 or 0")};
}  // namespace settings_regs

using namespace settings_regs;

// Reads through KEY whatever the text means to the service, which works as long as the file name
// and section name parameters stay on the same register pair.
std::string_view text_argument(const ServiceCall& c) { return c.text(KEY); }
std::string_view second_text(const ServiceCall& c) { return c.text(VALUE_TEXT); }

// The destination buffer with its capacity, never reaching past the end of
// its block.
std::span<uint8_t> destination(const ServiceCall& c) {
  // The block's remaining size is the hard limit, whatever capacity the caller claims. With a
  // capacity of 64 and 20 bytes left, the span has 20 bytes, so at most 19 bytes of text and the 0
  // byte are written.
  const HostBytes b = c.bytes(DEST);
  // The comparison is made in 64 bits, before the narrowing to size_t, so neither side can be cut
  // short first. A capacity of 0 gives an empty span.
  const uint64_t capacity = std::min<uint64_t>(c.get(CAPACITY), b.size);
  return {b.data, static_cast<size_t>(capacity)};
}

// Written as signed because -1 is a real status: no file for a load, a cut text for the copying
// reads.
void set_status(const ServiceCall& c, int32_t status) { c.set_signed(STATUS, status); }

void svc_settings_load(Runtime& rt) {
  const ServiceCall c(rt.machine);
  set_status(c, settings_load(rt.settings, rt.files, text_argument(c)));
}
void svc_settings_save(Runtime& rt) {
  const ServiceCall c(rt.machine);
  set_status(c, settings_save(rt.settings, rt.files, text_argument(c)));
}
// Creates no ServiceCall and sets no status, so D[40] keeps what the caller had in it; the row
// lists no parameters for the same reason.
void svc_settings_discard(Runtime& rt) { settings_discard(rt.settings); }
void svc_settings_select(Runtime& rt) {
  const ServiceCall c(rt.machine);
  set_status(c, settings_select(rt.settings, text_argument(c)));
}
// The useful result besides the status is the cursor left in rt.settings, from which the read
// services continue. A select or another find in between moves them elsewhere.
void svc_settings_find_key(Runtime& rt) {
  const ServiceCall c(rt.machine);
  set_status(c, settings_find_key(rt.settings, text_argument(c)));
}

// The number is read before the destination is looked at, so the status tells whether a number was
// read, not whether it was stored: with 3 bytes left in the block the status is still that of the
// read.
void svc_settings_read_int(Runtime& rt) {
  const ServiceCall c(rt.machine);
  const SettingsNumber n = settings_read_int(rt.settings);
  if (n.stored) {
    const HostBytes dest = c.bytes(NUMBER_DEST);
    // Copied as bytes because the destination may lie at any offset, where a direct 32-bit store
    // could be misaligned. All 4 bytes are written or none.
    if (dest.size >= 4) std::memcpy(dest.data, &n.value, 4);
  }
  set_status(c, n.status);
}

void svc_settings_read_string(Runtime& rt) {
  const ServiceCall c(rt.machine);
  set_status(c, settings_read_string(rt.settings, destination(c)));
}
void svc_settings_add_section(Runtime& rt) {
  const ServiceCall c(rt.machine);
  set_status(c, settings_add_section(rt.settings, text_argument(c)));
}
// The value goes in as given, so a later string read succeeds only if the value carries its own
// quotes; an unquoted one can be fetched with the line read.
void svc_settings_put_text(Runtime& rt) {
  const ServiceCall c(rt.machine);
  set_status(c, settings_put_text(rt.settings, text_argument(c), second_text(c)));
}
// Reports nothing, so a caller cannot learn from D[40] whether a section was there to delete.
void svc_settings_delete_section(Runtime& rt) { settings_delete_section(rt.settings); }
void svc_settings_delete_key(Runtime& rt) {
  const ServiceCall c(rt.machine);
  set_status(c, settings_delete_key(rt.settings, text_argument(c)));
}
void svc_settings_next_section(Runtime& rt) {
  const ServiceCall c(rt.machine);
  set_status(c, settings_next_section(rt.settings, destination(c)));
}
void svc_settings_clear(Runtime& rt) { settings_clear(rt.settings); }
// Takes no input, so a temporary ServiceCall is enough to write the status.
void svc_settings_at_line_end(Runtime& rt) { set_status(ServiceCall(rt.machine), settings_at_line_end(rt.settings)); }
void svc_settings_section_failed(Runtime& rt) {
  set_status(ServiceCall(rt.machine), settings_section_failed(rt.settings));
}
// The value is fetched unsigned and the format signed, as settings_add_int declares them. A
// register holding -1 therefore arrives as 4294967295 and is written with those digits in decimal.
void svc_settings_add_int(Runtime& rt) {
  const ServiceCall c(rt.machine);
  set_status(c, settings_add_int(rt.settings, text_argument(c), c.get(NUMBER), c.get_signed(FORMAT)));
}
// Uses the same two texts as the put, but appends to the key's line instead of replacing it, so
// repeated calls build a list of items that the string read returns one at a time.
void svc_settings_add_string(Runtime& rt) {
  const ServiceCall c(rt.machine);
  set_status(c, settings_add_string(rt.settings, text_argument(c), second_text(c)));
}
void svc_settings_read_line(Runtime& rt) {
  const ServiceCall c(rt.machine);
  set_status(c, settings_read_line(rt.settings, destination(c)));
}

// For rows whose whole edge text is this sentence. The row for adding a number spells it out
// again, because a literal can be joined to another literal at compile time but not to this
// pointer.
constexpr const char* NEEDS_SECTION = "Without a text or after a failed select it does nothing and reports 0.";

// The rows share one service number and are told apart by `sub`. Designated initializers must
// follow the field order of ServiceRow, and a field left out takes its default, as `params` does
// for the three services that touch no register. A new service needs its handler, its parameter
// list if it uses registers, and a row here.
constexpr ServiceRow ROWS[] = {
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_LOAD,
     .handler = svc_settings_load,
     .params = LOAD,
     .summary = "Loads a settings file of [sections] and key=value lines into memory, checking each section's "
                "checksum; the first section becomes current. The one settings text replaces the one before.",
     .edges = "A missing file or one shorter than 10 bytes gives an empty text and -1; a section changed outside "
              "the game stays usable but reports 1 from HX_SETTINGS_SECTION_FAILED."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_SAVE,
     .handler = svc_settings_save,
     .params = SAVE,
     .summary = "Writes the settings text to a file of the data folder with fresh checksums. Nothing is saved "
                "unless asked for.",
     .edges = "0 without a text or when the file cannot be written; the text in memory stays as it was."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_DISCARD,
     .handler = svc_settings_discard,
     .summary = "Drops the settings text without saving it.",
     .edges = "D[40] is not written."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_SELECT,
     .handler = svc_settings_select,
     .params = SELECT,
     .summary = "Makes the named section current.",
     .edges = "After a miss no section is current: reads and edits do nothing until the next select or "
              "HX_SETTINGS_ADD_SECTION, which then appends the section."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_FIND_KEY,
     .handler = svc_settings_find_key,
     .params = FIND_KEY,
     .summary = "Finds the key's line in the current section; the reads then continue after its '='.",
     .edges = NEEDS_SECTION},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_READ_INT,
     .handler = svc_settings_read_int,
     .params = READ_INT,
     .summary = "Reads the next number of the line (decimal, 0 octal, 0x hexadecimal, a leading - allowed) into "
                "the word at the destination.",
     .edges = "0 and nothing stored when the next item is not a number; a destination with fewer than 4 bytes "
              "left in its block receives nothing."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_READ_STRING,
     .handler = svc_settings_read_string,
     .params = READ_TEXT,
     .summary = "Reads the next quoted string of the line (a backslash escapes the byte after it).",
     .edges = "0 and an empty destination when the next item is not a quoted string; -1 when the capacity or a "
              "byte below 0x20 cut it."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_ADD_SECTION,
     .handler = svc_settings_add_section,
     .params = ADD_SECTION,
     .summary = "Appends a section of that name at the end of the text and makes it current; a section of that "
                "name already there is only selected.",
     .edges = "0 without a text or without memory."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_PUT_TEXT,
     .handler = svc_settings_put_text,
     .params = PUT_TEXT,
     .summary = "Replaces the key's whole line in the current section by key=value (the value as given, not "
                "quoted), or adds the line at the section's end.",
     .edges = NEEDS_SECTION},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_DELETE_SECTION,
     .handler = svc_settings_delete_section,
     .summary = "Deletes the current section; the first section becomes current.",
     .edges = "D[40] is not written; without a current section nothing happens."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_DELETE_KEY,
     .handler = svc_settings_delete_key,
     .params = DELETE_KEY,
     .summary = "Deletes the key's line from the current section.",
     .edges = NEEDS_SECTION},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_NEXT_SECTION,
     .handler = svc_settings_next_section,
     .params = READ_TEXT,
     .summary = "Moves to the section after the current one and writes its name; after a load the first call "
                "gives the second section.",
     .edges = "On the last section: 0, an empty name and no current section."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_CLEAR,
     .handler = svc_settings_clear,
     .summary = "Empties the settings text.",
     .edges = "D[40] is not written."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_AT_LINE_END,
     .handler = svc_settings_at_line_end,
     .params = FLAG,
     .summary = "Tells whether the reads have used up the line (1) or more items follow (0).",
     .edges = "1 when nothing is being read."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_SECTION_FAILED,
     .handler = svc_settings_section_failed,
     .params = FLAG,
     .summary = "Tells whether the current section failed its checksum at load (1): it was changed outside the "
                "game or damaged."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_ADD_INT,
     .handler = svc_settings_add_int,
     .params = ADD_INT,
     .summary = "Appends a number to the key's line in the current section, or adds key= and the number as a new "
                "line.",
     .edges = "Values are written unsigned: -1 in decimal is 4294967295, which HX_SETTINGS_READ_INT reads back "
              "as -1. Without a text or after a failed select it does nothing and reports 0."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_ADD_STRING,
     .handler = svc_settings_add_string,
     .params = PUT_TEXT,
     .summary = "Appends a quoted string to the key's line in the current section (quotes and backslashes "
                "escaped), or adds key= and the string as a new line.",
     .edges = NEEDS_SECTION},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SETTINGS_READ_LINE,
     .handler = svc_settings_read_line,
     .params = READ_TEXT,
     .summary = "Copies the rest of the line (after HX_SETTINGS_FIND_KEY, the key's value; after a select, the "
                "section's lines one by one) and moves to the next line.",
     .edges = "-1 when the capacity cut the line (the rest is skipped); 0 when the section has no more lines."},
};

}  // namespace

// ROWS has static storage, so a view of it outlives this call.
ServiceRows settings_service_rows() { return ROWS; }

}  // namespace orva
