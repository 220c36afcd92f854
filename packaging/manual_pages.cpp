// Writes the manual pages of orva, zbasm, zbdis and zbfont into the folder
// given, from the same option tables that parse their command lines.
#include <cstdio>
#include <fstream>
#include <string>

#include "asm/zbasm_command_line.h"
#include "command_line/options.h"
#include "disasm/zbdis_command_line.h"
#include "zbfont/zbfont_command_line.h"

namespace {

bool write_page(const std::string& folder, const orva::ProgramDescription& program) {
  const std::string path = folder + "/" + program.name + ".1";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << orva::manual_page(program);
  if (!out.flush()) {
    std::fprintf(stderr, "manual-pages: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: manual-pages FOLDER\n", stderr);
    return 2;
  }
  orva::CommandLine orva_args;
  orva::asm_tool::ZbasmArguments zbasm_args;
  orva::asm_tool::ZbdisArguments zbdis_args;
  orva::zbfont::ZbfontArguments zbfont_args;
  const bool ok = write_page(argv[1], orva::orva_program(orva_args)) &&
                  write_page(argv[1], orva::asm_tool::zbasm_program(zbasm_args)) &&
                  write_page(argv[1], orva::asm_tool::zbdis_program(zbdis_args)) &&
                  write_page(argv[1], orva::zbfont::zbfont_program(zbfont_args));
  return ok ? 0 : 1;
}
