/*
 * Expands the lists of events, services and host_extended sub-services into one map from name to
 * number, and into switches that lead from a number back to its name.
 */
#include "asm/predefined_symbols.h"

#include "dispatch/service_numbers.h"
#include "vm/event_codes.h"

namespace orva::asm_tool {

const std::map<std::string, int64_t>& predefined_symbols() {
  static const std::map<std::string, int64_t> symbols = [] {
    std::map<std::string, int64_t> s;
// The # operator turns the listed name into the key, so events keep their spelling while services
// and sub-services gain a prefix.
#define ORVA_ADD_EVENT(name, code) s[#name] = code;
    ORVA_EVENTS(ORVA_ADD_EVENT)
#undef ORVA_ADD_EVENT
#define ORVA_ADD_SERVICE(name, n) s["SVC_" #name] = n;
    ORVA_SERVICES(ORVA_ADD_SERVICE)
#undef ORVA_ADD_SERVICE
#define ORVA_ADD_SUB(name, n) s["HX_" #name] = n;
    ORVA_HOST_EXTENDED(ORVA_ADD_SUB)
#undef ORVA_ADD_SUB
    return s;
  }();
  return symbols;
}

std::string event_code_name(int64_t code) {
  switch (code) {
// Two events with the same number would give duplicate case labels and fail to compile.
#define ORVA_EVENT_CASE(name, n) \
  case n: return #name;
    ORVA_EVENTS(ORVA_EVENT_CASE)
#undef ORVA_EVENT_CASE
    default: return {};
  }
}

std::string service_name(uint8_t number) {
  switch (number) {
#define ORVA_SERVICE_CASE(name, n) \
  case n: return "SVC_" #name;
    ORVA_SERVICES(ORVA_SERVICE_CASE)
#undef ORVA_SERVICE_CASE
    default: return {};
  }
}

}  // namespace orva::asm_tool
