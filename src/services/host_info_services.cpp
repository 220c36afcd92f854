#include "services/host_info_services.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "dispatch/user_message.h"
#include "runtime/runtime.h"

#ifndef ORVA_MAKER_WEB_ADDRESS
#define ORVA_MAKER_WEB_ADDRESS "https://example.invalid/"
#endif

namespace orva {

namespace {

constexpr uint32_t DOUBLE_ARG = 0xA8;  // G[A8]
constexpr size_t MAX_VERSION_TEXT = 127;
constexpr size_t MAX_DOUBLE_TEXT = 31;

void write_result_text(Runtime& rt, std::string_view text) { write_text(seg0_bytes(rt.machine, reg::P1), text); }

void show_copy_notice(Runtime& rt) {
  show_user_message(rt, copy_notice_text());
  rt.machine.regs.set_d(reg::P2, static_cast<uint32_t>(-2));
}

void get_data_folder(Runtime& rt) { write_result_text(rt, rt.files.folders.data_folder); }
void get_bundle_path(Runtime& rt) { write_result_text(rt, rt.files.folders.bundle_path); }
void get_version_text(Runtime& rt) { write_result_text(rt, version_text(running_os_version())); }
void get_command_key_name(Runtime& rt) { write_result_text(rt, rt.host_services.command_key_name); }
void format_double(Runtime& rt) { write_result_text(rt, format_double_text(rt.machine.regs.g(DOUBLE_ARG))); }

template <double (*Fn)(double)>
void math_function(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  r.set_g(DOUBLE_ARG, Fn(r.g(DOUBLE_ARG)));
}

double sine(double x) { return std::sin(x); }
double cosine(double x) { return std::cos(x); }
double arc_sine(double x) { return std::asin(x); }
double arc_cosine(double x) { return std::acos(x); }

}  // namespace

OsVersion parse_os_release(std::string_view release) {
  OsVersion v;
  int* parts[] = {&v.major, &v.minor, &v.patch};
  size_t at = 0;
  for (int* part : parts) {
    if (at >= release.size() || release[at] < '0' || release[at] > '9') break;
    long long n = 0;
    while (at < release.size() && release[at] >= '0' && release[at] <= '9') {
      n = std::min<long long>(n * 10 + (release[at] - '0'), 1'000'000);
      ++at;
    }
    *part = static_cast<int>(n);
    if (at >= release.size() || release[at] != '.') break;
    ++at;
  }
  return v;
}

OsVersion running_os_version() {
  utsname info{};
  if (uname(&info) != 0) return {};
  return parse_os_release(info.release);
}

std::string version_text(const OsVersion& os) {
  char text[MAX_VERSION_TEXT + 1];
  const int n = std::snprintf(text, sizeof text, "ORVA %d.%d - Mac OS X %d.%d.%d", 5, 0, os.major, os.minor, os.patch);
  if (n <= 0) return {};
  return std::string(text, std::min<size_t>(static_cast<size_t>(n), MAX_VERSION_TEXT));
}

std::string copy_notice_text() {
  return std::string("Sorry, the \"Make a copy\" feature is not supported on\n") +
         "the Mac version of this game.\n\n" + "Please pass this website to your friends: " + ORVA_MAKER_WEB_ADDRESS;
}

std::string format_double_text(double value) {
  char text[MAX_DOUBLE_TEXT + 1];
  const int n = std::snprintf(text, sizeof text, "%.16f", value);
  if (n <= 0) return {};
  return std::string(text, std::min<size_t>(static_cast<size_t>(n), MAX_DOUBLE_TEXT));
}

void register_host_info_services(ServiceTable& table) {
  table.set(SVC_SHOW_COPY_NOTICE, show_copy_notice);
  table.set_extended(HX_GET_DATA_FOLDER, get_data_folder);
  table.set_extended(HX_GET_BUNDLE_PATH, get_bundle_path);
  table.set_extended(HX_GET_VERSION_TEXT, get_version_text);
  table.set_extended(HX_GET_COMMAND_KEY_NAME, get_command_key_name);
  table.set_extended(HX_FORMAT_DOUBLE, format_double);
  table.set_extended(HX_MATH_SIN, math_function<sine>);
  table.set_extended(HX_MATH_COS, math_function<cosine>);
  table.set_extended(HX_MATH_ASIN, math_function<arc_sine>);
  table.set_extended(HX_MATH_ACOS, math_function<arc_cosine>);
}

}  // namespace orva
