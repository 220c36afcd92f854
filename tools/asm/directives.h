// Assembler directives: data (.byte .word .dword .qword .float .double .ascii
// .asciz .align .space .org) and the image header and fixed places
// (.version .zero_area .stack_area .entry .default_entry .float_stack
// .double_stack).
#pragma once

#include "asm/assembly_pass.h"
#include "asm/source_statement.h"

namespace orva::asm_tool {

// Carries out one directive statement; reports unknown directives and bad
// operands through the pass.
void run_directive(AssemblyPass& pass, const Statement& s);

}  // namespace orva::asm_tool
