// The table of what each instruction does to the ConditionWord and what the
// signed mode changes (docs/assembly.md, "Condition word and signed mode") is
// checked against the machine: every written form of every mnemonic in the
// instruction table runs once in each mode, and the table must say what the
// run showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/assembled_program.h"
#include "vm/instruction_table.h"
#include "vm_fixture.h"

namespace orva::test {
namespace {

// A row's syntax in the notation of the documentation: "%r, [%r + %i]" is
// written "r, [r + e]".
std::string doc_form(std::string_view syntax) {
  std::string out;
  for (size_t i = 0; i < syntax.size(); ++i) {
    if (syntax[i] == '%' && i + 1 < syntax.size()) {
      const char kind = syntax[++i];
      out += kind == 'i' ? 'e' : kind;
    } else {
      out += syntax[i];
    }
  }
  return out;
}

// Operand text for a form in that notation: registers, expressions and
// addresses that the probe program below provides.
std::string operands_for(const std::string& mnemonic, const std::string& form) {
  const bool flow = mnemonic == "jmp" || mnemonic == "call" || mnemonic == "dcall";
  const bool table = mnemonic.rfind("jtab", 0) == 0 || mnemonic.rfind("jkey", 0) == 0;
  std::string out;
  int outside = 0, inside = 0, offsets = 0;
  bool in_brackets = false, register_pointer = false, frame = false;
  for (size_t i = 0; i < form.size(); ++i) {
    const char c = form[i];
    const bool alone = (i == 0 || !std::isalnum(static_cast<unsigned char>(form[i - 1]))) &&
                       (i + 1 == form.size() || !std::isalnum(static_cast<unsigned char>(form[i + 1])));
    if (c == '[') {
      register_pointer = in_brackets;
      in_brackets = true;
      frame = form.compare(i + 1, 2, "fp") == 0;
    } else if (c == ']') {
      in_brackets = false;
    }
    if (!alone || (c != 'r' && c != 'e' && c != 'a' && c != 'm' && c != 't')) {
      out += c;
      continue;
    }
    if (c == 'r' && flow && in_brackets)
      out += form == "[r]" ? "r68" : inside++ == 0 ? "r5c" : "r68";
    else if (c == 'r' && flow)
      out += "r5c";
    else if (c == 'r' && register_pointer)
      out += "r60";
    else if (c == 'r' && in_brackets)
      out += frame ? "r5c" : "r58";
    else if (c == 'r')
      out += outside++ == 0 ? "r40" : "r50";
    else if (c == 'e' && flow && in_brackets)
      out += offsets++ == 0 ? "slot" : "0";
    else if (c == 'e')
      out += in_brackets ? "0" : form[0] == '[' ? "-16" : "33";
    else if (c == 'a')
      out += table ? "table" : flow ? (in_brackets ? "slot" : "done") : "data";
    else if (c == 'm')
      out += "[r58]";
    else
      out += "done";
  }
  return out;
}

// What one written form did.
struct Observed {
  bool ran = false;          // the probe ended at one of its own halts (or quit) in both modes
  bool sets_cw = false;      // CW differed from the sentinel afterwards
  bool signed_mode = false;  // the two modes left different CW, registers or memory, or the mode changed
};

// Runs "mnemonic operands" once in each signed mode. The registers start
// negative at every width at r40 (Q[40] included), small at r50, with a data
// address at r58, 0 at r5c, a register offset in the byte register r60 and
// the address of a jump slot at r68; the data stack holds a return address.
// The data is small and positive; an immediate is 33 after a register and -16
// after memory, so that each pair of operands straddles the sign and a
// comparison by the signed mode shows.
class Probe : public VmFixture {
 public:
  void TestBody() override {}

  Observed observe(const std::string& mnemonic, const std::string& form) {
    const std::string line = mnemonic + " " + operands_for(mnemonic, form);
    const State u = run_once(line, false), s = run_once(line, true);
    Observed o;
    o.ran = u.ended && s.ended;
    o.sets_cw = u.cw != CW_SENTINEL || s.cw != CW_SENTINEL;
    o.signed_mode = u.cw != s.cw || u.regs != s.regs || u.data != s.data || u.sm || !s.sm;
    return o;
  }

 private:
  struct State {
    bool ended;
    int32_t cw;
    bool sm;
    std::vector<uint8_t> regs, data;
  };

  State run_once(const std::string& line, bool sm) {
    load("start:\n dpush.d done\n call probe\n halt\nprobe:\n " + line +
         "\n halt\ndone:\n halt\n.align 4\nslot: .dword done\ntable: .dword 0, done\n"
         "data: .dword 0x21, 0, 0x21, 0\n");
    m.regs.set_d(0x40, 0xFFFFFF93);
    m.regs.set_d(0x44, 0xFFFFFFFF);
    m.regs.set_d(0x50, 0x21);
    m.regs.set_d(0x54, 0);
    m.regs.set_d(0x58, at("data"));
    m.regs.set_d(0x5C, 0);
    m.regs.set_d(0x60, 0x50);
    m.regs.set_d(0x68, at("slot"));
    m.cw = CW_SENTINEL;
    m.signed_mode = sm;
    const ExecResult r = run(CODE, 100);
    State s{r.status == ExecStatus::Quit || r.status == ExecStatus::Halted, m.cw, m.signed_mode, {}, {}};
    for (uint32_t off = 0x40; off < 0x100; ++off) s.regs.push_back(m.regs.b(off));
    const uint8_t* d = vm(at("data"));
    s.data.assign(d, d + 16);
    return s;
  }
};

// One row of the documented table.
struct Claim {
  std::vector<std::string> mnemonics, forms;  // forms empty: "every form"
  bool sets_cw;
  bool signed_mode;
  std::string line;
};

std::vector<std::string> backticked(const std::string& cell) {
  std::vector<std::string> out;
  for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open + 1)) {
    const size_t close = cell.find('`', open + 1);
    if (close == std::string::npos) break;
    out.push_back(cell.substr(open + 1, close - open - 1));
    open = close;
  }
  return out;
}

std::string trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<Claim> documented_claims() {
  std::ifstream in(std::string(ORVA_SOURCE_DIR) + "/docs/assembly.md");
  std::string line;
  bool in_table = false;
  std::vector<Claim> claims;
  while (std::getline(in, line)) {
    if (line.rfind("| Mnemonics | Forms | ConditionWord | Signed mode |", 0) == 0) {
      in_table = true;
      continue;
    }
    if (!in_table || line.rfind("|---", 0) == 0) continue;
    if (line.rfind("|", 0) != 0) break;
    std::vector<std::string> cells;
    std::stringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(trimmed(cell));
    if (cells.size() < 4) continue;
    Claim c;
    const std::vector<std::string> names = backticked(cells[0]);
    std::stringstream words(names.empty() ? "" : names[0]);
    for (std::string n; words >> n;) c.mnemonics.push_back(n);
    c.forms = backticked(cells[1]);
    if (cells[1] == "—") c.forms = {""};
    c.sets_cw = cells[2].rfind("sets", 0) == 0;
    c.signed_mode = cells[3] != "—" && cells[3].rfind("— ", 0) != 0;
    c.line = line;
    claims.push_back(c);
  }
  return claims;
}

// The table names every mnemonic of the instruction table, and each row's
// claim is what the machine does with every form the row covers.
TEST(InstructionSemantics, DocumentedTableMatchesTheMachine) {
  const std::vector<Claim> claims = documented_claims();
  ASSERT_FALSE(claims.empty()) << "docs/assembly.md has no ConditionWord table";

  // The written forms of each mnemonic in the instruction table.
  std::map<std::string, std::set<std::string>> table_forms;
  for (const InstructionRow& row : INSTRUCTION_ROWS)
    if (row.mnemonic[0] != '(') table_forms[row.mnemonic].insert(doc_form(row.syntax));

  // Which claim covers each (mnemonic, form): a row naming the form, or else
  // the mnemonic's "every form" row. Forms a row names that the table lacks
  // (the general instruction's) are checked too.
  std::map<std::pair<std::string, std::string>, const Claim*> covered;
  for (const Claim& c : claims)
    for (const std::string& mn : c.mnemonics)
      for (const std::string& f : c.forms) {
        const auto [it, fresh] = covered.emplace(std::pair{mn, f}, &c);
        EXPECT_TRUE(fresh) << mn << " " << f << " is claimed twice:\n" << it->second->line << "\n" << c.line;
      }
  for (const auto& [mn, forms] : table_forms) {
    const Claim* every = nullptr;
    for (const Claim& c : claims)
      if (c.forms.empty() && std::find(c.mnemonics.begin(), c.mnemonics.end(), mn) != c.mnemonics.end()) every = &c;
    for (const std::string& f : forms) {
      if (covered.count({mn, f})) continue;
      EXPECT_NE(every, nullptr) << "the ConditionWord table does not cover `" << mn << " " << f << "`";
      if (every) covered[{mn, f}] = every;
    }
  }

  Probe probe;
  for (const auto& [key, claim] : covered) {
    const auto& [mn, form] = key;
    const Observed o = probe.observe(mn, form);
    const std::string what = mn + " " + operands_for(mn, form);
    EXPECT_TRUE(o.ran) << what << " did not run to its end";
    EXPECT_EQ(o.sets_cw, claim->sets_cw) << what << " against\n" << claim->line;
    EXPECT_EQ(o.signed_mode, claim->signed_mode) << what << " against\n" << claim->line;
  }
}

// The worked cases the text states, run.
struct StatedCase {
  const char* source;
  bool sm;
  Cw cw;
  uint32_t d40;
};
void PrintTo(const StatedCase& c, std::ostream* os) { print_source_case(c, os); }

class StatedSemantics : public VmFixture, public ::testing::WithParamInterface<StatedCase> {};

TEST_P(StatedSemantics, RunsAsDocumented) {
  const StatedCase& c = GetParam();
  load(std::string(c.source) + "\n halt");
  m.cw = CW_SENTINEL;
  m.signed_mode = c.sm;
  run_to_halt();
  EXPECT_TRUE(cw_is(m.cw, c.cw));
  EXPECT_EQ(m.regs.d(0x40), c.d40);
}

const StatedCase STATED[] = {
    {"li.d r40, 0x12345678\n li.b r40, 0", false, Cw::UNCHANGED, 0x12345600},
    {"li.d r40, 0x12345678\n li.w r40, 0", false, Cw::UNCHANGED, 0x12340000},
    {"li.d r40, 0x7F\n add.b r40, 1", false, Cw::UNCHANGED, 0x80},
    {"li.d r40, 0xFF\n and.b r40, 0x80", false, Cw::NEGATIVE, 0x80},
    {"li.d r40, 0x80000000\n cmp.d r40, 1", false, Cw::POSITIVE, 0x80000000},
    {"li.d r40, 0x80000000\n cmp.d r40, 1", true, Cw::POSITIVE, 0x80000000},
    {"li.d r40, 1\n cmp.d r40, 2", true, Cw::NEGATIVE, 1},
    {"li.q r40, 1\n sub.q r40, 2", false, Cw::POSITIVE, 0xFFFFFFFF},
    {"li.d r40, 0xFF\n li.d r44, 1\n cmp.b r40, r44", false, Cw::NEGATIVE, 0xFF},
    {"li.d r40, 0xFF\n cmp.b r40, 1", false, Cw::POSITIVE, 0xFF},
    {"li.d r40, 0xFF\n cmp.b r40, 1", true, Cw::NEGATIVE, 0xFF},
    {"li.d r40, 0xFFFFFFF0\n shr.d r40, 4", false, Cw::POSITIVE, 0x0FFFFFFF},
    {"li.d r40, 0xFFFFFFF0\n shr.d r40, 4", true, Cw::NEGATIVE, 0xFFFFFFFF},
    {"li.d r40, 0xFFFFFFF0\n div.d r40, 0", true, Cw::UNCHANGED, 0},
    {"li.d r40, 0xFFFFFFF0\n rem.d r40, 0", true, Cw::UNCHANGED, 0xFFFFFFF0},
};
INSTANTIATE_TEST_SUITE_P(Cases, StatedSemantics, ::testing::ValuesIn(STATED), SourceName());

}  // namespace
}  // namespace orva::test
