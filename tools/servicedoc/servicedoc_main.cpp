// servicedoc FILE: writes the service reference to FILE.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "service_reference.h"
#include "shell/service_registry.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: servicedoc FILE\n");
    return 2;
  }
  const std::filesystem::path path(argv[1]);
  std::error_code ignored;
  // An error here needs no handling of its own: without the folder the open below fails, and that
  // is reported.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << orva::service_reference(orva::service_row_groups());
  // Closing first flushes the buffered text, so the check below covers a failed open, write or
  // final flush alike.
  out.close();
  if (!out) {
    std::fprintf(stderr, "servicedoc: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
