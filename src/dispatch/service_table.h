// The table behind opcode 250: service numbers 0..109 and the sub-services
// of host_extended (service 98, selected by B[EF]). Each subsystem hands its
// rows (service_row.h) to add(); the table keeps only the handlers, so that
// a call is one indexed function pointer. Rows left empty do nothing and
// touch no register.
#pragma once

#include <array>
#include <cstdint>

#include "dispatch/service_row.h"

namespace orva {

struct ServiceTable {
  static constexpr uint32_t MAX_SERVICE = 109;
  std::array<ServiceFn, 256> services{};
  std::array<ServiceFn, 256> extended{};

  void set(uint8_t n, ServiceFn fn) { services[n] = fn; }
  void set_extended(uint8_t sub, ServiceFn fn) { extended[sub] = fn; }

  void add(ServiceRows rows) {
    for (const ServiceRow& row : rows) {
      if (!row.handler) continue;
      if (row.extended())
        set_extended(static_cast<uint8_t>(row.sub), row.handler);
      else
        set(row.number, row.handler);
    }
  }
};

}  // namespace orva
