// zbdis IMAGE [-o FILE]: writes assembler source for a program image (to
// standard output without -o). zbasm assembles that source back to the same
// image bytes.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "asm/disassembler.h"

namespace {

int usage() {
  std::cerr << "usage: zbdis IMAGE [-o FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string image_path, output_path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      output_path = argv[++i];
    } else if (image_path.empty() && (arg.empty() || arg[0] != '-')) {
      image_path = arg;
    } else {
      return usage();
    }
  }
  if (image_path.empty()) return usage();

  std::ifstream in(image_path, std::ios::binary);
  if (!in) {
    std::cerr << "zbdis: cannot read '" << image_path << "'\n";
    return 1;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const orva::asm_tool::DisassemblyResult result = orva::asm_tool::disassemble(bytes);
  if (!result.ok) {
    std::cerr << "zbdis: " << image_path << ": " << result.error << "\n";
    return 1;
  }
  for (const std::string& w : result.warnings) std::cerr << "zbdis: " << image_path << ": warning: " << w << "\n";

  if (output_path.empty()) {
    std::cout << result.source;
    return std::cout.flush() ? 0 : 1;
  }
  std::ofstream out(output_path, std::ios::binary | std::ios::trunc);
  out << result.source;
  if (!out.flush()) {
    std::cerr << "zbdis: cannot write '" << output_path << "'\n";
    return 1;
  }
  return 0;
}
