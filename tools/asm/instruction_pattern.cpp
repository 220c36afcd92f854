/*
 * Splits an operand template into literal tokens and numbered slots. The text between markers goes
 * through the tokenizer for source lines, so a template and an operand list can be compared token
 * by token.
 */
#include "asm/instruction_pattern.h"

#include "asm/lexer.h"

namespace orva::asm_tool {

bool parse_template(const std::string& syntax, std::vector<TemplateItem>& items, std::vector<SlotSyntax>& slots,
                    std::string& error) {
  items.clear();
  slots.clear();
  size_t start = 0;
  // Tokenizes the text since the last marker. An empty stretch adds no items, so adjacent markers
  // are fine.
  auto flush_literals = [&](size_t end) {
    Tokens tokens;
    if (!tokenize_line(std::string_view(syntax).substr(start, end - start), tokens, error)) return false;
    for (Token& t : tokens) {
      TemplateItem item;
      item.literal = std::move(t);
      items.push_back(std::move(item));
    }
    return true;
  };
  for (size_t i = 0; i < syntax.size(); ++i) {
    if (syntax[i] != '%') continue;
    if (!flush_literals(i)) return false;
    if (i + 1 >= syntax.size()) {
      error = "template ends in '%'";
      return false;
    }
    SlotSyntax s;
    switch (syntax[i + 1]) {
      case 'r': s = SlotSyntax::REGISTER; break;
      case 'i': s = SlotSyntax::IMMEDIATE; break;
      case 'a': s = SlotSyntax::ADDRESS; break;
      case 't': s = SlotSyntax::TARGET; break;
      default: error = std::string("unknown template marker %") + syntax[i + 1]; return false;
    }
    TemplateItem item;
    item.is_slot = true;
    // Slots are numbered as written: "%r, [%r + %i]" gives slots 0, 1 and 2 among seven items.
    item.slot = static_cast<uint8_t>(slots.size());
    items.push_back(std::move(item));
    slots.push_back(s);
    start = i + 2;
    ++i;
  }
  return flush_literals(syntax.size());
}

}  // namespace orva::asm_tool
