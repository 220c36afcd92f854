// Names every program can use without defining them: the event codes (EV_*),
// the service numbers (SVC_*) and the host_extended sub-services (HX_*), and
// the key codes and colours that a program may define for itself.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace orva::asm_tool {

const std::map<std::string, int64_t>& predefined_symbols();

// Names a program may also define itself (its own definition is taken): the
// virtual-key codes (VK_ESCAPE, VK_A, VK_F1, VK_LEFT ...) and the colours
// (COLOUR_BLACK ... COLOUR_WHITE as 0x00BBGGRR, COLOUR_NONE = -1).
const std::map<std::string, int64_t>& predefined_constants();

// "EV_INIT" for an event code, or an empty string when no event has it.
std::string event_code_name(int64_t code);

// "SVC_BLIT" for a service number, or an empty string when none has it.
std::string service_name(uint8_t number);

}  // namespace orva::asm_tool
