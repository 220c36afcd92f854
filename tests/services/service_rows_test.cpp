// The service rows: every number has exactly one row with a description, the
// table holds the handlers the rows name, the parameters name registers of
// the calling convention, and the handlers' view of the registers extends
// and cuts values as declared.
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dispatch/service_numbers.h"
#include "dispatch/service_row.h"
#include "services/memory_blocks.h"
#include "shell/service_registry.h"
#include "support/runtime_fixture.h"

namespace orva {
namespace {

using test::RuntimeFixture;

// The pointers outlive the loop's by-value `group`, so ServiceRows has to be a view of rows stored
// elsewhere; with a container that owned its rows they would dangle.
std::vector<const ServiceRow*> all_rows() {
  std::vector<const ServiceRow*> rows;
  for (ServiceRows group : service_row_groups()) {
    for (const ServiceRow& row : group) rows.push_back(&row);
  }
  return rows;
}

// Service 47 gives "service 47"; an extended row adds its sub-service after a slash, so rows
// sharing one service number can be told apart in a failure.
std::string row_label(const ServiceRow& row) {
  return "service " + std::to_string(row.number) + (row.extended() ? "/" + std::to_string(row.sub) : "");
}

std::vector<uint8_t> named_sub_services() {
  std::vector<uint8_t> subs;
// The macro turns each entry of the ORVA_HOST_EXTENDED list into one push_back, so a sub-service
// added to that list is expected by the tests below without a change here.
#define ORVA_SUB_NUMBER(name, n) subs.push_back(n);
  ORVA_HOST_EXTENDED(ORVA_SUB_NUMBER)
#undef ORVA_SUB_NUMBER
  return subs;
}

TEST(ServiceRows, EveryNumberAndSubServiceHasExactlyOneDescribedRow) {
  // Reading a missing key of these maps creates it with the value 0, so a number that has no row
  // fails the EXPECT_EQ(..., 1) checks below, just as a number with two rows does.
  std::map<int, int> services, subs;
  for (const ServiceRow* row : all_rows()) {
    SCOPED_TRACE(row_label(*row));
    EXPECT_LE(row->number, ServiceTable::MAX_SERVICE);
    EXPECT_GT(std::strlen(row->summary), 0u);
    if (row->extended()) {
      EXPECT_EQ(row->number, SVC_HOST_EXTENDED);
      EXPECT_FALSE(sub_service_name(row->sub).empty()) << "a sub-service row without a number name";
      EXPECT_NE(row->handler, nullptr);
      ++subs[row->sub];
    } else {
      // A number the assembler names runs something; the others do nothing.
      EXPECT_EQ(service_name(row->number).empty(), row->handler == nullptr);
      ++services[row->number];
    }
  }
  // An int counter lets the loop end even if MAX_SERVICE is the largest value its own type can
  // hold.
  for (int n = 0; n <= static_cast<int>(ServiceTable::MAX_SERVICE); ++n) {
    EXPECT_EQ(services[n], 1) << "service " << n;
  }
  for (uint8_t sub : named_sub_services()) EXPECT_EQ(subs[sub], 1) << "sub-service " << int(sub);
  // The loop above has already put each named number into `subs`, so the sizes differ when a row
  // uses a number outside the list, or when the list itself names one number twice.
  EXPECT_EQ(subs.size(), named_sub_services().size());
}

TEST(ServiceRows, TheTableHoldsTheHandlersOfTheRowsAndNothingElse) {
  ServiceTable table;
  build_service_table(table);
  // The empty braces make each slot null. A slot that no row fills is therefore expected to be
  // null in the table too, which is the "nothing else" half of this test.
  std::array<ServiceFn, 256> services{}, extended{};
  for (const ServiceRow* row : all_rows()) {
    (row->extended() ? extended[row->sub] : services[row->number]) = row->handler;
  }
  for (int n = 0; n < 256; ++n) {
    EXPECT_EQ(table.services[n], services[n]) << "service " << n;
    EXPECT_EQ(table.extended[n], extended[n]) << "sub-service " << n;
  }
}

// The cells of the calling convention, by width.
bool is_service_cell(ParamForm form, uint8_t offset) {
  // A word may also be the low half of the dword cell 0x38. Forms that name memory fall to the
  // default and give false, so callers check the address register of such a parameter as a Dword.
  switch (form) {
    case ParamForm::Dword: return offset >= 0x28 && offset <= 0x4C && offset % 4 == 0;
    case ParamForm::Word: return (offset >= 0x80 && offset <= 0x8E && offset % 2 == 0) || offset == 0x38;
    case ParamForm::Double: return offset == 0xA8;
    case ParamForm::Byte:
      return (offset >= 0xE0 && offset <= 0xE7) || offset == 0xEA || (offset >= 0xED && offset <= 0xF0);
    default: return false;
  }
}

TEST(ServiceRows, ParametersNameCellsOfTheCallingConvention) {
  for (const ServiceRow* row : all_rows()) {
    SCOPED_TRACE(row_label(*row));
    const size_t n = row->param_count();
    // Parameters are packed from the front, and a null role marks an unused slot. A role found
    // past param_count() would belong to a parameter that the loop below never looks at.
    for (size_t i = n; i < row->params.size(); ++i) EXPECT_EQ(row->params[i].role, nullptr) << "a gap in the list";
    for (size_t i = 0; i < n; ++i) {
      const ServiceParam& p = row->params[i];
      SCOPED_TRACE(p.role);
      EXPECT_GT(std::strlen(p.role), 0u);
      if (p.is_memory()) {
        EXPECT_FALSE(p.result) << "memory arguments are read: the service writes the memory they name";
        EXPECT_TRUE(is_service_cell(ParamForm::Dword, p.offset));
        // A far address uses two cells, the dword offset checked above and the byte that selects
        // the segment register; the other memory forms have no selector to check.
        if (p.form == ParamForm::Far) {
          EXPECT_TRUE(is_service_cell(ParamForm::Byte, p.selector));
        }
      } else {
        EXPECT_TRUE(is_service_cell(p.form, p.offset)) << param_register_text(p);
      }
    }
  }
}

TEST(ServiceRows, RegisterTextsAndTypes) {
  using namespace cell;
  struct Case {
    ServiceParam p;
    const char* text;
    const char* type;
  };
  // The type text follows width and signedness and is the same for arguments and results: D[3C] as
  // a result is "u32". Memory forms show how the address is built and have the type "memory".
  const Case cases[] = {
      {arg(BEF, "x"), "B[EF]", "u8"},
      {sarg(BF0, "x"), "B[F0]", "s8"},
      {arg(W8E, "x"), "W[8E]", "u16"},
      {sresult(W80, "x"), "W[80]", "s16"},
      {result(D3C, "x"), "D[3C]", "u32"},
      {sarg(D28, "x"), "D[28]", "s32"},
      {arg(GA8, "x"), "G[A8]", "f64"},
      {far_arg(BEE, D38, "x"), "far (B[EE], D[38])", "memory"},
      {seg0_arg(D3C, "x"), "SEG0:D[3C]", "memory"},
      {vm_arg(D34, "x"), "VM D[34]", "memory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(param_register_text(c.p), c.text);
    EXPECT_EQ(param_type_text(c.p), c.type) << c.text;
  }
}

class ServiceCallTest : public RuntimeFixture {};

TEST_F(ServiceCallTest, ValuesAreExtendedAndResultsCutAsDeclared) {
  using namespace cell;
  struct Case {
    ServiceParam p;
    uint32_t stored;  // written into the cell's bytes
    uint32_t read;    // what get() gives
  };
  // A signed cell copies its top bit upwards: 0xF0 in B[EF] reads as 0xFFFFFFF0, while 0x70 stays
  // 0x70. Unsigned cells are filled up with zeros.
  const Case cases[] = {
      {arg(BEF, "u8"), 0xF0, 0xF0},           {sarg(BEF, "s8"), 0xF0, 0xFFFFFFF0},
      {sarg(BEF, "s8"), 0x70, 0x70},          {arg(W8E, "u16"), 0xFFFF, 0xFFFF},
      {sarg(W8E, "s16"), 0xFFFF, 0xFFFFFFFF}, {sarg(W8E, "s16"), 0x7FFF, 0x7FFF},
      {arg(W38, "low half"), 0xBEEF, 0xBEEF}, {sarg(D3C, "s32"), 0x80000000, 0x80000000},
  };
  // The registers are rewritten after this object is made, and one object serves all cases, so
  // get() must read the register file at the time of the call.
  const ServiceCall c(machine());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.p.role);
    for (uint32_t i = 0; i < RegisterFile::SIZE; ++i) regs().set_b(i, 0xA5);
    // Four bytes are stored whatever the cell's width. For B[EF] with 0xF0 the three bytes above
    // the cell become 0, and the 0xA5 fill remains around them; a read that is too wide or
    // misplaced can pick up that fill.
    std::memcpy(regs().data() + k.p.offset, &k.stored, 4);
    EXPECT_EQ(c.get(k.p), k.read);

    // Writing a result changes exactly the cell's bytes.
    for (uint32_t i = 0; i < RegisterFile::SIZE; ++i) regs().set_b(i, 0xA5);
    // The same cell declared as a result: form, offset and signedness are kept, the selector is 0
    // and the result flag is set.
    const ServiceParam out{k.p.form, k.p.offset, 0, k.p.is_signed, true, "out"};
    c.set(out, 0x12345678);
    const size_t width = k.p.width();
    const uint32_t expected = 0x12345678;
    // The low bytes come first, so comparing `width` bytes checks the cut: a byte cell must hold
    // 78 and a word cell 78 56.
    EXPECT_EQ(std::memcmp(regs().data() + k.p.offset, &expected, width), 0);
    for (uint32_t i = 0; i < RegisterFile::SIZE; ++i) {
      if (i < k.p.offset || i >= k.p.offset + width) {
        // ASSERT stops at the first changed byte; EXPECT would report each damaged byte of the
        // register file on its own.
        ASSERT_EQ(regs().b(i), 0xA5) << "byte " << i;
      }
    }
  }
}

TEST_F(ServiceCallTest, MemoryArgumentsFollowTheirAddressForm) {
  using namespace cell;
  // With no freed entry to reuse, a new block gets the index equal to the current count; the
  // assertion below makes sure of it before SEG1 is set to that index.
  const uint32_t block = machine().blocks.count();
  ASSERT_EQ(block_alloc(machine().blocks, 64).index, block);
  regs().set_d(reg::SEG0, 0);
  regs().set_d(reg::SEG1, block);
  regs().set_d(0x3C, 16);
  const ServiceCall c(machine());
  struct Case {
    ServiceParam p;
    uint8_t selector;
    const uint8_t* data;  // expected start
    uint64_t size;
  };
  const uint8_t* block_data = machine().blocks.entry(block).data.get();
  // Offset 16 in the 64-byte block leaves 48 bytes. The VM form is run with selector 1, which
  // names the block, and must still give VM memory; SEG0 holds 0, which names VM memory as well.
  const Case cases[] = {
      {far_arg(BEF, D3C, "SEG1"), 1, block_data + 16, 48},
      {far_arg(BEF, D3C, "selector 3"), 3, nullptr, 0},
      {vm_arg(D3C, "VM"), 1, vm(16), 0},
      {seg0_arg(D3C, "SEG0"), 1, vm(16), 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.p.role);
    regs().set_b(0xEF, k.selector);
    const HostBytes b = c.bytes(k.p);
    EXPECT_EQ(b.data, k.data);
    // Size 0 in a case means that just the start is compared, as for the VM ranges, whose length
    // is not fixed here.
    if (k.size) {
      EXPECT_EQ(b.size, k.size);
    }
  }
}

}  // namespace
}  // namespace orva
