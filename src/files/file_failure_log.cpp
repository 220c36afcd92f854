#include "files/file_failure_log.h"

#include <cstdio>
#include <string>

#include "platform/process/log_text.h"

namespace orva {

void log_file_failure(std::string_view action, std::string_view path, std::string_view reason) {
  // The path carries names the game chose: it goes through the log's escaping.
  std::string text(path);
  text += ": ";
  text += reason;
  write_log_line(stderr, "orva: cannot " + std::string(action) + " ", text);
}

}  // namespace orva
