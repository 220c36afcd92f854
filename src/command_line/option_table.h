// A program's command line described once: the same table parses the
// arguments, writes the --help text and writes the manual page, so the three
// cannot drift apart. orva and the tools (zbasm, zbdis, zbfont) each build
// one.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orva {

enum class ParseOutcome { Run, Help, Version, Error };

struct OptionSpec {
  const char* name = "";        // the long name without its dashes: "scale"
  char short_name = 0;          // 'h' for -h; 0: none
  const char* value = nullptr;  // the value's placeholder ("N"); nullptr: the option takes none
  const char* help = "";        // what it does; wrapped when shown
  // Stores the value (empty for an option without one) and returns "", or
  // returns why the value is refused.
  std::function<std::string(const std::string& value)> store;  // an OptionStore
  // Help and Version end parsing at once with that outcome.
  ParseOutcome ends = ParseOutcome::Run;
};

// Stores for the common kinds of option: the text as given; a text that may
// not be empty (`refusal` otherwise); true, for an option without a value.
using OptionStore = std::function<std::string(const std::string& value)>;
OptionStore store_text(std::string& field);
OptionStore store_nonempty(std::string& field, std::string refusal);
OptionStore store_flag(bool& field);

// A section after the options: a list of terms with their texts (keys,
// environment variables), or paragraphs.
struct HelpEntry {
  std::string term;
  std::string text;
};
struct HelpSection {
  std::string title;  // in --help: "environment"; in the manual page upper-cased
  std::vector<HelpEntry> entries;
  std::vector<std::string> paragraphs;
};

struct ProgramDescription {
  std::string name;                      // "orva"
  std::string version;                   // "0.1.0"
  std::string summary;                   // one line for the manual page's NAME
  std::vector<std::string> synopsis;     // one per form, after the name: "[options] GAME"
  std::vector<std::string> description;  // paragraphs
  std::vector<OptionSpec> options;
  std::vector<HelpSection> sections;  // after the options
  std::vector<std::string> see_also;  // "zbasm(1)"
};

struct ParsedArguments {
  ParseOutcome outcome = ParseOutcome::Run;
  std::string error;                  // for ParseOutcome::Error: one line, no program name
  std::vector<std::string> operands;  // the arguments that are not options, in order
};

// Reads `args` against the program's options. Accepted forms: --name VALUE,
// --name=VALUE, -x VALUE, -xVALUE, several short options in one argument
// (-hV; one that takes a value takes the rest), a long name shortened to any
// beginning that only it has (--vers), and "--", after which every argument
// is an operand. A lone "-" is an operand.
ParsedArguments parse_arguments(const ProgramDescription& program, const std::vector<std::string>& args);

// For a program that takes exactly one operand, named `name` in messages: a
// parse that ran with none, an empty one or more than one becomes a usage
// error.
void require_one_operand(ParsedArguments& parsed, const std::string& name);

// The --help text: usage lines, description, options, sections.
std::string help_text(const ProgramDescription& program);
// "NAME VERSION\n".
std::string version_line(const ProgramDescription& program);
// The two lines a usage error prints on standard error:
// "NAME: ERROR" and "Try 'NAME --help'.".
std::string usage_error_text(const ProgramDescription& program, const std::string& error);
// What a program does with an outcome other than Run: the help or the
// version on standard output (returns 0; 1, with a line on standard error,
// when the write fails), or the usage error on standard error (returns 2).
// Returns -1 for Run.
int report_outcome(const ProgramDescription& program, ParseOutcome outcome, const std::string& error);

// The manual page in section 1, as troff with the man macros.
std::string manual_page(const ProgramDescription& program);

// The standard -h/--help and -V/--version options.
OptionSpec help_option();
OptionSpec version_option();

}  // namespace orva
