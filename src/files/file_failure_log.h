// The one line on standard error that reports a file the runtime could not
// write or close: "orva: cannot ACTION PATH: REASON", for example
// "orva: cannot save the settings file /home/a/.local/share/Talvenor/G/x.cfg:
// No space left on device". Each failure is reported once, where it happens.
#pragma once

#include <string_view>

namespace orva {

void log_file_failure(std::string_view action, std::string_view path, std::string_view reason);

}  // namespace orva
