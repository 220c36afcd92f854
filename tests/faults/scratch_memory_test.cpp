// A runaway image beyond its own memory: stray writes and recursion past
// the stack reach the scratch space, which makes no more than its budget
// resident. Within the budget it is ordinary memory; past it the oldest
// chunks are dropped (and read as zeros again), and the image is told of
// nothing but one line on standard error.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../vm/vm_fixture.h"

namespace orva::test {
namespace {

class ScratchMemory : public VmFixture {
 protected:
  // Pages of the scratch space that are resident.
  uint64_t resident_scratch_pages() {
    const uint64_t begin = m.memory.scratch_begin();
    const uint64_t length = VmMemory::MAPPING_BYTES - begin;
    const long page = ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> in_core((length + page - 1) / page);
    if (::mincore(m.memory.base() + begin, length, in_core.data()) != 0) {
      ADD_FAILURE() << "mincore failed";
      return 0;
    }
    uint64_t n = 0;
    for (unsigned char c : in_core) n += c & 1;
    return n;
  }
  uint64_t budget_pages() const { return SCRATCH_BUDGET_BYTES / ::sysconf(_SC_PAGESIZE); }
};

TEST_F(ScratchMemory, IsOrdinaryMemoryWithinTheBudget) {
  ASSERT_EQ(m.memory.scratch_begin(), VM_SIZE) << "the scratch space is not bounded here";
  load(R"(
        st.d r50, [r40]                 ; beyond the image's memory
        st.d r54, [r40 + 0x100000]      ; a megabyte further
        ld.d r58, [r40]
        ld.d r5c, [r40 + 0x200000]      ; never written
        halt
)");
  m.regs.set_d(0x40, VM_SIZE + 0x1234);
  m.regs.set_d(0x50, 0xCAFEF00D);
  m.regs.set_d(0x54, 0x12345678);
  m.regs.set_d(0x5C, 0xFFFFFFFF);
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x58), 0xCAFEF00Du);
  EXPECT_EQ(m.regs.d(0x5C), 0u);
  EXPECT_EQ(m32(VM_SIZE + 0x101234), 0x12345678u);
  EXPECT_EQ(m.memory.scratch_chunks_dropped(), 0u);
}

// Two runaways, each reaching 128 MiB past the image's memory: a loop of
// stray stores one page apart, and recursion that pushes 256 bytes a call.
TEST_F(ScratchMemory, RunawayImagesStayWithinTheBudgetAndAreReportedOnce) {
  ASSERT_EQ(m.memory.scratch_begin(), VM_SIZE) << "the scratch space is not bounded here";
  struct Case {
    const char* what;
    const char* source;
    uint64_t budget;  // instructions
  };
  const Case cases[] = {
      {"stray stores", R"(
again:  st.d r50, [r40]
        add.d r40, 4096
        inc.d r44
        cmp.d r44, 32768
        bneg again
        halt
)",
       200000},
      {"recursion past the stack", R"(
deeper: save r00, rff
        call deeper
)",
       1200000},
  };
  for (const Case& c : cases) {
    load(c.source);
    const uint32_t marker_at = VM_SIZE + 8;
    m.memory.store<uint32_t>(marker_at, 0xABCD);  // in the first chunk opened
    m.memory.store<uint32_t>(STACK - 4, 0x5151);  // the image's own stack area
    m.regs.set_d(0x40, VM_SIZE + 0x10000);
    m.regs.set_d(0x44, 0);
    m.regs.set_d(0x50, 0x77777777);
    m.regs.set_d(reg::SP, VM_SIZE - 0x100);
    testing::internal::CaptureStderr();
    run(CODE, c.budget);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_LE(resident_scratch_pages(), budget_pages()) << c.what;
    EXPECT_GT(m.memory.scratch_chunks_dropped(), 0u) << c.what;
    EXPECT_EQ(m32(marker_at), 0u) << c.what << ": the oldest chunk is dropped";
    EXPECT_EQ(m32(STACK - 4), 0x5151u) << c.what << ": the image's own memory is untouched";
    size_t lines = 0;
    for (size_t at = log.find("orva: "); at != std::string::npos; at = log.find("orva: ", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << c.what << ": " << log;
    EXPECT_NE(log.find("64 MiB"), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace orva::test
