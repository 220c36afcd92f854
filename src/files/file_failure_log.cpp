#include "files/file_failure_log.h"

#include <cstdio>
#include <string>

namespace orva {

void log_file_failure(std::string_view action, std::string_view path, std::string_view reason) {
  std::string line = "orva: cannot ";
  line += action;
  line += ' ';
  line += path;
  line += ": ";
  line += reason;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace orva
