// zbasm SOURCE -o IMAGE: assembles a program image. On any error it prints
// the diagnostics, writes no output file and exits with status 1; a usage
// error exits with status 2.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/zbasm_command_line.h"
#include "platform/process/file_size_signal.h"

int main(int argc, char** argv) {
  using namespace orva;
  ignore_file_size_signal();
  asm_tool::ZbasmArguments args;
  const ProgramDescription program = asm_tool::zbasm_program(args);
  ParsedArguments parsed = parse_arguments(program, std::vector<std::string>(argv + 1, argv + argc));
  require_one_operand(parsed, "SOURCE");
  if (parsed.outcome == ParseOutcome::Run && args.output_path.empty()) {
    parsed.outcome = ParseOutcome::Error;
    parsed.error = "no IMAGE given (-o IMAGE)";
  }
  if (const int status = report_outcome(program, parsed.outcome, parsed.error); status >= 0) return status;
  const std::string source_path = parsed.operands[0];
  const std::string& output_path = args.output_path;

  std::ifstream in(source_path, std::ios::binary);
  if (!in) {
    std::cerr << "zbasm: cannot read '" << source_path << "'\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();

  const orva::asm_tool::AssemblyResult result = orva::asm_tool::assemble(text.str(), source_path);
  std::cerr << result.diagnostics_text();
  if (!result.ok) return 1;
  // Write to a temporary name first so that a failed write leaves no partial
  // image under the output name.
  const std::string temporary = output_path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(result.image.data()), static_cast<std::streamsize>(result.image.size()));
    if (!out.flush()) {
      std::cerr << "zbasm: cannot write '" << output_path << "'\n";
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), output_path.c_str()) != 0) {
    std::cerr << "zbasm: cannot write '" << output_path << "'\n";
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
