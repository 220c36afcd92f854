/*
 * Describes the program's arguments as data for the shared option parser, along with the text of
 * its help. Parsing an option runs its callback, which stores the value in the caller's
 * ZbfontArguments and marks it as given; build and specimen later read those marks to refuse an
 * option meant for the other command.
 */
#include "zbfont/zbfont_command_line.h"

namespace orva::zbfont {

// The callbacks capture out by reference, so it must outlive the returned description.
ProgramDescription zbfont_program(ZbfontArguments& out) {
  ProgramDescription p;
  p.name = "zbfont";
  p.version = ORVA_VERSION;
  p.summary = "make a game's fonts file, or draw a specimen of one";
  p.synopsis = {"build OUTPUT FACE:HEIGHT[:flags=N][:metric=N]... [--encoding NAME]",
                "specimen FONTS OUTPUT.png [--text TEXT]"};
  p.description = {
      "zbfont build makes the fonts file OUTPUT from TrueType or OpenType faces. Each FACE:HEIGHT makes one "
      "font, in the order given: FACE is a font file, HEIGHT the line height in pixels. flags are stored as "
      "the font's flags (bit 0 and bits 1-2 take part in best-fit selection, bit 2 also measures the last "
      "character by its ink); metric is the second metric (default: the ascent).",
      "zbfont specimen draws every font of the fonts file FONTS into the PNG picture OUTPUT.png.",
  };
  p.options = {
      help_option(),
      version_option(),
      {"encoding", 0, "NAME",
       "build: take character codes 160-255 in the encoding NAME, an iconv name (default MACINTOSH)",
       [&out](const std::string& v) {
         // A callback returns an error message, and an empty string means the value was accepted.
         if (v.empty()) return std::string("--encoding needs an encoding name");
         out.encoding = v;
         out.encoding_given = true;
         return std::string();
       }},
      {"text", 0, "TEXT", "specimen: the sample text drawn in each font",
       [&out](const std::string& v) {
         // An empty text is accepted, and the specimen then keeps a blank line for it.
         out.text = v;
         out.text_given = true;
         return std::string();
       }},
  };
  // These meanings have to stay in step with the values that build, specimen and main return.
  p.sections = {{"exit status",
                 {{"0", "the file was written"},
                  {"1", "a face or fonts file cannot be read, or OUTPUT cannot be written"},
                  {"2", "a usage error"}},
                 {}}};
  p.see_also = {"orva(1)", "zbasm(1)"};
  return p;
}

}  // namespace orva::zbfont
