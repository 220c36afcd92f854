/*
 * Assembles test source, keeps its image and symbols and loads it into a machine; a step that
 * fails records a test failure without stopping the test and returns what has been filled in so
 * far.
 */
#include "assembled_program.h"

#include <gtest/gtest.h>

#include "asm/assembler.h"
#include "vm/image_loader.h"

namespace orva::test {

uint32_t AssembledProgram::at(const std::string& label) const {
  auto it = symbols.find(label);
  if (it == symbols.end()) {
    ADD_FAILURE() << "the program has no label '" << label << "'";
    return 0;
  }
  return it->second;
}

AssembledProgram load_program(Machine& m, std::string_view source) {
  AssembledProgram program;
  const asm_tool::AssemblyResult result = asm_tool::assemble(source, "test.zbs");
  if (!result.ok) {
    ADD_FAILURE() << "the test program does not assemble:\n" << result.diagnostics_text();
    return program;
  }
  program.image = result.image;
  program.symbols = result.symbols;
  const LoadStatus status = load_image_bytes(m, program.image);
  if (status != LoadStatus::Ok) {
    ADD_FAILURE() << "the test program does not load (status " << static_cast<int>(status) << ")";
    return program;
  }
  // Done last because m.image describes this program only after a successful load.
  m.regs.set_d(reg::FP, m.image.saved_fp);
  m.regs.set_d(reg::SP, m.image.saved_sp);
  return program;
}

}  // namespace orva::test
