// Host information, math and notice services: service 11
// (show_copy_notice) and host_extended sub-services 0 to 3 (data folder,
// bundle path, version text, command key name), 10 (format_double) and 20 to
// 23 (sin, cos, asin, acos of G[A8]). Text results go to SEG0:D[3C], cut to
// the bytes inside that block with the ending 0 byte kept inside it.
#pragma once

#include <string>
#include <string_view>

#include "dispatch/service_row.h"

namespace orva {

struct OsVersion {
  int major = 0, minor = 0, patch = 0;
};

// The leading "major.minor.patch" of a kernel release string such as
// "6.1.0-18-amd64"; numbers that are missing are 0.
OsVersion parse_os_release(std::string_view release);
// The running kernel's version, or 0.0.0 if it cannot be read.
OsVersion running_os_version();

// "ORVA 5.0 - Mac OS X major.minor.patch", at most 127 bytes. The platform
// name is part of the text the images expect.
std::string version_text(const OsVersion& os);

// The notice that the copy feature is not offered, ending with the sentence
// that gives a web address: the game's own (its property list's
// "ZRKWebAddress"), else the one this build was made with. With neither, the
// notice ends before that sentence: no address is ever made up.
std::string copy_notice_text(const std::string& game_web_address);

// G[A8] as "%.16f", at most 31 bytes.
std::string format_double_text(double value);

ServiceRows host_info_service_rows();

}  // namespace orva
