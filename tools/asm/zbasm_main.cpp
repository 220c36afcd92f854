// zbasm SOURCE -o IMAGE: assembles a program image. On any error it prints
// the diagnostics, writes no output file and exits with status 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "asm/assembler.h"

namespace {

int usage() {
  std::cerr << "usage: zbasm SOURCE -o IMAGE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source_path, output_path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      output_path = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      return usage();
    } else if (source_path.empty() && (arg.empty() || arg[0] != '-')) {
      source_path = arg;
    } else {
      return usage();
    }
  }
  if (source_path.empty() || output_path.empty()) return usage();

  std::ifstream in(source_path, std::ios::binary);
  if (!in) {
    std::cerr << "zbasm: cannot read '" << source_path << "'\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();

  const orva::asm_tool::AssemblyResult result = orva::asm_tool::assemble(text.str(), source_path);
  if (!result.ok) {
    std::cerr << result.diagnostics_text();
    return 1;
  }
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
