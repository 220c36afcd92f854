#include "services/clock_services.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "runtime/runtime.h"

namespace orva {

namespace {

constexpr uint32_t MAX_DATE_TIME_TEXT = 31;

// The local calendar components of the current moment; all zero if the
// platform cannot convert it.
std::tm local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) local = std::tm{};
  return local;
}

void get_date_time(Runtime& rt) {
  const std::tm t = local_now();
  RegisterFile& r = rt.machine.regs;
  r.set_w(0x8E, static_cast<uint16_t>(t.tm_year + 1900));
  r.set_w(0x8C, static_cast<uint16_t>(t.tm_mon + 1));
  r.set_w(0x8A, static_cast<uint16_t>(t.tm_mday));
  r.set_w(0x88, static_cast<uint16_t>(t.tm_hour));
  r.set_w(0x86, static_cast<uint16_t>(t.tm_min));
  r.set_w(0x84, static_cast<uint16_t>(t.tm_sec));
}

void format_date_time(Runtime& rt) {
  write_text(far_bytes(rt.machine, 0xEF, reg::P1), format_date_time_text(local_now()));
}

void get_milliseconds(Runtime& rt) { rt.machine.regs.set_d(reg::P1, monotonic_milliseconds()); }

// Hands what was drawn before the pause to the presentation, so that it is
// visible during the pause, then sleeps.
void sleep_ms(Runtime& rt) {
  const uint32_t ms = sleep_duration_ms(rt.machine.regs.d(reg::P1));
  if (ms == 0) return;
  if (rt.host_services.flush_before_sleep) rt.host_services.flush_before_sleep(rt);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

std::string format_date_time_text(const std::tm& local) {
  char text[80];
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
  const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1'000'000;
  return static_cast<uint32_t>(ms);
}

uint32_t sleep_duration_ms(uint32_t ms) { return ms < MAX_SLEEP_MS ? ms : MAX_SLEEP_MS; }

void register_clock_services(ServiceTable& table) {
  table.set(SVC_GET_DATE_TIME, get_date_time);
  table.set(SVC_FORMAT_DATE_TIME, format_date_time);
  table.set(SVC_GET_MILLISECONDS, get_milliseconds);
  table.set(SVC_SLEEP_MS, sleep_ms);
}

}  // namespace orva
