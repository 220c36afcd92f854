// Assembles one instruction statement: picks the pattern of the mnemonic whose
// template the operands match (and whose fields hold their values), encodes
// it and emits its bytes.
#pragma once

#include "asm/assembly_pass.h"
#include "asm/source_statement.h"

namespace orva::asm_tool {

void assemble_instruction(AssemblyPass& pass, const Statement& s);

}  // namespace orva::asm_tool
