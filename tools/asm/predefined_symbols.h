// Names every program can use without defining them: the event codes (EV_*),
// the service numbers (SVC_*) and the host_extended sub-services (HX_*).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace orva::asm_tool {

const std::map<std::string, int64_t>& predefined_symbols();

// "EV_INIT" for an event code, or an empty string when no event has it.
std::string event_code_name(int64_t code);

// "SVC_BLIT" for a service number, or an empty string when none has it.
std::string service_name(uint8_t number);

}  // namespace orva::asm_tool
