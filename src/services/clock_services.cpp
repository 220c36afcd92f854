/*
 * Answers the image's requests for the date, the time and a millisecond count, and carries out its
 * pauses. Each handler reaches its arguments and results through the cell constants declared
 * beside it, which the table of rows lists as that service's parameters, and leaves the arithmetic
 * and text layout to plain functions that need no runtime. The count and the pause share the
 * runtime's clock: in a virtual run, a pause moves on the very time the count reads. Date and time
 * come from the system's clock in either mode.
 */
#include "services/clock_services.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "dispatch/service_row.h"
#include "runtime/runtime.h"

namespace orva {

namespace {

using namespace cell;

constexpr uint32_t MAX_DATE_TIME_TEXT = 31;

// The local calendar components of the current moment; all zero if the
// platform cannot convert it.
std::tm local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct, so no other thread can overwrite it as it could
  // localtime's shared one. The reset on failure drops whatever the call may have left there.
  if (!localtime_r(&now, &local)) local = std::tm{};
  return local;
}

namespace date_time_regs {
constexpr ServiceParam YEAR = result(W8E, "year", "four digits"), MONTH = result(W8C, "month", "1..12"),
                       DAY = result(W8A, "day", "1..31"), HOUR = result(W88, "hour", "0..23"),
                       MINUTE = result(W86, "minute"), SECOND = result(W84, "second");
constexpr ServiceParams PARAMS{YEAR, MONTH, DAY, HOUR, MINUTE, SECOND};
constexpr ServiceParam BUFFER = far_arg(BEF, D3C, "buffer", "receives 19 bytes and a 0 byte");
constexpr ServiceParams FORMAT_PARAMS{BUFFER};
}  // namespace date_time_regs

void svc_get_date_time(Runtime& rt) {
  using namespace date_time_regs;
  // One reading serves all six results; separate readings around midnight could pair the old day
  // with the new hour.
  const std::tm t = local_now();
  const ServiceCall c(rt.machine);
  // tm counts years from 1900 and months from 0: March 2024 is held as 124 and 2, and is handed
  // over as 2024 and 3.
  c.set(YEAR, static_cast<uint32_t>(t.tm_year + 1900));
  c.set(MONTH, static_cast<uint32_t>(t.tm_mon + 1));
  c.set(DAY, static_cast<uint32_t>(t.tm_mday));
  c.set(HOUR, static_cast<uint32_t>(t.tm_hour));
  c.set(MINUTE, static_cast<uint32_t>(t.tm_min));
  c.set(SECOND, static_cast<uint32_t>(t.tm_sec));
}

void svc_format_date_time(Runtime& rt) {
  using namespace date_time_regs;
  write_text(ServiceCall(rt.machine).bytes(BUFFER), format_date_time_text(local_now()));
}

namespace milliseconds_regs {
constexpr ServiceParam NOW = result(D3C, "milliseconds", "of a monotonic clock, low 32 bits");
constexpr ServiceParams PARAMS{NOW};
constexpr ServiceParam PAUSE = arg(D3C, "milliseconds", "0 returns at once");
constexpr ServiceParams SLEEP_PARAMS{PAUSE};
}  // namespace milliseconds_regs

void svc_get_milliseconds(Runtime& rt) {
  const RunClock& clock = rt.host_services.clock;
  // Both clocks are cut to their low 32 bits, so a difference survives the wrap in either mode:
  // from 4,294,967,290 to 4 is 10 ms in unsigned 32-bit arithmetic.
  const uint32_t now =
      clock.is_virtual.load() ? static_cast<uint32_t>(clock.virtual_ms.load()) : monotonic_milliseconds();
  ServiceCall(rt.machine).set(milliseconds_regs::NOW, now);
}

// Hands what was drawn before the pause to the presentation, so that it is
// visible during the pause, then sleeps. A quit request or termination ends
// the pause at once, so that a long pause never keeps the player waiting.
// Under the virtual clock the pause takes no time: the clock moves on by it,
// and the ticks it spans follow as soon as the run is over.
void svc_sleep_ms(Runtime& rt) {
  const uint32_t us = sleep_duration_us(ServiceCall(rt.machine).get(milliseconds_regs::PAUSE));
  if (us == 0) return;
  // The hand-over precedes the choice of clock, so a virtual run presents its changes at the same
  // points as a real one. The hook may be null, and the pause then goes ahead without it.
  if (rt.host_services.flush_before_sleep) rt.host_services.flush_before_sleep(rt);
  if (rt.host_services.clock.is_virtual.load()) {
    // Dividing the held count keeps virtual time in step with the real pause: a request of
    // 5,000,000 ms moves the clock on by 4,294,967 ms.
    rt.host_services.clock.advance(us / 1000);
    return;
  }
  rt.vm.pause_for(std::chrono::microseconds(us));
}

constexpr ServiceRow ROWS[] = {
    {.number = SVC_GET_DATE_TIME,
     .handler = svc_get_date_time,
     .params = date_time_regs::PARAMS,
     .summary = "The local date and time."},
    {.number = SVC_FORMAT_DATE_TIME,
     .handler = svc_format_date_time,
     .params = date_time_regs::FORMAT_PARAMS,
     .summary = "Writes the local date and time as text, for example 2024-03-02 09:05:03.",
     .edges = "The text is cut to the buffer's block."},
    {.number = SVC_GET_MILLISECONDS,
     .handler = svc_get_milliseconds,
     .params = milliseconds_regs::PARAMS,
     .summary = "A millisecond count for measuring intervals.",
     .edges = "Only differences mean something; they stay right across the wrap at 2^32 when taken modulo 2^32."},
    {.number = SVC_SLEEP_MS,
     .handler = svc_sleep_ms,
     .params = milliseconds_regs::SLEEP_PARAMS,
     .summary = "Shows what was drawn so far, then pauses the game's run; input arriving meanwhile waits in the "
                "event queue.",
     .edges = "0 neither shows nor waits. The pause is the count x 1000 microseconds; above 4,294,967 the "
              "product is held at 4,294,967,295 microseconds (about 71.6 minutes). A quit request or "
              "termination ends the pause at once."},
};

}  // namespace

std::string format_date_time_text(const std::tm& local) {
  char text[80];
  // The precision pads with zeros, so month 3 becomes 03. Even six ten-digit numbers and five
  // separators make 65 characters, which fit in the array; the cut to 31 comes afterwards.
  const int n = std::snprintf(text, sizeof text, "%4.4u-%2.2u-%2.2u %2.2u:%2.2u:%2.2u",
                              static_cast<unsigned>(local.tm_year + 1900), static_cast<unsigned>(local.tm_mon + 1),
                              static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_hour),
                              static_cast<unsigned>(local.tm_min), static_cast<unsigned>(local.tm_sec));
  if (n <= 0) return {};
  return std::string(text, std::min<size_t>(static_cast<size_t>(n), MAX_DATE_TIME_TEXT));
}

uint32_t monotonic_milliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The seconds are widened before the multiplication, and only the finished sum is cut to 32
  // bits, which wraps about every 49.7 days. 5 s and 250,000,000 ns give 5250.
  const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1'000'000;
  return static_cast<uint32_t>(ms);
}

uint32_t sleep_duration_us(uint32_t ms) {
  // The product is formed in 64 bits so that the limit sees its true size; in 32 bits, 4,294,968
  // ms would wrap to a pause of 704 us.
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{ms} * 1000, UINT32_MAX));
}

ServiceRows clock_service_rows() { return ROWS; }

}  // namespace orva
