// The settings sub-services through the registers: text at SEG0:D[3C],
// second value in D[38], format D[34], capacity W[8E], status D[40].
#include "services/settings_services.h"

#include <gtest/gtest.h>

#include <cstring>

#include "../files/game_folders.h"
#include "dispatch/service_numbers.h"
#include "shell/owned_runtime.h"

namespace orva {
namespace {

using test::GameFolders;

// Calls the settings sub-services straight from the runtime's table, with no program running, and
// checks what they leave in registers and memory. One test follows a whole session from load to
// clear; the other aims the reads at a tiny block to see that they stop at its end. The loaded
// text lives in the runtime between calls, so each call depends on the section and cursor left by
// those before it.
constexpr uint32_t TEXT = 0x1000, VALUE = 0x2000;

class SettingsServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rt.machine.memory.allocate(0x10000));
    rt.machine.blocks.attach_vm_memory(&rt.machine.memory);
    rt.files.folders = g.fs.folders;
    rt.services.add(settings_service_rows());
  }
  // Copies the ending 0 byte too, hence size() + 1.
  void put(uint32_t address, const std::string& text) {
    std::memcpy(rt.machine.memory.at(address), text.c_str(), text.size() + 1);
  }
  // Rewrites both strings and presets D[40] to 0x5A5A5A5A, so a sub-service that sets no status
  // can be told apart. D[34] and W[8E] are left to the caller.
  int32_t call(uint8_t sub, const std::string& text = "", const std::string& value = "") {
    put(TEXT, text);
    put(VALUE, value);
    rt.machine.regs.set_d(0x3C, TEXT);
    rt.machine.regs.set_d(0x38, VALUE);
    rt.machine.regs.set_d(0x40, 0x5A5A5A5A);
    EXPECT_NE(rt.services.extended[sub], nullptr);
    rt.services.extended[sub](rt);
    return static_cast<int32_t>(rt.machine.regs.d(0x40));
  }
  std::string text_at(uint32_t address) { return reinterpret_cast<const char*>(rt.machine.memory.at(address)); }

  // Members are destroyed in reverse order, so rt is gone before g, whose folders it was given.
  GameFolders g;
  OwnedRuntime rt;
};

TEST_F(SettingsServicesTest, ASessionThroughTheRegisters) {
  EXPECT_EQ(call(HX_SETTINGS_LOAD, "game.ini"), -1);
  EXPECT_EQ(call(HX_SETTINGS_ADD_SECTION, "Main"), 1);
  rt.machine.regs.set_d(0x34, 2);
  put(VALUE, "");
  rt.machine.regs.set_d(0x3C, TEXT);
  put(TEXT, "size");
  // ADD_INT takes the number itself in D[38], where call() would put the address of VALUE, so the
  // registers are set by hand. Format 2 writes 640 as 0x00000280.
  rt.machine.regs.set_d(0x38, 640);
  rt.services.extended[HX_SETTINGS_ADD_INT](rt);
  EXPECT_EQ(rt.machine.regs.d(0x40), 1u);
  EXPECT_EQ(call(HX_SETTINGS_ADD_STRING, "who", "me"), 1);
  EXPECT_EQ(call(HX_SETTINGS_PUT_TEXT, "raw", "a b"), 1);
  EXPECT_EQ(call(HX_SETTINGS_SAVE, "game.ini"), 1);
  EXPECT_EQ(GameFolders::read(g.data("game.ini")).substr(11), "=Main]\nsize= 0x00000280\nwho= \"me\"\nraw=a b\n");

  // Statuses that leave D[40] alone.
  EXPECT_EQ(call(HX_SETTINGS_DISCARD), 0x5A5A5A5A);
  EXPECT_EQ(call(HX_SETTINGS_LOAD, "GAME.INI"), 0);
  EXPECT_EQ(call(HX_SETTINGS_SELECT, "Main"), 1);
  EXPECT_EQ(call(HX_SETTINGS_SECTION_FAILED), 0);
  EXPECT_EQ(call(HX_SETTINGS_FIND_KEY, "size"), 1);
  EXPECT_EQ(call(HX_SETTINGS_READ_INT), 1);
  uint32_t value;
  std::memcpy(&value, rt.machine.memory.at(TEXT), 4);
  EXPECT_EQ(value, 640u);
  EXPECT_EQ(call(HX_SETTINGS_AT_LINE_END), 1);

  EXPECT_EQ(call(HX_SETTINGS_FIND_KEY, "who"), 1);
  rt.machine.regs.set_w(0x8E, 16);
  EXPECT_EQ(call(HX_SETTINGS_READ_STRING), 2);
  EXPECT_EQ(text_at(TEXT), "me");

  EXPECT_EQ(call(HX_SETTINGS_FIND_KEY, "raw"), 1);
  // "a b" needs 4 bytes with its ending 0. With 3, the line is cut to "a " and the status is -1.
  rt.machine.regs.set_w(0x8E, 3);
  EXPECT_EQ(call(HX_SETTINGS_READ_LINE), -1);
  EXPECT_EQ(text_at(TEXT), "a ");

  // That line was the section's last: the section is exhausted.
  EXPECT_EQ(call(HX_SETTINGS_DELETE_KEY, "raw"), 0);
  EXPECT_EQ(call(HX_SETTINGS_SELECT, "Main"), 1);
  EXPECT_EQ(call(HX_SETTINGS_DELETE_KEY, "raw"), 1);
  EXPECT_EQ(call(HX_SETTINGS_DELETE_SECTION), 0x5A5A5A5A);
  EXPECT_EQ(call(HX_SETTINGS_CLEAR), 0x5A5A5A5A);
  rt.machine.regs.set_w(0x8E, 16);
  EXPECT_EQ(call(HX_SETTINGS_NEXT_SECTION), 0);
}

TEST_F(SettingsServicesTest, DestinationsNeverReachPastTheirBlock) {
  ASSERT_EQ(call(HX_SETTINGS_LOAD, "x"), -1);
  call(HX_SETTINGS_ADD_SECTION, "S");
  call(HX_SETTINGS_PUT_TEXT, "k", "0123456789");
  // Sets up block 1 by hand with just 8 bytes: the key "k" at offset 0 and room for a result from
  // offset 4.
  MemoryBlock& block = rt.machine.blocks.entry(1);
  block.data.reset(new uint8_t[8]());
  block.size = 8;
  rt.machine.blocks.set_count(2);
  block.data[0] = 'k';
  block.data[1] = 0;
  rt.machine.regs.set_d(0x00, 1);  // SEG0 names the 8-byte block
  rt.machine.regs.set_d(0x3C, 0);
  rt.services.extended[HX_SETTINGS_FIND_KEY](rt);
  ASSERT_EQ(rt.machine.regs.d(0x40), 1u);
  rt.machine.regs.set_d(0x3C, 4);  // 4 bytes left in the block, capacity says 200
  rt.machine.regs.set_w(0x8E, 200);
  rt.services.extended[HX_SETTINGS_READ_LINE](rt);
  EXPECT_EQ(rt.machine.regs.sd(0x40), -1);
  // Offsets 4 to 7 take three characters and the ending 0, whatever the capacity in W[8E] says.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block.data.get() + 4)), "012");
  rt.machine.regs.set_d(0x3C, 6);                  // read_int needs 4 bytes: only 2 left, nothing written
  rt.services.extended[HX_SETTINGS_FIND_KEY](rt);  // key "" at offset 6 of the block
  rt.services.extended[HX_SETTINGS_READ_INT](rt);
  // The '2' is the third character READ_LINE stored, at 4 + 2 = 6. A 4-byte number here would need
  // offsets 6 to 9, but the block ends at 7.
  EXPECT_EQ(block.data[6], '2');
}

}  // namespace
}  // namespace orva
