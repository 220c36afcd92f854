// The program image loader, then a bounded run of what it loaded: the code
// of EV_INIT and of a key press, 100k instructions each, with a host that
// only records what the code asks of it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "fuzz_support.h"
#include "vm/event_codes.h"

namespace {

constexpr uint64_t BUDGET = 100'000;
// Zero and stack areas are cleared page by page at load; larger ones only
// cost time here and are left to the loader tests.
constexpr uint32_t MAX_AREA = 16u << 20;

class RecordingHost final : public orva::MachineHost {
 public:
  void service_call(orva::Machine&, uint8_t number) override { last_service = number, ++services; }
  void show_message(std::string_view) override { ++messages; }
  void debug_log(std::string_view) override { ++log_lines; }
  void set_presentation_hold(bool hold) override { this->hold = hold; }
  void quit_requested() override { ++quits; }
  uint64_t services = 0;
  uint8_t last_service = 0;
  int messages = 0, log_lines = 0, quits = 0;
  bool hold = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  orva::ImageHeader header;
  if (orva::parse_image_header(file, header) &&
      (header.zero_area_size > MAX_AREA || header.stack_area_size > MAX_AREA)) {
    return 0;
  }
  auto machine = std::make_unique<orva::Machine>();
  RecordingHost host;
  if (orva::load_image_bytes(*machine, file) != orva::LoadStatus::Ok) return 0;
  machine->host = &host;
  orva::vm_run_event_bounded(*machine, orva::EV_INIT, 0, 0, 0, BUDGET);
  orva::vm_run_event_bounded(*machine, orva::EV_KEY_DOWN, 1, 0x0100, (20 << 16) | 10, BUDGET);
  return 0;
}
