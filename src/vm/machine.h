// The machine: register file, condition word, signed mode, VM memory and the
// block table, with the record of the loaded image. Everything here persists
// from one run to the next for the whole process.
#pragma once

#include <cstdint>
#include <string_view>

#include "vm/block_table.h"
#include "vm/memory_budget.h"
#include "vm/register_file.h"
#include "vm/vm_memory.h"

namespace orva {

class Machine;

// What the machine asks of its host. The instruction loop reaches the host
// only through these calls: the service call (opcode 250), the trap message
// and the presentation hold (opcode 123), the debug log (opcode 124) and QUIT.
class MachineHost {
 public:
  virtual ~MachineHost() = default;
  virtual void service_call(Machine& m, uint8_t number) = 0;
  // Shows `text` to the user and returns when it has been dismissed.
  virtual void show_message(std::string_view text) = 0;
  virtual void debug_log(std::string_view line) = 0;
  virtual void set_presentation_hold(bool hold) = 0;
  virtual void quit_requested() = 0;
};

// The loaded image.
struct ImageContext {
  uint32_t total_size = 0;  // image + zero area + stack area
  uint32_t stack_base = 0;  // image size + zero area size
  uint32_t saved_fp = 0;
  uint32_t saved_sp = 0;
};

// Fixed places in low VM memory.
inline constexpr uint32_t IMAGE_HEADER_SIZE = 20;
inline constexpr uint32_t FLOAT_STACK_BASE = 0x14;  // s0; s7 at 0x30
inline constexpr uint32_t ENTRY_VECTOR_BASE = 0x34;
inline constexpr uint32_t DOUBLE_STACK_BASE = 0x80;  // d0; d7 at 0xB8
inline constexpr uint32_t VERSION_MAJOR_ADDRESS = 6;
inline constexpr uint32_t VERSION_MINOR_ADDRESS = 7;

class Machine {
 public:
  RegisterFile regs;
  VmMemory memory;
  MemoryBudget budget;  // the image's areas, the blocks and (in a runtime) the bitmaps
  BlockTable blocks{&budget};
  ImageContext image;
  int32_t cw = 0;  // the ConditionWord
  bool signed_mode = false;
  MachineHost* host = nullptr;

  // Block access through a segment register value: reads outside the block
  // give 0, writes outside it are dropped.
  template <typename T>
  T load_block(uint32_t block, uint32_t offset) const {
    const uint8_t* p = blocks.resolve(block, offset, sizeof(T));
    if (!p) return T{};
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
  }
  template <typename T>
  void store_block(uint32_t block, uint32_t offset, T v) {
    uint8_t* p = blocks.resolve(block, offset, sizeof(T));
    if (p) std::memcpy(p, &v, sizeof(T));
  }
};

enum class ExecStatus : uint8_t { Halted, Quit, BudgetExhausted };

struct ExecResult {
  ExecStatus status = ExecStatus::Halted;
  uint16_t result = 0;  // W[8E] at HALT or QUIT
  uint64_t instructions = 0;
};

// Runs from D[0C] (PC) until HALT or QUIT; returns W[8E]. No limit: an image
// that never halts keeps the calling thread for ever.
uint16_t vm_execute(Machine& m);

// The same loop with an instruction budget, for tests, tools and tracing; a
// run that exhausts the budget stops with PC at the next instruction.
ExecResult vm_execute_bounded(Machine& m, uint64_t max_instructions);

// Starts a run for an event: D[00] <- 0, PC <- M32[code], FP and SP from the
// image record, W[80] <- code, D[3C], D[38], D[34] <- p1, p2, p3; executes;
// saves FP and SP back. Returns the 16-bit result.
uint16_t vm_run_event(Machine& m, uint16_t code, int32_t p1, int32_t p2, int32_t p3);
ExecResult vm_run_event_bounded(Machine& m, uint16_t code, int32_t p1, int32_t p2, int32_t p3,
                                uint64_t max_instructions);

}  // namespace orva
