/*
 * Looks up event names generated from the ORVA_EVENTS list.
 */
#include "vm/event_codes.h"

namespace orva {

const char* event_name(uint16_t code) {
  switch (code) {
#define ORVA_EVENT_NAME(name, value) \
  case value: return #name;
    // Two events sharing a value would not compile.
    ORVA_EVENTS(ORVA_EVENT_NAME)
#undef ORVA_EVENT_NAME
  }
  return nullptr;
}

}  // namespace orva
