// zbasm SOURCE -o IMAGE: assembles a program image and writes its source map
// beside it (IMAGE.map, or --map FILE) and, with --listing FILE, a listing. On
// any error it prints the diagnostics, writes no output file and exits with
// status 1; a usage error exits with status 2.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/listing.h"
#include "asm/zbasm_command_line.h"
#include "platform/process/file_size_signal.h"

namespace {

// Writes to a temporary name first so that a failed write leaves no partial
// file under the name; says so on standard error.
bool write_whole_file(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::cerr << "zbasm: cannot write '" << path << "'\n";
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::cerr << "zbasm: cannot write '" << path << "'\n";
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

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
  const std::string image_text(result.image.begin(), result.image.end());
  if (!write_whole_file(output_path, image_text)) return 1;
  if (!write_whole_file(args.map_path.empty() ? output_path + ".map" : args.map_path, result.map.text())) return 1;
  if (!args.listing_path.empty() &&
      !write_whole_file(args.listing_path, asm_tool::listing_text(text.str(), source_path, result.map, result.image)))
    return 1;
  return 0;
}
