/*
 * Builds the description of zbdis that main parses the command line against and reports from: the
 * texts, the options and the exit statuses. Parsing writes the values of -o and --map straight
 * into the caller's ZbdisArguments. IMAGE is an operand, not an option, so image_path stays empty
 * here and main takes the name from the parsed operands.
 */
#include "disasm/zbdis_command_line.h"

namespace orva::asm_tool {

// The option entries are tied to the fields of `out`, so `out` has to outlive the returned
// description and be read only after parsing.
ProgramDescription zbdis_program(ZbdisArguments& out) {
  ProgramDescription p;
  p.name = "zbdis";
  p.version = ORVA_VERSION;
  p.summary = "write assembler source for an orva program image";
  p.synopsis = {"[options] IMAGE"};
  p.description = {
      "Writes assembler source for the program image IMAGE (a game's main.zb) to standard output, or to "
      "the file given with -o. zbasm assembles that source back to the same image bytes.",
      "Code is found by following the control flow from the image's entry vector; every other byte is "
      "written as data. Bytes the source cannot hold (after the end of the image) are reported on standard "
      "error as warnings.",
  };
  p.options = {
      help_option(),
      version_option(),
      {"output", 'o', "FILE", "write the source to FILE instead of standard output",
       store_nonempty(out.output_path, "-o needs a file name")},
      {"map", 0, "FILE",
       "name addresses by the labels of the source map FILE (without it: IMAGE.map, when it is there)",
       store_nonempty(out.map_path, "--map needs a file name")},
  };
  p.sections = {{"exit status",
                 {{"0", "the source was written"},
                  {"1", "IMAGE is not a program image, or a file cannot be read or written"},
                  {"2", "a usage error"}},
                 {}}};
  p.see_also = {"orva(1)", "zbasm(1)"};
  return p;
}

}  // namespace orva::asm_tool
