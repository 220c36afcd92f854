/*
 * Carries out directives by splitting the operands, checking their count and ranges, and then
 * writing to the pass's image. Data directives emit bytes at the current location, while header
 * directives store into fields of the image builder. Errors go to the pass and do not stop the
 * assembly, so later statements still run and labels keep being defined. Directive names are
 * compared in lower case, which run_pass provides.
 */
#include "asm/directives.h"

#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "asm/predefined_symbols.h"

namespace orva::asm_tool {
namespace {

using Span = std::pair<const Token*, const Token*>;

// Accepts both the signed and the unsigned reading of a width: one byte takes -128 to 255, so -1
// and 255 both give 0xFF, and 256 is refused. Eight bytes take any value.
bool fits(int64_t v, int bytes) {
  switch (bytes) {
    case 1: return v >= -0x80 && v <= 0xFF;
    case 2: return v >= -0x8000 && v <= 0xFFFF;
    case 4: return v >= -0x80000000LL && v <= 0xFFFFFFFFLL;
    default: return true;
  }
}

// Writes the low byte first: 0x1234 in two bytes becomes 34 12. The buffer limits bytes to 8.
void emit_le(AssemblyPass& pass, uint64_t value, int bytes) {
  uint8_t buf[8];
  for (int i = 0; i < bytes; ++i) buf[i] = static_cast<uint8_t>(value >> (8 * i));
  if (std::string e = pass.image.emit(buf, static_cast<size_t>(bytes)); !e.empty()) pass.error(e);
}

bool expect_count(AssemblyPass& pass, const Statement& s, const std::vector<Span>& parts, size_t min, size_t max) {
  // An empty operand list counts as zero operands, whatever split_operands returns for it.
  const size_t n = s.operands.empty() ? 0 : parts.size();
  if (n < min || n > max) {
    pass.error("wrong number of operands for '" + s.name + "'");
    return false;
  }
  return true;
}

// .byte/.word/.dword/.qword: expressions (and, for .byte, strings).
void integers(AssemblyPass& pass, const Statement& s, const std::vector<Span>& parts, int bytes) {
  if (!expect_count(pass, s, parts, 1, SIZE_MAX)) return;
  for (const Span& part : parts) {
    if (bytes == 1 && part.second - part.first == 1 && part.first->kind == TokenKind::STRING) {
      const std::string& text = part.first->text;
      if (std::string e = pass.image.emit(reinterpret_cast<const uint8_t*>(text.data()), text.size()); !e.empty())
        pass.error(e);
      continue;
    }
    int64_t v = 0;
    if (pass.evaluate(part.first, part.second, v) && !fits(v, bytes)) {
      pass.error("operand out of range for '" + s.name + "'");
    }
    // Emitted even after an error, so the operand keeps its size. A forward reference fails in the
    // first pass, but the labels after it already get their right addresses.
    emit_le(pass, static_cast<uint64_t>(v), bytes);
  }
}

// A float operand: a (signed) decimal literal, inf or nan, or an integer
// expression converted to floating point.
bool float_value(AssemblyPass& pass, Span part, double& out) {
  const Token* t = part.first;
  double sign = 1;
  // A sign is split off only when exactly one token follows it; '-1.5' is a sign and a literal,
  // while longer forms are left to the expression evaluator.
  if (part.second - t == 2 && (t->is("-") || t->is("+"))) {
    sign = t->is("-") ? -1 : 1;
    ++t;
  }
  if (part.second - t == 1) {
    if (t->kind == TokenKind::NUMBER && t->is_float) {
      out = sign * std::strtod(t->text.c_str(), nullptr);
      return true;
    }
    if (t->kind == TokenKind::IDENT && (t->text == "inf" || t->text == "nan")) {
      out = sign * (t->text == "inf" ? HUGE_VAL : std::nan(""));
      return true;
    }
  }
  // Starts again from part.first, not t, so the evaluator sees the sign too and '-3' gives -3.0.
  int64_t v = 0;
  if (!pass.evaluate(part.first, part.second, v)) return false;
  out = static_cast<double>(v);
  return true;
}

void floats(AssemblyPass& pass, const Statement& s, const std::vector<Span>& parts, bool single) {
  if (!expect_count(pass, s, parts, 1, SIZE_MAX)) return;
  for (const Span& part : parts) {
    double v = 0;
    // The result is ignored on purpose of size: on failure v stays 0 and the operand still takes
    // its 4 or 8 bytes.
    float_value(pass, part, v);
    if (single) {
      emit_le(pass, std::bit_cast<uint32_t>(static_cast<float>(v)), 4);
    } else {
      emit_le(pass, std::bit_cast<uint64_t>(v), 8);
    }
  }
}

void text(AssemblyPass& pass, const Statement& s, const std::vector<Span>& parts, bool terminate) {
  if (!expect_count(pass, s, parts, 1, SIZE_MAX)) return;
  for (const Span& part : parts) {
    if (part.second - part.first == 1 && part.first->kind == TokenKind::STRING) {
      const std::string& str = part.first->text;
      if (std::string e = pass.image.emit(reinterpret_cast<const uint8_t*>(str.data()), str.size()); !e.empty())
        pass.error(e);
      continue;
    }
    int64_t v = 0;
    if (pass.evaluate(part.first, part.second, v) && !fits(v, 1))
      pass.error("operand out of range for '" + s.name + "'");
    emit_le(pass, static_cast<uint64_t>(v), 1);
  }
  // One zero ends the whole statement, not each operand: '.asciz "ab", "cd"' emits five bytes,
  // abcd and a zero.
  if (terminate) emit_le(pass, 0, 1);
}

// Both bounds are inclusive. On a range error v already holds the rejected value, so callers must
// stop when this returns false.
bool value_in(AssemblyPass& pass, const Statement& s, Span part, int64_t lo, int64_t hi, int64_t& v) {
  if (!pass.evaluate(part.first, part.second, v)) return false;
  if (v < lo || v > hi) {
    pass.error("operand out of range for '" + s.name + "'");
    return false;
  }
  return true;
}

// The name is recorded at the first use even if that statement's operands then turn out wrong, so
// a second one is still a duplicate.
bool once(AssemblyPass& pass, const Statement& s) {
  if (pass.first_use(s.name)) return true;
  pass.error("duplicate '" + s.name + "'");
  return false;
}

}  // namespace

void run_directive(AssemblyPass& pass, const Statement& s) {
  const std::vector<Span> parts = split_operands(s.operands);
  const std::string& d = s.name;
  int64_t a = 0, b = 0;
  if (d == ".byte") return integers(pass, s, parts, 1);
  if (d == ".word") return integers(pass, s, parts, 2);
  if (d == ".dword") return integers(pass, s, parts, 4);
  if (d == ".qword") return integers(pass, s, parts, 8);
  if (d == ".float") return floats(pass, s, parts, true);
  if (d == ".double") return floats(pass, s, parts, false);
  if (d == ".ascii") return text(pass, s, parts, false);
  if (d == ".asciz") return text(pass, s, parts, true);
  if (d == ".align" || d == ".space") {
    if (!expect_count(pass, s, parts, 1, 2)) return;
    const int64_t max = d == ".align" ? 0x10000 : 0xFFFFFFFFLL;
    // The lower bound of 1 for '.align' keeps the modulo below from dividing by zero.
    if (!value_in(pass, s, parts[0], d == ".align" ? 1 : 0, max, a)) return;
    if (parts.size() == 2 && !value_in(pass, s, parts[1], -0x80, 0xFF, b)) return;
    // Bytes up to the next multiple of a: at 0xC5 with a = 16 this is (16 - 5) % 16 = 11, and at
    // 0xC0 the outer modulo turns 16 into 0.
    const uint64_t count = d == ".align" ? (a - pass.image.location() % a) % a : static_cast<uint64_t>(a);
    if (std::string e = pass.image.fill(count, static_cast<uint8_t>(b)); !e.empty()) pass.error(e);
    return;
  }
  if (d == ".org") {
    if (!expect_count(pass, s, parts, 1, 1) || !value_in(pass, s, parts[0], 0, 0xFFFFFFFFLL, a)) return;
    if (std::string e = pass.image.set_location(static_cast<uint64_t>(a)); !e.empty()) pass.error(e);
    return;
  }
  if (d == ".version") {
    if (!once(pass, s) || !expect_count(pass, s, parts, 2, 2)) return;
    // Both numbers are checked before either is stored, so a bad minor version leaves the major
    // one unchanged too.
    if (!value_in(pass, s, parts[0], 0, 255, a) || !value_in(pass, s, parts[1], 0, 255, b)) return;
    pass.image.version_major = static_cast<uint8_t>(a);
    pass.image.version_minor = static_cast<uint8_t>(b);
    return;
  }
  if (d == ".zero_area" || d == ".stack_area") {
    if (!once(pass, s) || !expect_count(pass, s, parts, 1, 1) || !value_in(pass, s, parts[0], 0, 0xFFFFFFFFLL, a))
      return;
    (d == ".zero_area" ? pass.image.zero_area : pass.image.stack_area) = static_cast<uint32_t>(a);
    return;
  }
  if (d == ".entry") {
    if (!expect_count(pass, s, parts, 2, 2)) return;
    if (!pass.evaluate(parts[0].first, parts[0].second, a)) return;
    // The code is also the address of the slot, hence the multiple of 4; ENTRY_VECTOR_END itself
    // is excluded.
    if (a % 4 != 0 || a < ENTRY_VECTOR_ADDRESS || a >= ENTRY_VECTOR_END) {
      pass.error("'.entry' needs an event code (a multiple of 4 from 0x34 to 0x7C)");
      return;
    }
    // Negative targets are let through and wrap to 32 bits when stored, so -1 becomes 0xFFFFFFFF.
    if (!value_in(pass, s, parts[1], -0x80000000LL, 0xFFFFFFFFLL, b)) return;
    const std::string name = event_code_name(a);
    // The key holds the evaluated code, so the same event written once by name and once as a
    // number is caught as a duplicate.
    if (!pass.first_use(".entry " + std::to_string(a))) {
      pass.error("duplicate '.entry' for " + (name.empty() ? std::to_string(a) : name));
      return;
    }
    // Code 0x3C gives slot (0x3C - 0x34) / 4 = 2. entry_given is set as well because the target
    // may be 0, which alone would not show that an entry was given.
    const auto slot = static_cast<size_t>((a - ENTRY_VECTOR_ADDRESS) / 4);
    pass.image.entries[slot] = static_cast<uint32_t>(b);
    pass.image.entry_given[slot] = true;
    return;
  }
  if (d == ".equ") {
    // .equ NAME, expression: the same as NAME = expression.
    if (!expect_count(pass, s, parts, 2, 2)) return;
    if (parts[0].second - parts[0].first != 1 || parts[0].first->kind != TokenKind::IDENT) {
      pass.error("'.equ' needs a name, then a value");
      return;
    }
    if (pass.evaluate(parts[1].first, parts[1].second, a)) pass.define(parts[0].first->text, a);
    return;
  }
  if (d == ".default_entry") {
    // Every EntryVector word no `.entry` gives, wherever in the source those are.
    if (!once(pass, s) || !expect_count(pass, s, parts, 1, 1) ||
        !value_in(pass, s, parts[0], -0x80000000LL, 0xFFFFFFFFLL, b))
      return;
    pass.image.default_entry = static_cast<uint32_t>(b);
    return;
  }
  if (d == ".float_stack" || d == ".double_stack") {
    const bool single = d == ".float_stack";
    if (!once(pass, s) || !expect_count(pass, s, parts, 1, 8)) return;
    for (size_t i = 0; i < parts.size(); ++i) {
      const Span& part = parts[i];
      // Only a float literal, with or without a sign, is converted to floating point here. An
      // integer is taken as the raw bit pattern, unlike in '.float': for '.float_stack', 1.0 and
      // 0x3F800000 store the same bits, but 1 stores the bit pattern 1.
      const bool is_float_literal =
          (part.second - part.first == 1 && part.first->kind == TokenKind::NUMBER && part.first->is_float) ||
          (part.second - part.first == 2 && part.first[1].kind == TokenKind::NUMBER && part.first[1].is_float);
      uint64_t bits = 0;
      if (is_float_literal) {
        double v = 0;
        float_value(pass, part, v);
        bits = single ? std::bit_cast<uint32_t>(static_cast<float>(v)) : std::bit_cast<uint64_t>(v);
      } else {
        if (!pass.evaluate(part.first, part.second, a)) return;
        if (single && !fits(a, 4)) {
          pass.error("operand out of range for '" + s.name + "'");
          return;
        }
        bits = static_cast<uint64_t>(a);
      }
      if (single) {
        pass.image.float_stack[i] = static_cast<uint32_t>(bits);
      } else {
        pass.image.double_stack[i] = bits;
      }
    }
    return;
  }
  pass.error("unknown directive '" + d + "'");
}

}  // namespace orva::asm_tool
