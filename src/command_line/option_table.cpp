/*
 * Parses command lines and writes the help text and the manual page from one ProgramDescription,
 * so an option in its table shows up in all three. parse_arguments walks the arguments once, and
 * an option's store function writes straight into the caller's variable, so values stored before
 * an error stay stored. require_one_operand works on the parsed result and so belongs before
 * report_outcome, whose -1 tells the caller to go on running. The help breaks its lines itself,
 * whereas the manual page leaves that to troff and only escapes the text.
 */
#include "command_line/option_table.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

namespace orva {

namespace {

constexpr size_t LINE_WIDTH = 79;
constexpr size_t TERM_INDENT = 2;
constexpr size_t TEXT_COLUMN = 23;  // where the text of a term starts in --help

// `text` broken into lines of at most `width` columns (a longer word gets a
// line of its own), each line after `indent` spaces and ended by "\n".
std::string wrap(const std::string& text, size_t indent, size_t width, size_t first_line_used = 0) {
  std::string out;
  // A caller that has already filled part of the line passes the columns used, and the first line
  // then gets no indent.
  size_t used = first_line_used;
  bool line_empty = true;
  if (first_line_used == 0) {
    out.append(indent, ' ');
    used = indent;
  }
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) break;
    const size_t end = text.find(' ', i);
    const std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? text.size() : end;
    // The 1 is the space before the word: with 70 of 79 columns used, a word of 8 still fits and
    // one of 9 moves to the next line. An empty line is exempt, otherwise an overlong word would
    // leave a blank line before it.
    if (!line_empty && used + 1 + word.size() > width) {
      out += '\n';
      out.append(indent, ' ');
      used = indent;
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++used;
    }
    out += word;
    used += word.size();
    line_empty = false;
  }
  out += '\n';
  return out;
}

// "  TERM" followed by the text wrapped at TEXT_COLUMN; a term too wide for
// the column gets its text on the next line.
std::string term_and_text(const std::string& term, const std::string& text) {
  std::string out(TERM_INDENT, ' ');
  out += term;
  if (text.empty()) return out + "\n";
  // At least one space must separate term and text: a term of 20 characters ends at column 22 and
  // still shares the line, one of 21 does not.
  if (out.size() + 1 > TEXT_COLUMN) return out + "\n" + wrap(text, TEXT_COLUMN, LINE_WIDTH);
  out.append(TEXT_COLUMN - out.size(), ' ');
  return out + wrap(text, TEXT_COLUMN, LINE_WIDTH, TEXT_COLUMN);
}

std::string option_term(const OptionSpec& o) {
  std::string term;
  if (o.short_name) {
    term += '-';
    term += o.short_name;
    term += ", ";
  }
  term += "--";
  term += o.name;
  if (o.value) {
    term += ' ';
    term += o.value;
  }
  return term;
}

// Text for troff: backslashes and hyphens escaped, and a line that would
// start with a control character protected.
std::string troff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      // A bare hyphen may be set as a typographic one, and option names copied from the page would
      // then not work.
      out += "\\-";
    } else {
      out += c;
    }
  }
  // A second pass, because the guard's own backslash must not be escaped. "\&" prints nothing but
  // keeps a leading "." or "'" from being read as a request.
  std::string safe;
  bool line_start = true;
  for (char c : out) {
    if (line_start && (c == '.' || c == '\'')) safe += "\\&";
    safe += c;
    line_start = c == '\n';
  }
  return safe;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The option `name` names: its whole long name, else the one long name it
// begins (an abbreviation). `error` says why there is none.
const OptionSpec* find_long(const ProgramDescription& program, const std::string& name, std::string& error) {
  std::vector<const OptionSpec*> begun;
  for (const OptionSpec& o : program.options) {
    // A whole name wins at once; otherwise an option whose name also begins a longer one would be
    // reported as ambiguous.
    if (name == o.name) return &o;
    if (!name.empty() && std::string_view(o.name).starts_with(name)) begun.push_back(&o);
  }
  if (begun.size() == 1) return begun[0];
  if (begun.empty()) {
    error = "unknown option --" + name;
  } else {
    error = "option --" + name + " is ambiguous (";
    for (size_t i = 0; i < begun.size(); ++i) error += std::string(i ? ", --" : "--") + begun[i]->name;
    error += ")";
  }
  return nullptr;
}

const OptionSpec* find_short(const ProgramDescription& program, char name) {
  for (const OptionSpec& o : program.options) {
    if (o.short_name && o.short_name == name) return &o;
  }
  return nullptr;
}

}  // namespace

ParsedArguments parse_arguments(const ProgramDescription& program, const std::vector<std::string>& args) {
  ParsedArguments out;
  auto fail = [&out](std::string error) {
    out.outcome = ParseOutcome::Error;
    out.error = std::move(error);
    return out;
  };
  // Takes the option's value (the text after it, else the next argument) and
  // stores it; false after a failure. An option that ends the parse sets the
  // outcome.
  size_t i = 0;
  // Shares `i` with the loop below: taking the next argument moves `i` on, so the loop does not
  // read the value again as an option or operand.
  auto apply = [&](const OptionSpec& option, const std::string& shown, bool has_value, std::string value) {
    if (option.value) {
      if (!has_value) {
        if (i + 1 >= args.size()) return fail(shown + " needs a value (" + option.value + ")"), false;
        value = args[++i];
      }
    } else if (has_value) {
      return fail(shown + " takes no value"), false;
    }
    // Tested before the store and ends the parse at once, so mistakes further right are not
    // reported.
    if (option.ends != ParseOutcome::Run) {
      out.outcome = option.ends;
      return false;
    }
    if (option.store) {
      // The store function does the checking: an empty string means accepted, anything else is the
      // error to show.
      std::string problem = option.store(value);
      if (!problem.empty()) return fail(std::move(problem)), false;
    }
    return true;
  };
  bool options_ended = false;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument and a lone "-" count as operands, and operands may stand between options.
    if (options_ended || a.size() < 2 || a[0] != '-') {
      out.operands.push_back(a);
      continue;
    }
    if (a == "--") {
      options_ended = true;
      continue;
    }
    if (a[1] == '-') {
      const size_t eq = a.find('=');
      std::string error;
      // In "--rate=8" the "=" is at 6, so the name is the 4 characters from 2 on. Without "=" the
      // count is npos, which takes the rest.
      const OptionSpec* option = find_long(program, a.substr(2, eq == std::string::npos ? eq : eq - 2), error);
      if (!option) return fail(error);
      const bool has_value = eq != std::string::npos;
      // Messages show the full name even when it was abbreviated. "--name=" passes an empty value,
      // which counts as given, so the next argument is left alone.
      if (!apply(*option, std::string("--") + option->name, has_value, has_value ? a.substr(eq + 1) : "")) return out;
      continue;
    }
    // Short options, several in one argument ("-hV"); one that takes a value
    // takes the rest of the argument, else the next one.
    for (size_t at = 1; at < a.size(); ++at) {
      const std::string shown = std::string("-") + a[at];
      const OptionSpec* option = find_short(program, a[at]);
      if (!option) return fail("unknown option " + shown);
      // False for an option without a value, since the characters after it are further options and
      // not a value to refuse.
      const bool has_value = option->value && at + 1 < a.size();
      if (!apply(*option, shown, has_value, has_value ? a.substr(at + 1) : "")) return out;
      if (option->value) break;
    }
  }
  return out;
}

void require_one_operand(ParsedArguments& parsed, const std::string& name) {
  // Help, version or an earlier error stands: "--help" without an operand must still show the
  // help.
  if (parsed.outcome != ParseOutcome::Run) return;
  if (parsed.operands.empty()) {
    parsed.outcome = ParseOutcome::Error;
    parsed.error = "no " + name + " given";
  } else if (parsed.operands[0].empty()) {
    parsed.outcome = ParseOutcome::Error;
    parsed.error = "the " + name + " given is empty";
  } else if (parsed.operands.size() > 1) {
    parsed.outcome = ParseOutcome::Error;
    parsed.error = "only one " + name + " may be given (unexpected " + parsed.operands[1] + ")";
  }
}

std::string help_text(const ProgramDescription& program) {
  std::string out;
  for (size_t i = 0; i < program.synopsis.size(); ++i) {
    out += i == 0 ? "usage: " : "       ";
    out += program.name + " " + program.synopsis[i] + "\n";
  }
  for (const std::string& paragraph : program.description) out += "\n" + wrap(paragraph, 0, LINE_WIDTH);
  out += "\noptions:\n";
  for (const OptionSpec& o : program.options) out += term_and_text(option_term(o), o.help);
  for (const HelpSection& s : program.sections) {
    out += "\n" + s.title + ":\n";
    for (const HelpEntry& e : s.entries) out += term_and_text(e.term, e.text);
    for (const std::string& p : s.paragraphs) out += wrap(p, TERM_INDENT, LINE_WIDTH);
  }
  return out;
}

std::string version_line(const ProgramDescription& program) { return program.name + " " + program.version + "\n"; }

std::string usage_error_text(const ProgramDescription& program, const std::string& error) {
  return program.name + ": " + error + "\nTry '" + program.name + " --help'.\n";
}

namespace {

// Writes `text` to standard output; a write that fails (a full disk, a closed
// pipe) is reported on standard error with its reason and gives status 1.
int write_answer(const ProgramDescription& program, const std::string& text, const char* what) {
  errno = 0;
  // fputs may only fill the buffer, so it is the flush that brings out a full disk or a closed
  // pipe.
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  if (written) return 0;
  // EIO fills in when the stream failed without setting errno, so the message still names an
  // error.
  const int error = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "%s: cannot write the %s: %s\n", program.name.c_str(), what, std::strerror(error));
  return 1;
}

}  // namespace

// Gives the exit status: 0 for an answer written, 1 when writing it failed, 2 for a usage error;
// -1 means there is nothing to report.
int report_outcome(const ProgramDescription& program, ParseOutcome outcome, const std::string& error) {
  switch (outcome) {
    case ParseOutcome::Help: return write_answer(program, help_text(program), "help");
    case ParseOutcome::Version: return write_answer(program, version_line(program), "version");
    case ParseOutcome::Error: std::fputs(usage_error_text(program, error).c_str(), stderr); return 2;
    case ParseOutcome::Run: break;
  }
  return -1;
}

std::string manual_page(const ProgramDescription& program) {
  std::string out;
  out += ".TH " + upper(program.name) + " 1 \"" + ORVA_RELEASE_DATE + "\" \"" + program.name + " " + program.version +
         "\" \"User Commands\"\n";
  out += ".SH NAME\n" + troff(program.name) + " \\- " + troff(program.summary) + "\n";
  out += ".SH SYNOPSIS\n";
  for (size_t i = 0; i < program.synopsis.size(); ++i) {
    if (i > 0) out += ".br\n";
    out += ".B " + troff(program.name) + "\n" + troff(program.synopsis[i]) + "\n";
  }
  out += ".SH DESCRIPTION\n";
  for (size_t i = 0; i < program.description.size(); ++i) {
    if (i > 0) out += ".PP\n";
    out += troff(program.description[i]) + "\n";
  }
  out += ".SH OPTIONS\n";
  for (const OptionSpec& o : program.options) {
    out += ".TP\n";
    std::string names;
    // The font escapes are added around text that is already escaped; running troff() over the
    // finished string would print them as text.
    if (o.short_name) names += std::string("\\fB\\-") + o.short_name + "\\fR, ";
    names += "\\fB" + troff(std::string("--") + o.name) + "\\fR";
    if (o.value) names += std::string(" \\fI") + troff(o.value) + "\\fR";
    out += names + "\n" + troff(o.help) + "\n";
  }
  for (const HelpSection& s : program.sections) {
    out += ".SH " + troff(upper(s.title)) + "\n";
    for (const HelpEntry& e : s.entries) out += ".TP\n.B " + troff(e.term) + "\n" + troff(e.text) + "\n";
    for (size_t i = 0; i < s.paragraphs.size(); ++i) {
      // After entries the break is needed even before the first paragraph, which would otherwise
      // run on in the text of the last term.
      if (i > 0 || !s.entries.empty()) out += ".PP\n";
      out += troff(s.paragraphs[i]) + "\n";
    }
  }
  if (!program.see_also.empty()) {
    out += ".SH \"SEE ALSO\"\n";
    for (size_t i = 0; i < program.see_also.size(); ++i) {
      const std::string& ref = program.see_also[i];
      const size_t paren = ref.find('(');
      // .BR alternates bold and roman and joins its arguments without a space: "man(1)" is written
      // as "man (1)" and printed as one word with only the name in bold.
      out += ".BR " + troff(ref.substr(0, paren)) + " " + ref.substr(paren) +
             (i + 1 < program.see_also.size() ? "," : "") + "\n";
    }
  }
  return out;
}

OptionStore store_text(std::string& field) {
  // The empty result tells parse_arguments that the value was accepted. The closure holds a
  // reference, so the field must outlive the option.
  return [&field](const std::string& v) { return field = v, std::string(); };
}

OptionStore store_nonempty(std::string& field, std::string refusal) {
  // The refusal text is owned by the closure, the field only referred to; after an empty value the
  // field keeps what it had.
  return [&field, refusal = std::move(refusal)](const std::string& v) {
    if (v.empty()) return refusal;
    field = v;
    return std::string();
  };
}

OptionStore store_flag(bool& field) {
  return [&field](const std::string&) { return field = true, std::string(); };
}

namespace {

OptionSpec ending_option(const char* name, char short_name, const char* help, ParseOutcome outcome) {
  OptionSpec o;
  o.name = name;
  o.short_name = short_name;
  o.help = help;
  o.ends = outcome;
  return o;
}

}  // namespace

OptionSpec help_option() { return ending_option("help", 'h', "show this text and exit", ParseOutcome::Help); }

OptionSpec version_option() {
  return ending_option("version", 'V', "show the version and exit", ParseOutcome::Version);
}

}  // namespace orva
