// The clock and the pause: services 18 (get_date_time), 19
// (format_date_time), 20 (get_milliseconds) and 97 (sleep_ms).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "dispatch/service_row.h"

namespace orva {

// "YYYY-MM-DD hh:mm:ss" from local calendar components, at most 31 bytes.
std::string format_date_time_text(const std::tm& local);

// Milliseconds of the monotonic clock, low 32 bits: only differences taken
// modulo 2^32 mean anything.
uint32_t monotonic_milliseconds();

// The pause sleep_ms takes for a request of `ms` milliseconds, in
// microseconds: ms x 1000 as a 32-bit count. A product that does not fit
// (ms above 4,294,967) is held at the largest count, 4,294,967,295 us (about
// 71.6 minutes), rather than wrapping round to a pause shorter than asked.
uint32_t sleep_duration_us(uint32_t ms);

ServiceRows clock_service_rows();

}  // namespace orva
