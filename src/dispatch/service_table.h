// The table behind opcode 250: service numbers 0..109 and the sub-services
// of host_extended (service 98, selected by B[EF]). Each subsystem fills in
// its own rows through a register_*_services function; rows left empty do
// nothing and touch no register.
#pragma once

#include <array>
#include <cstdint>

namespace orva {

struct Runtime;
using ServiceFn = void (*)(Runtime&);

struct ServiceTable {
  static constexpr uint32_t MAX_SERVICE = 109;
  std::array<ServiceFn, 256> services{};
  std::array<ServiceFn, 256> extended{};

  void set(uint8_t n, ServiceFn fn) { services[n] = fn; }
  void set_extended(uint8_t sub, ServiceFn fn) { extended[sub] = fn; }
};

}  // namespace orva
