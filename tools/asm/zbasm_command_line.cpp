/*
 * Builds the description of zbasm that main uses both to parse the arguments and to report the
 * outcome. The options are tied to the fields of the caller's ZbasmArguments, so that object has
 * to stay alive until parsing is done.
 */
#include "asm/zbasm_command_line.h"

namespace orva::asm_tool {

ProgramDescription zbasm_program(ZbasmArguments& out) {
  ProgramDescription p;
  p.name = "zbasm";
  p.version = ORVA_VERSION;
  p.summary = "assemble a program image for orva";
  p.synopsis = {"[options] SOURCE -o IMAGE"};
  p.description = {
      "Assembles the source file SOURCE into the program image IMAGE, the main.zb of a game. The syntax is "
      "described in docs/assembly.md of the orva sources.",
      "On any error zbasm prints each diagnostic as SOURCE:LINE: error: TEXT, writes no image (an IMAGE "
      "that already exists is left as it was) and exits with status 1. Warnings (SOURCE: warning: TEXT) "
      "leave the image written.",
      "Beside the image zbasm writes its source map, IMAGE.map: the address of every label and the bytes of "
      "every source line. orva --debug and zbdis --map read it to name addresses by label and line.",
  };
  // main takes an empty path as an option that was not given, so each file option asks for a name
  // that is not empty. The table only describes -o as required; main itself checks for it after
  // parsing.
  p.options = {
      help_option(),
      version_option(),
      {"output", 'o', "IMAGE", "write the image to IMAGE (required)",
       store_nonempty(out.output_path, "-o needs a file name")},
      {"listing", 'l', "FILE", "also write a listing to FILE: each source line with its address and bytes",
       store_nonempty(out.listing_path, "--listing needs a file name")},
      {"map", 0, "FILE", "write the source map to FILE instead of IMAGE.map",
       store_nonempty(out.map_path, "--map needs a file name")},
  };
  // These have to agree with what main returns, since scripts may depend on them.
  p.sections = {{"exit status",
                 {{"0", "the image was written"},
                  {"1", "the source has errors, or a file cannot be read or written"},
                  {"2", "a usage error"}},
                 {}}};
  p.see_also = {"orva(1)", "zbdis(1)", "zbfont(1)"};
  return p;
}

}  // namespace orva::asm_tool
