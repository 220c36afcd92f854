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

const std::map<std::string, int64_t>& predefined_constants() {
  static const std::map<std::string, int64_t> constants = [] {
    // The virtual-key codes the keys give (shell/key_codes.cpp's table).
    std::map<std::string, int64_t> c = {
        {"VK_BACK", 8},
        {"VK_TAB", 9},
        {"VK_RETURN", 13},
        {"VK_SHIFT", 16},
        {"VK_CONTROL", 17},
        {"VK_ALT", 18},
        {"VK_PAUSE", 19},
        {"VK_CAPITAL", 20},
        {"VK_ESCAPE", 27},
        {"VK_SPACE", 32},
        {"VK_PRIOR", 33},
        {"VK_NEXT", 34},
        {"VK_END", 35},
        {"VK_HOME", 36},
        {"VK_LEFT", 37},
        {"VK_UP", 38},
        {"VK_RIGHT", 39},
        {"VK_DOWN", 40},
        {"VK_SNAPSHOT", 44},
        {"VK_INSERT", 45},
        {"VK_DELETE", 46},
        {"VK_MULTIPLY", 106},
        {"VK_ADD", 107},
        {"VK_SUBTRACT", 109},
        {"VK_DECIMAL", 110},
        {"VK_DIVIDE", 111},
        {"VK_NUMLOCK", 144},
        {"VK_SCROLL", 145},
        {"VK_SEMICOLON", 186},
        {"VK_EQUALS", 187},
        {"VK_COMMA", 188},
        {"VK_MINUS", 189},
        {"VK_PERIOD", 190},
        {"VK_SLASH", 191},
        {"VK_BACKQUOTE", 192},
        {"VK_LEFT_BRACKET", 219},
        {"VK_BACKSLASH", 220},
        {"VK_RIGHT_BRACKET", 221},
        {"VK_QUOTE", 222},
        // Colours are 0x00BBGGRR; -1 is no colour (no frame, no background).
        {"COLOUR_BLACK", 0x000000},
        {"COLOUR_WHITE", 0xFFFFFF},
        {"COLOUR_RED", 0x0000FF},
        {"COLOUR_GREEN", 0x00FF00},
        {"COLOUR_BLUE", 0xFF0000},
        {"COLOUR_YELLOW", 0x00FFFF},
        {"COLOUR_CYAN", 0xFFFF00},
        {"COLOUR_MAGENTA", 0xFF00FF},
        {"COLOUR_GREY", 0x808080},
        {"COLOUR_NONE", -1},
    };
    for (char d = '0'; d <= '9'; ++d) {
      c[std::string("VK_") + d] = d;
      c[std::string("VK_NUMPAD") + d] = 96 + (d - '0');
    }
    for (char l = 'A'; l <= 'Z'; ++l) c[std::string("VK_") + l] = l;
    for (int f = 1; f <= 12; ++f) c["VK_F" + std::to_string(f)] = 111 + f;
    return c;
  }();
  return constants;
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
