// The code cache's memory: code placed through the writable view runs from
// the executable one, no mapping of the process is ever writable and
// executable at once, and a full area refuses code until it is flushed whole.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <asmjit/x86.h>

#include "jit/code_memory.h"

namespace orva::jit {
namespace {

using Function = int (*)();

// Code that returns `value`, padded with `padding` one-byte no-operations.
const void* place_function(CodeMemory& memory, int value, int padding = 0) {
  asmjit::Environment env = asmjit::Environment::host();
  asmjit::CodeHolder code;
  code.init(env);
  asmjit::x86::Assembler a(&code);
  for (int i = 0; i < padding; ++i) a.nop();
  a.mov(asmjit::x86::eax, value);
  a.ret();
  return memory.place(code);
}

int call(const void* code) { return reinterpret_cast<Function>(const_cast<void*>(code))(); }

#if defined(__x86_64__)

TEST(CodeMemory, PlacedCodeRunsFromTheExecutableView) {
  auto memory = CodeMemory::create(1 << 16);
  ASSERT_NE(memory, nullptr);
  const void* first = place_function(*memory, 42);
  const void* second = place_function(*memory, -7);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(memory->holds(first));
  EXPECT_TRUE(memory->holds(second));
  EXPECT_NE(first, second);
  EXPECT_EQ(call(first), 42);
  EXPECT_EQ(call(second), -7);
}

TEST(CodeMemory, NoMappingIsWritableAndExecutable) {
  auto memory = CodeMemory::create(1 << 16);
  ASSERT_NE(memory, nullptr);
  ASSERT_NE(place_function(*memory, 1), nullptr);
  std::ifstream maps("/proc/self/maps");
  ASSERT_TRUE(maps);
  std::string line;
  bool saw_code = false;
  while (std::getline(maps, line)) {
    const std::string perms = line.substr(line.find(' ') + 1, 4);
    EXPECT_FALSE(perms[1] == 'w' && perms[2] == 'x') << line;
    saw_code |= line.find("orva-code") != std::string::npos && perms[2] == 'x';
  }
  EXPECT_TRUE(saw_code) << "the executable view is not listed";
}

TEST(CodeMemory, AFullAreaRefusesCodeUntilFlushed) {
  auto memory = CodeMemory::create(4096);
  ASSERT_NE(memory, nullptr);
  const void* first = place_function(*memory, 1, 200);
  ASSERT_NE(first, nullptr);
  const void* last = first;
  int placed = 1;
  while (const void* next = place_function(*memory, placed + 1, 200)) {
    last = next;
    ++placed;
  }
  EXPECT_LE(memory->used(), memory->capacity());
  EXPECT_EQ(call(last), placed) << "what was placed before the area filled still runs";
  memory->flush();
  EXPECT_EQ(memory->used(), 0u);
  const void* again = place_function(*memory, 99, 200);
  EXPECT_EQ(again, first) << "a flush starts the area over";
  EXPECT_EQ(call(again), 99);
}

#endif

TEST(CodeMemory, AnEmptyAreaIsRefused) { EXPECT_EQ(CodeMemory::create(0), nullptr); }

}  // namespace
}  // namespace orva::jit
