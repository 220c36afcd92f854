// The dispatch rules: which numbers reach a row, what empty rows leave alone,
// host_extended's second dispatch, the image version tests, and the rule that
// a service writes only the registers its row names.
#include <stdlib.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "dispatch/dispatcher.h"
#include "dispatch/service_numbers.h"
#include "shell/service_registry.h"
#include "support/runtime_fixture.h"

namespace orva {
namespace {

using test::RuntimeFixture;

// Copies the register file by value, so a snapshot keeps the old bytes while a service runs and
// two snapshots compare with ==.
std::array<uint8_t, RegisterFile::SIZE> register_bytes(const RegisterFile& r) {
  std::array<uint8_t, RegisterFile::SIZE> out;
  std::memcpy(out.data(), r.data(), out.size());
  return out;
}

// Every register byte gets a distinct, non-zero value; the segment registers
// name VM memory with small offsets in the argument registers so that the
// services run on real memory.
void fill_registers(RegisterFile& r) {
  // Since 7 is odd, i * 7 + 1 does not repeat modulo 256 within 256 registers, and the XOR keeps
  // the values apart: register 0 gets 0x5B, register 1 gets 0x52. A byte copied to the wrong cell
  // therefore shows.
  for (uint32_t i = 0; i < RegisterFile::SIZE; ++i) r.set_b(i, static_cast<uint8_t>(0x5A ^ (i * 7 + 1)));
  r.set_d(reg::SEG0, 0);
  r.set_d(reg::SEG1, 0);
  r.set_d(reg::SEG2, 0);
  // This byte is both the selector of a far address and the sub-service number of host_extended.
  // Tests that need another value must set it after this function.
  r.set_b(0xEF, 0);
  r.set_b(0xEE, 0);
  // The two addresses with a count of 16 give ranges that do not overlap and lie inside the area
  // fill_memory prepares.
  r.set_d(0x3C, 0x1000);
  r.set_d(0x38, 0x2000);
  r.set_d(0x34, 16);
}

class DispatcherTest : public RuntimeFixture {
 protected:
  // Fills VM memory around the argument addresses so that any stray write
  // shows.
  void fill_memory() {
    // Neighbouring bytes differ by 13, so a block moved by one byte shows as well: 0x1000 holds 5
    // and 0x1001 holds 18.
    for (uint32_t a = 0x800; a < 0x3000; ++a) *vm(a) = static_cast<uint8_t>(a * 13 + 5);
  }
  // Starts at address 0, below the filled area, so writes through a small or zero address are seen
  // too.
  std::vector<uint8_t> memory_bytes() { return std::vector<uint8_t>(vm(0), vm(0x3000)); }
};

TEST_F(DispatcherTest, RowsWithoutOperationChangeNoRegisterAndNoMemory) {
  // The empty rows below 110; the loop adds the numbers from 110 to 255, so the test covers what
  // the table leaves empty and what lies past it.
  std::vector<int> empty_rows = {47, 59, 68, 80, 81, 82, 83};
  for (int n = 110; n <= 255; ++n) empty_rows.push_back(n);
  const uint32_t b = new_block(32, 0xC3);
  fill_memory();
  for (int n : empty_rows) {
    SCOPED_TRACE(n);
    fill_registers(regs());
    // Neither value is the 3 and false used by the tests further down, so a service that resets
    // this state would show here.
    machine().cw = -7;
    machine().signed_mode = true;
    const auto regs_before = register_bytes(regs());
    const auto memory_before = memory_bytes();
    call(static_cast<uint8_t>(n));
    EXPECT_EQ(register_bytes(regs()), regs_before);
    EXPECT_EQ(memory_bytes(), memory_before);
    EXPECT_EQ(std::vector<uint8_t>(block(b), block(b) + 32), std::vector<uint8_t>(32, 0xC3));
    EXPECT_EQ(machine().cw, -7);
    EXPECT_TRUE(machine().signed_mode);
  }
  // Entry 0 is VM memory and the other is the block made above, so a count of 2 means that no call
  // allocated or freed one.
  EXPECT_EQ(machine().blocks.count(), 2u);
  EXPECT_TRUE(host().messages.empty());
}

TEST_F(DispatcherTest, NumbersAbove109NeverReachTheTable) {
  // The handler captures nothing, so its counter has to be static. It is set to 0 separately
  // because a static keeps its value when the test is repeated in one process.
  static int calls;
  calls = 0;
  auto count = [](Runtime&) { ++calls; };
  set_service(109, count);
  set_service(110, count);
  set_service(255, count);
  call(110);
  call(255);
  EXPECT_EQ(calls, 0);
  // Shows that the handler itself works, so the 0 above comes from the limit on the number and not
  // from a handler that was never installed.
  call(109);
  EXPECT_EQ(calls, 1);
}

TEST_F(DispatcherTest, HostExtendedUnlistedSubServicesDoNothing) {
  std::vector<int> unlisted;
  // Each pair is an inclusive gap between the listed sub-services: 4 to 9 and 11 to 19, for
  // example, leave out 10, which is listed. A new sub-service inside a gap must be taken out here.
  for (auto [lo, hi] : {std::pair{4, 9}, {11, 19}, {24, 29}, {33, 89}, {91, 99}, {118, 255}})
    for (int s = lo; s <= hi; ++s) unlisted.push_back(s);
  fill_memory();
  for (int sub : unlisted) {
    SCOPED_TRACE(sub);
    fill_registers(regs());
    // Has to follow fill_registers, which clears this byte, and come before the snapshot, which
    // must contain it.
    regs().set_b(0xEF, static_cast<uint8_t>(sub));
    const auto regs_before = register_bytes(regs());
    const auto memory_before = memory_bytes();
    call(SVC_HOST_EXTENDED);
    EXPECT_EQ(register_bytes(regs()), regs_before);
    EXPECT_EQ(memory_bytes(), memory_before);
  }
}

TEST_F(DispatcherTest, HostExtendedDispatchesOnEF) {
  static uint8_t seen;
  seen = 0;
  // 77 lies in one of the gaps above, so the handler replaces no real service. It reads the number
  // from the register to show that dispatch leaves it there.
  set_extended(77, [](Runtime& rt) { seen = rt.machine.regs.b(0xEF); });
  call_extended(77);
  EXPECT_EQ(seen, 77);
}

TEST_F(DispatcherTest, ReservedSubService90ClearsD40AndTheWordAtTextPlus4) {
  fill_memory();
  regs().set_d(0x40, 0xDEADBEEF);
  regs().set_d(0x3C, 0x1000);
  const auto before = memory_bytes();
  call_extended(HX_RESERVED_90);
  EXPECT_EQ(regs().d(0x40), 0u);
  auto after = memory_bytes();
  EXPECT_EQ(std::vector<uint8_t>(after.begin() + 0x1004, after.begin() + 0x1008), std::vector<uint8_t>(4, 0));
  // Puts the old four bytes back, so that the comparison of all memory proves that no other byte
  // changed.
  std::copy(before.begin() + 0x1004, before.begin() + 0x1008, after.begin() + 0x1004);
  EXPECT_EQ(after, before);
}

TEST_F(DispatcherTest, ReservedSubService90StaysInsideItsBlock) {
  const uint32_t b = new_block(6, 0xAA);
  regs().set_d(reg::SEG0, b);
  regs().set_d(0x3C, 0);
  call_extended(HX_RESERVED_90);
  // The word would cover bytes 4 to 7, but the block ends after 5. The part inside is still
  // cleared: the write is cut, not dropped.
  EXPECT_EQ(std::vector<uint8_t>(block(b), block(b) + 6), (std::vector<uint8_t>{0xAA, 0xAA, 0xAA, 0xAA, 0, 0}));
}

struct VersionCase {
  uint8_t major, minor;
  bool old_image, frame_image;
};

TEST_F(DispatcherTest, ImageVersionTests) {
  // The top bit of the major number does not count: 0x81 acts as 1 and 0x82 as 2. Below 2 is an
  // old image, from 2.2 on a frame image, and 2.0 and 2.1 are neither. 0x40 is not masked and
  // counts as a high version.
  const VersionCase cases[] = {
      {0, 0, true, false},  {1, 9, true, false},     {0x80, 0, true, false}, {0x81, 5, true, false},
      {2, 0, false, false}, {2, 1, false, false},    {2, 2, false, true},    {3, 0, false, true},
      {5, 0, false, true},  {0x82, 1, false, false}, {0x82, 2, false, true}, {0x40, 0, false, true},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.major) << "." << int(c.minor));
    set_image_version(c.major, c.minor);
    EXPECT_EQ(is_old_image(machine()), c.old_image);
    EXPECT_EQ(is_frame_image(machine()), c.frame_image);
  }
}

// Registers each service may write; every other register byte stays as it
// was, PC, FP, SP and DSP included.
struct WrittenCells {
  uint8_t service;
  int sub;                                           // host_extended sub-service, or -1
  std::vector<std::pair<uint32_t, uint32_t>> cells;  // (offset, width)
};

TEST_F(DispatcherTest, ServicesWriteOnlyTheirResultRegisters) {
  const std::vector<WrittenCells> rows = {
      {SVC_SHOW_COPY_NOTICE, -1, {{0x38, 4}}},
      {SVC_BLOCK_ALLOC, -1, {{0x3C, 4}}},
      {SVC_BLOCK_FREE, -1, {}},
      {SVC_GET_DATE_TIME, -1, {{0x84, 12}}},
      {SVC_FORMAT_DATE_TIME, -1, {}},
      {SVC_GET_MILLISECONDS, -1, {{0x3C, 4}}},
      {SVC_STR_APPEND, -1, {}},
      {SVC_MEM_COPY, -1, {}},
      {SVC_MEM_MOVE, -1, {}},
      {SVC_STR_COPY, -1, {}},
      {SVC_STR_COMPARE, -1, {{0xEF, 1}}},
      {SVC_STR_COMPARE_NOCASE, -1, {{0xEF, 1}}},
      {SVC_STR_LENGTH, -1, {{0x8E, 2}}},
      {SVC_MEM_SET, -1, {}},
      {SVC_MEM_COMPARE, -1, {{0xEF, 1}}},
      {SVC_MEM_FILL16, -1, {}},
      {SVC_MEM_FILL32, -1, {}},
      {SVC_APPEND_NEWLINE, -1, {{0x3C, 4}}},
      {SVC_SLEEP_MS, -1, {}},
      {SVC_MEM_FILL16_VM, -1, {}},
      {SVC_MEM_FILL32_VM, -1, {}},
      {SVC_STR_APPEND_VM, -1, {}},
      {SVC_MEM_COPY_VM, -1, {}},
      {SVC_MEM_MOVE_VM, -1, {}},
      {SVC_STR_COPY_VM, -1, {}},
      {SVC_STR_COMPARE_VM, -1, {{0xEF, 1}}},
      {SVC_STR_COMPARE_NOCASE_VM, -1, {{0xEF, 1}}},
      {SVC_STR_LENGTH_VM, -1, {{0x8E, 2}}},
      {SVC_MEM_SET_VM, -1, {}},
      {SVC_MEM_COMPARE_VM, -1, {{0xEF, 1}}},
      {SVC_HOST_EXTENDED, HX_GET_DATA_FOLDER, {}},
      {SVC_HOST_EXTENDED, HX_GET_BUNDLE_PATH, {}},
      {SVC_HOST_EXTENDED, HX_GET_VERSION_TEXT, {}},
      {SVC_HOST_EXTENDED, HX_GET_COMMAND_KEY_NAME, {}},
      {SVC_HOST_EXTENDED, HX_FORMAT_DOUBLE, {}},
      {SVC_HOST_EXTENDED, HX_MATH_SIN, {{0xA8, 8}}},
      {SVC_HOST_EXTENDED, HX_MATH_COS, {{0xA8, 8}}},
      {SVC_HOST_EXTENDED, HX_MATH_ASIN, {{0xA8, 8}}},
      {SVC_HOST_EXTENDED, HX_MATH_ACOS, {{0xA8, 8}}},
      {SVC_HOST_EXTENDED, HX_RESERVED_90, {{0x40, 4}}},
  };
  runtime().files.folders.data_folder = "/data/";
  runtime().files.folders.bundle_path = "/bundle";
  for (const WrittenCells& row : rows) {
    SCOPED_TRACE(testing::Message() << "service " << int(row.service) << " sub " << row.sub);
    fill_registers(regs());
    // The usual 0x1000 in this register would mean a pause of 4096 ms or a block of that size.
    if (row.service == SVC_SLEEP_MS || row.service == SVC_BLOCK_ALLOC) regs().set_d(0x3C, 1);
    if (row.sub >= 0) regs().set_b(0xEF, static_cast<uint8_t>(row.sub));
    // Lies within -1 to 1, where arcsine and arccosine are defined.
    regs().set_g(0xA8, 0.25);
    machine().cw = 3;
    machine().signed_mode = false;
    // Taken after the last argument is set, otherwise the test's own changes would look like
    // writes by the service.
    auto expected = register_bytes(regs());
    call(row.service);
    auto actual = register_bytes(regs());
    // Hides the allowed cells by giving them their old bytes. The test thus proves that nothing
    // else changed, not that the results are right or were written at all.
    for (auto [offset, width] : row.cells) std::memcpy(actual.data() + offset, expected.data() + offset, width);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(machine().cw, 3);
    EXPECT_FALSE(machine().signed_mode);
  }
}

// Every row with a handler, run with filled registers (the memory arguments
// on VM memory, small counts and sizes, files in a scratch folder): only the
// cells its row declares as results may change.
TEST_F(DispatcherTest, HandlersWriteOnlyTheResultsTheirRowsDeclare) {
  // mkdtemp replaces the six X in place, so the path must be a writable string. Afterwards root
  // holds the real name.
  std::string root = (std::filesystem::temp_directory_path() / "orva-rows-XXXXXX").string();
  ASSERT_NE(::mkdtemp(root.data()), nullptr);
  std::filesystem::create_directories(root + "/res");
  runtime().files.folders.resource_folder = root + "/res/";
  runtime().files.folders.data_folder = root + "/data/";
  runtime().files.folders.bundle_path = root + "/res";
  for (ServiceRows group : service_row_groups()) {
    for (const ServiceRow& row : group) {
      if (!row.handler) continue;
      SCOPED_TRACE(testing::Message() << "service " << int(row.number) << " sub " << row.sub);
      fill_registers(regs());
      // Every selector byte then names SEG0, which is 0, so far addresses reach VM memory. This
      // has to come before the sub-service number is put into 0xEF.
      for (uint32_t selector = 0xE0; selector <= 0xF0; ++selector) regs().set_b(selector, 0);
      regs().set_w(0x8E, 8);
      regs().set_w(0x8C, 8);
      regs().set_g(0xA8, 0.25);
      if (row.extended()) regs().set_b(0xEF, static_cast<uint8_t>(row.sub));
      if (row.number == SVC_SLEEP_MS) regs().set_d(0x3C, 1);
      machine().cw = 3;
      machine().signed_mode = false;
      const auto before = register_bytes(regs());
      call(row.number);
      auto after = register_bytes(regs());
      for (size_t i = 0; i < row.param_count(); ++i) {
        const ServiceParam& p = row.params[i];
        // The row itself says which cells may change, so a new service is covered without an edit
        // here, and one that writes a cell its row does not mark as a result fails.
        if (!p.result) continue;
        std::memcpy(after.data() + p.offset, before.data() + p.offset, p.width());
      }
      EXPECT_EQ(after, before);
      EXPECT_EQ(machine().cw, 3);
      EXPECT_FALSE(machine().signed_mode);
    }
  }
  std::error_code ec;
  // The overload with an error code does not throw, so a failed clean-up does not fail the test.
  std::filesystem::remove_all(root, ec);
}

}  // namespace
}  // namespace orva
