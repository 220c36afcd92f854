// Event codes: each is also the VM address of its EntryVector word.
#pragma once

#include <cstdint>

namespace orva {

#define ORVA_EVENTS(EV)     \
  EV(EV_ACTIVATE, 56)       \
  EV(EV_SCREEN_RESET, 60)   \
  EV(EV_CHAR_KEY_DOWN, 64)  \
  EV(EV_CHAR_KEY_UP, 68)    \
  EV(EV_INIT, 72)           \
  EV(EV_START, 76)          \
  EV(EV_MINIMIZE, 80)       \
  EV(EV_WINDOW_MOVED, 84)   \
  EV(EV_CLIENT_SIZE, 88)    \
  EV(EV_MOUSE_MOVE, 92)     \
  EV(EV_KEY_DOWN, 96)       \
  EV(EV_KEY_UP, 100)        \
  EV(EV_CHAR, 104)          \
  EV(EV_FAST_TICK, 108)     \
  EV(EV_SLOW_TICK, 112)     \
  EV(EV_MUSIC_END, 116)     \
  EV(EV_CLOSE_REQUEST, 120) \
  EV(EV_QUIT, 124)

enum EventCode : uint16_t {
#define ORVA_EVENT_ENUM(name, code) name = code,
  ORVA_EVENTS(ORVA_EVENT_ENUM)
#undef ORVA_EVENT_ENUM
};

const char* event_name(uint16_t code);  // "EV_INIT", or nullptr when no event has the code

}  // namespace orva
