/*
 * Evaluates expressions and defines symbols for one pass. Both sides share the symbols map: define
 * fills it, and the lookup in try_evaluate reads it before falling back to other sources.
 */
#include "asm/assembly_pass.h"

#include "asm/predefined_symbols.h"
#include "asm/register_names.h"

namespace orva::asm_tool {

bool AssemblyPass::try_evaluate(const Expression& e, int64_t& value, std::string& error) const {
  EvalContext ctx;
  // '$' stays at the start of the statement while operands are emitted: '.dword $, $' at 0x100
  // writes 0x100 twice.
  ctx.here = statement_address_;
  ctx.lookup = [this](const std::string& name, int64_t& v) {
    if (auto it = symbols.find(name); it != symbols.end()) return v = it->second, true;
    const auto& predefined = predefined_symbols();
    if (auto it = predefined.find(name); it != predefined.end()) return v = it->second, true;
    if (auto it = previous_.find(name); it != previous_.end()) return v = it->second, true;
    // Predefined constants come last, so a definition in the source replaces one, even from
    // further down once a previous pass has seen it.
    const auto& constants = predefined_constants();
    if (auto it = constants.find(name); it != constants.end()) return v = it->second, true;
    return false;
  };
  return orva::asm_tool::evaluate(e, ctx, value, error);
}

bool AssemblyPass::evaluate(const Expression& e, int64_t& value) {
  std::string message;
  if (try_evaluate(e, value, message)) return true;
  error(message);
  return false;
}

bool AssemblyPass::evaluate(const Token* begin, const Token* end, int64_t& value) {
  Expression e;
  std::string message;
  if (!Expression::parse(begin, end, e, message)) {
    error(message);
    return false;
  }
  return evaluate(e, value);
}

void AssemblyPass::define(const std::string& name, int64_t value) {
  if (name[0] == '.' || parse_register(name)) {
    error("'" + name + "' cannot be used as a label (reserved name)");
    return;
  }
  if (predefined_symbols().count(name)) {
    error("duplicate label '" + name + "' (a predefined name)");
    return;
  }
  // A failed emplace leaves the first value in place, and defined_on_ still holds that first line
  // for the message.
  if (!symbols.emplace(name, value).second) {
    error("duplicate label '" + name + "' (first defined on line " + std::to_string(defined_on_[name]) + ")");
    return;
  }
  defined_on_[name] = line_;
}

}  // namespace orva::asm_tool
