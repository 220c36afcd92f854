// What the console shows of the machine and the runtime: the registers by
// their names, single register values, memory dumps, disassembly through the
// instruction table, the event queue, and the block and bitmap tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orva {

class Machine;
class EventQueue;
class BlockTable;
struct BitmapTable;

// Numbers as the console reads them: decimal, or hexadecimal after 0x.
std::optional<uint64_t> parse_console_number(const std::string& word);

// SEG0 SEG1 SEG2 PC FP SP DSP, the ConditionWord and signed mode, the event
// registers and the result.
std::string show_registers(const Machine& m);
// One register: a name (SEG0 .. DSP, PC, CW), rHH (32 bits) or B/W/D/Q/F/G[HH].
// Empty with `error` set when the name means nothing.
std::string show_register(const Machine& m, const std::string& name, std::string& error);

// The value of a register as a condition compares it: the named 32-bit
// registers unsigned, CW and B/W/D/Q[HH] and rHH signed (F/G: none).
std::optional<int64_t> register_number(const Machine& m, const std::string& name);

// `length` bytes (at most 4096) of VM memory from `address`, or of host block
// `block` from `offset`, 16 to a line with their characters.
std::string dump_memory(const Machine& m, uint32_t block, uint32_t offset, uint32_t length);

// One instruction's line: address, bytes' text ("000000c0  li.w r8e, 0"),
// and its length.
struct InstructionLine {
  std::string text;
  uint32_t length = 2;
  bool is_call = false;
};
InstructionLine instruction_at(const Machine& m, uint32_t address);
// `count` instructions from `address`; the one at PC is marked "=>".
std::string disassemble_at(const Machine& m, uint32_t address, int count);

std::string show_queue(const EventQueue& queue);
std::string show_blocks(const BlockTable& blocks);
std::string show_bitmaps(const BitmapTable& bitmaps);

// "EV_CHAR (104)", or the number alone for a code without a name.
std::string event_label(uint16_t code);
// An event by name (EV_CHAR, CHAR, case ignored) or code; a code no event
// has is refused.
std::optional<uint16_t> parse_event(const std::string& word);
// A service by number (0 to last_service_number(); a number between two
// services' is an svc instruction the machine can meet), or name with or
// without SVC_ (case ignored).
std::optional<uint8_t> parse_service(const std::string& word);
uint8_t last_service_number();
std::string service_label(uint8_t number);

}  // namespace orva
