/*
 * Routes a service number to its handler by table lookup. dispatch_service indexes the main table,
 * and the handler of the extended service, host_extended, indexes a second table with B[EF]. ROWS
 * feeds both through ServiceTable::add, so a number whose row has not been added finds null and
 * does nothing. The image version tests read the header on each call.
 */
#include "dispatch/dispatcher.h"

#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "dispatch/service_row.h"
#include "dispatch/service_table.h"
#include "runtime/runtime.h"

namespace orva {

namespace {

using namespace cell;

// Reads through block 0; an address outside allocated VM memory gives 0, which makes is_old_image
// true and is_frame_image false.
uint8_t header_byte(const Machine& m, uint32_t address) {
  const HostBytes b = block_bytes(m, 0, address);
  return b.empty() ? 0 : b.data[0];
}

namespace extended_regs {
constexpr ServiceParam SUB_SERVICE = arg(BEF, "sub-service", "numbers without a row do nothing");
constexpr ServiceParam TEXT = seg0_arg(D3C, "text", "the text argument or destination of the sub-service");
constexpr ServiceParams PARAMS{SUB_SERVICE, TEXT};
constexpr ServiceParam STATUS = result(D40, "result", "0");
constexpr ServiceParams RESERVED_PARAMS{TEXT, STATUS};
}  // namespace extended_regs

// Sub-service 90 is reserved: it reports 0 in D[40] and stores a 32-bit 0 at
// text + 4 (cut to the bytes inside the SEG0 block).
void svc_reserved_90(Runtime& rt) {
  using namespace extended_regs;
  const ServiceCall c(rt.machine);
  c.set(STATUS, 0);
  // With 6 bytes left in the block from text, 2 are cleared; with 4 or fewer the range is empty
  // and nothing is stored.
  const HostBytes word = bytes_after(c.bytes(TEXT), 4);
  if (!word.empty()) std::memset(word.data, 0, std::min<uint64_t>(word.size, 4));
}

constexpr const char* NO_OPERATION = "No operation: touches no register and no memory.";

// ServiceTable::add skips rows without a handler, so the no-operation rows only describe their
// numbers.
constexpr ServiceRow ROWS[] = {
    {.number = SVC_HOST_EXTENDED,
     .handler = host_extended,
     .params = extended_regs::PARAMS,
     .summary = "Runs the sub-service named by B[EF] (the HX_* rows below).",
     .edges = "Sub-services without a row do nothing."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_RESERVED_90,
     .handler = svc_reserved_90,
     .params = extended_regs::RESERVED_PARAMS,
     .summary = "Reserved: reports 0 and stores a 32-bit 0 at text + 4.",
     .edges = "The word is cut to the bytes inside the SEG0 block."},
    {.number = 47, .summary = NO_OPERATION},
    {.number = 59, .summary = NO_OPERATION},
    {.number = 68, .summary = NO_OPERATION},
    {.number = 80, .summary = NO_OPERATION},
    {.number = 81, .summary = NO_OPERATION},
    {.number = 82, .summary = NO_OPERATION},
    {.number = 83, .summary = NO_OPERATION},
};

}  // namespace

void dispatch_service(Runtime& rt, uint8_t n) {
  // The array has 256 entries, so this limits the service range rather than guarding the index.
  if (n > ServiceTable::MAX_SERVICE) return;
  if (ServiceFn fn = rt.services.services[n]) fn(rt);
}

void host_extended(Runtime& rt) {
  // A byte argument is zero-extended to 0..255, which always fits the 256 extended entries.
  const uint8_t sub = static_cast<uint8_t>(ServiceCall(rt.machine).get(extended_regs::SUB_SERVICE));
  if (ServiceFn fn = rt.services.extended[sub]) fn(rt);
}

bool is_old_image(const Machine& m) { return (header_byte(m, VERSION_MAJOR_ADDRESS) & 0x7E) == 0; }

bool is_frame_image(const Machine& m) {
  // A major byte of 0x82 counts as 2, so minor 1 gives false and minor 2 gives true.
  const uint8_t major = header_byte(m, VERSION_MAJOR_ADDRESS) & 0x7F;
  const uint8_t minor = header_byte(m, VERSION_MINOR_ADDRESS);
  return major > 2 || (major == 2 && minor > 1);
}

ServiceRows dispatch_service_rows() { return ROWS; }

}  // namespace orva
