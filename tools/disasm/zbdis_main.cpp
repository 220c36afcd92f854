// zbdis IMAGE [-o FILE] [--map MAP]: writes assembler source for a program image (to
// standard output without -o). zbasm assembles that source back to the same
// image bytes.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "asm/disassembler.h"
#include "disasm/zbdis_command_line.h"
#include "platform/process/file_size_signal.h"

int main(int argc, char** argv) {
  using namespace orva;
  // Comes before any output, so that hitting a file size limit shows up as a failed write, which
  // the flush checks below turn into status 1.
  ignore_file_size_signal();
  asm_tool::ZbdisArguments args;
  const ProgramDescription program = asm_tool::zbdis_program(args);
  ParsedArguments parsed = parse_arguments(program, std::vector<std::string>(argv + 1, argv + argc));
  require_one_operand(parsed, "IMAGE");
  // A negative status means carry on; anything else is the exit status. The operand is read only
  // after this check.
  if (const int status = report_outcome(program, parsed.outcome, parsed.error); status >= 0) return status;
  const std::string image_path = parsed.operands[0];
  const std::string& output_path = args.output_path;

  std::ifstream in(image_path, std::ios::binary);
  if (!in) {
    std::cerr << "zbdis: cannot read '" << image_path << "'\n";
    return 1;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The source map names the labels; one asked for by name must be there.
  std::string map_error;
  // The suffix is appended, not swapped: main.zb looks for main.zb.map.
  const std::string map_path = args.map_path.empty() ? image_path + ".map" : args.map_path;
  const std::optional<asm_tool::SourceMap> map = asm_tool::read_source_map_file(map_path, map_error);
  // A missing default map with no error text passes silently, a default map with an error is
  // reported and the work goes on without labels, and a map named with --map ends the run.
  if (!map && (!map_error.empty() || !args.map_path.empty())) {
    std::cerr << "zbdis: " << (map_error.empty() ? "cannot read '" + map_path + "'" : map_error) << "\n";
    if (!args.map_path.empty()) return 1;
  }
  const orva::asm_tool::DisassemblyResult result = orva::asm_tool::disassemble(bytes, map ? &*map : nullptr);
  if (!result.ok) {
    std::cerr << "zbdis: " << image_path << ": " << result.error << "\n";
    return 1;
  }
  for (const std::string& w : result.warnings) std::cerr << "zbdis: " << image_path << ": warning: " << w << "\n";

  if (output_path.empty()) {
    std::cout << result.source;
    return std::cout.flush() ? 0 : 1;
  }
  // Opened only once disassembly has succeeded, so a bad image does not truncate an existing file.
  std::ofstream out(output_path, std::ios::binary | std::ios::trunc);
  out << result.source;
  // Also catches a failed open, since the stream then stays in its failed state.
  if (!out.flush()) {
    std::cerr << "zbdis: cannot write '" << output_path << "'\n";
    return 1;
  }
  return 0;
}
