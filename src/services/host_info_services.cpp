/*
 * Tells the image about its host and lends it some of the C library's number work: folders,
 * version text, command key name, a double as text, and four trigonometric functions. The text
 * services work out a string and pass it to one shared writer, which puts it at the destination
 * they have in common. The mathematical ones are instances of a single template that reads and
 * writes a double cell. The functions that build or parse text take plain values rather than the
 * runtime, so they can be called without one.
 */
#include "services/host_info_services.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "dispatch/service_row.h"
#include "dispatch/user_message.h"
#include "files/file_system.h"
#include "runtime/runtime.h"

#ifndef ORVA_MAKER_WEB_ADDRESS
// A build can define the address itself, as a quoted string; this definition applies only when it
// has not. The game's own address, when it has one, takes precedence over either.
#define ORVA_MAKER_WEB_ADDRESS ""
#endif

namespace orva {

namespace {

using namespace cell;

// Both limits leave out the 0 byte, so the arrays that snprintf fills are one byte larger.
constexpr size_t MAX_VERSION_TEXT = 127;
constexpr size_t MAX_DOUBLE_TEXT = 31;

// Every host_extended sub-service names its text at SEG0:D[3C].
namespace host_text_regs {
constexpr ServiceParam TEXT = seg0_arg(D3C, "destination", "receives the text and a 0 byte");
constexpr ServiceParams PARAMS{TEXT};
constexpr ServiceParam VALUE = arg(GA8, "value");
constexpr ServiceParams DOUBLE_PARAMS{VALUE, TEXT};
// Argument and result are the same cell: the function's value replaces x, and an image that still
// needs x must keep its own copy.
constexpr ServiceParam ANGLE = arg(GA8, "x"), MATH_RESULT = result(GA8, "the function's value");
constexpr ServiceParams MATH_PARAMS{ANGLE, MATH_RESULT};
constexpr ServiceParam NOTICE_RESULT = sresult(D38, "result", "always -2");
constexpr ServiceParams NOTICE_PARAMS{NOTICE_RESULT};
}  // namespace host_text_regs

// Shared last step of the text services. The string is complete before the destination is looked
// up, and the view has to stay valid only until this call returns.
void write_result_text(Runtime& rt, std::string_view text) {
  write_text(ServiceCall(rt.machine).bytes(host_text_regs::TEXT), text);
}

void svc_show_copy_notice(Runtime& rt) {
  show_user_message(rt, copy_notice_text(rt.files.folders.web_address));
  // Set only after the message call has returned. The value is negative, hence the signed setter
  // and the signed result in the parameter list.
  ServiceCall(rt.machine).set_signed(host_text_regs::NOTICE_RESULT, -2);
}

void svc_get_data_folder(Runtime& rt) { write_result_text(rt, rt.files.folders.data_folder); }
void svc_get_bundle_path(Runtime& rt) { write_result_text(rt, rt.files.folders.bundle_path); }
void svc_get_version_text(Runtime& rt) { write_result_text(rt, version_text(running_os_version())); }
void svc_get_command_key_name(Runtime& rt) { write_result_text(rt, rt.host_services.command_key_name); }
void svc_format_double(Runtime& rt) {
  write_result_text(rt, format_double_text(ServiceCall(rt.machine).get_double(host_text_regs::VALUE)));
}

// The function is a template argument, so each instance is an ordinary function with the signature
// a table row expects, and no lookup is needed at run time.
template <double (*Fn)(double)>
void svc_math(Runtime& rt) {
  using namespace host_text_regs;
  const ServiceCall c(rt.machine);
  // x is read before the result is stored, which matters because both use one cell.
  c.set_double(MATH_RESULT, Fn(c.get_double(ANGLE)));
}

// The standard functions are overloaded for several floating-point types; these wrappers fix the
// double version and give the template a single function to name.
double sine(double x) { return std::sin(x); }
double cosine(double x) { return std::cos(x); }
double arc_sine(double x) { return std::asin(x); }
double arc_cosine(double x) { return std::acos(x); }

// The host_extended rows share one service number and differ in their sub-number, so a new one
// needs a sub-number of its own. Each row must list the parameters its handler really uses.
constexpr ServiceRow ROWS[] = {
    {.number = SVC_SHOW_COPY_NOTICE,
     .handler = svc_show_copy_notice,
     .params = host_text_regs::NOTICE_PARAMS,
     .summary = "Shows a message box saying that making a copy of the game is not offered here, and waits for it."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_GET_DATA_FOLDER,
     .handler = svc_get_data_folder,
     .params = host_text_regs::PARAMS,
     .summary = "The game's data folder, where everything it writes goes; the path ends in /.",
     .edges = "Up to 1023 bytes; the text is cut to the destination's block."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_GET_BUNDLE_PATH,
     .handler = svc_get_bundle_path,
     .params = host_text_regs::PARAMS,
     .summary = "The folder the game was started from; the path does not end in /.",
     .edges = "Up to 1023 bytes; the text is cut to the destination's block."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_GET_VERSION_TEXT,
     .handler = svc_get_version_text,
     .params = host_text_regs::PARAMS,
     .summary = "The runtime's version text: ORVA 5.0 and the operating system's version numbers.",
     .edges = "At most 127 bytes and a 0 byte."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_GET_COMMAND_KEY_NAME,
     .handler = svc_get_command_key_name,
     .params = host_text_regs::PARAMS,
     .summary = "The name of the command key as the game's texts show it: Ctrl on Linux (a platform whose "
                "command key is the Command key gives Cmd)."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_FORMAT_DOUBLE,
     .handler = svc_format_double,
     .params = host_text_regs::DOUBLE_PARAMS,
     .summary = "Writes the double as text with sixteen decimals (0.5 gives 0.5000000000000000).",
     .edges = "At most 31 bytes: 1e20 comes back as its first 31 characters."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_MATH_SIN,
     .handler = svc_math<sine>,
     .params = host_text_regs::MATH_PARAMS,
     .summary = "The sine of x, x in radians."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_MATH_COS,
     .handler = svc_math<cosine>,
     .params = host_text_regs::MATH_PARAMS,
     .summary = "The cosine of x, x in radians."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_MATH_ASIN,
     .handler = svc_math<arc_sine>,
     .params = host_text_regs::MATH_PARAMS,
     .summary = "The arc sine of x, in radians.",
     .edges = "x outside -1..1 gives a NaN."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_MATH_ACOS,
     .handler = svc_math<arc_cosine>,
     .params = host_text_regs::MATH_PARAMS,
     .summary = "The arc cosine of x, in radians.",
     .edges = "x outside -1..1 gives a NaN."},
};

}  // namespace

// Reads up to three numbers separated by dots and stops at the first character that does not fit.
// "6.8.0-45-generic" gives 6, 8, 0; "5.15" gives 5 and 15 and leaves the patch number as OsVersion
// starts it.
OsVersion parse_os_release(std::string_view release) {
  OsVersion v;
  int* parts[] = {&v.major, &v.minor, &v.patch};
  size_t at = 0;
  for (int* part : parts) {
    if (at >= release.size() || release[at] < '0' || release[at] > '9') break;
    long long n = 0;
    while (at < release.size() && release[at] >= '0' && release[at] <= '9') {
      // Limiting n after every digit keeps the next step at 10,000,009 or less, so no run of
      // digits can overflow, and the result fits in an int. The remaining digits are still
      // consumed, so the dot after them is found.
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
  // A negative return means the formatting failed; it must be caught before the conversion to
  // size_t, which would turn it into a huge length.
  if (n <= 0) return {};
  return std::string(text, std::min<size_t>(static_cast<size_t>(n), MAX_VERSION_TEXT));
}

std::string copy_notice_text(const std::string& game_web_address) {
  const std::string address = game_web_address.empty() ? ORVA_MAKER_WEB_ADDRESS : game_web_address;
  std::string text = "Sorry, the \"Make a copy\" feature is not supported on\nthe Mac version of this game.";
  // With no address from either source, the whole sentence is left out, so the message never ends
  // in a bare colon.
  if (!address.empty()) text += "\n\nPlease pass this website to your friends: " + address;
  return text;
}

std::string format_double_text(double value) {
  char text[MAX_DOUBLE_TEXT + 1];
  const int n = std::snprintf(text, sizeof text, "%.16f", value);
  if (n <= 0) return {};
  // snprintf returns the length the full text needs, not what it stored. For 1e20 that is 38 (21
  // digits, the point, 16 decimals), while the array holds 31 and the 0 byte; without the minimum
  // the string would read past the array's end.
  return std::string(text, std::min<size_t>(static_cast<size_t>(n), MAX_DOUBLE_TEXT));
}

ServiceRows host_info_service_rows() { return ROWS; }

}  // namespace orva
