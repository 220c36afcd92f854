// The clock and the pause: services 18 (get_date_time), 19
// (format_date_time), 20 (get_milliseconds) and 97 (sleep_ms).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "dispatch/service_table.h"

namespace orva {

// Longest pause sleep_ms grants: a larger request (an image passing -1, say)
// pauses this long, so that the VM thread is never held for an unbounded
// time.
inline constexpr uint32_t MAX_SLEEP_MS = 10'000;

// "YYYY-MM-DD hh:mm:ss" from local calendar components, at most 31 bytes.
std::string format_date_time_text(const std::tm& local);

// Milliseconds of the monotonic clock, low 32 bits: only differences taken
// modulo 2^32 mean anything.
uint32_t monotonic_milliseconds();

// The pause sleep_ms takes for a request of `ms` milliseconds.
uint32_t sleep_duration_ms(uint32_t ms);

ServiceRows clock_service_rows();

}  // namespace orva
