// Host information, math and notice services.
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "dispatch/service_numbers.h"
#include "services/host_info_services.h"
#include "support/runtime_fixture.h"

namespace orva {
namespace {

// Runs the host services against a fixture runtime and checks what they leave in registers, VM
// memory, blocks and the host's message list. Text services write at the place named by SEG0 and
// d(0x3C), which SetUp points at TEXT, while the math services take and return their value in
// g(0xA8). Folder names, the key name and the web address are runtime settings that a test assigns
// before its call. The functions that parse, format and build texts are also tested directly, with
// tables of edge cases.
class HostInfoTest : public test::RuntimeFixture {
 protected:
  static constexpr uint32_t TEXT = 0x4000;
  void SetUp() override {
    // The '#' fill shows any write past a text's ending 0 byte.
    std::memset(vm(TEXT), '#', 512);
    // Entry 0 is the VM memory itself, so d(0x3C) acts as a plain VM address.
    regs().set_d(reg::SEG0, 0);
    regs().set_d(0x3C, TEXT);
  }
  std::string result() { return vm_text(TEXT); }
};

TEST_F(HostInfoTest, FolderTextsAreCopiedWhole) {
  runtime().files.folders.data_folder = "/home/p/.local/share/Talvenor/Game/";
  runtime().files.folders.bundle_path = "/games/Game.app";
  call_extended(HX_GET_DATA_FOLDER);
  EXPECT_EQ(result(), "/home/p/.local/share/Talvenor/Game/");
  call_extended(HX_GET_BUNDLE_PATH);
  EXPECT_EQ(result(), "/games/Game.app");
  // The second text has 15 characters, so its 0 byte lands at offset 15, inside the older text.
  // The first had 35 and ended at offset 35, so neither call may touch offset 36.
  EXPECT_EQ(*vm(TEXT + 15), 0);
  EXPECT_EQ(*vm(TEXT + 36), '#');
}

TEST_F(HostInfoTest, CommandKeyNameIsARuntimeSetting) {
  call_extended(HX_GET_COMMAND_KEY_NAME);
  EXPECT_EQ(result(), "Ctrl");
  runtime().host_services.command_key_name = "Cmd";
  call_extended(HX_GET_COMMAND_KEY_NAME);
  EXPECT_EQ(result(), "Cmd");
  EXPECT_EQ(*vm(TEXT + 5), '#');
}

TEST_F(HostInfoTest, TextResultsStayInsideTheSeg0Block) {
  const uint32_t b = new_block(8, '#');
  runtime().files.folders.data_folder = "/a/rather/long/path/";
  regs().set_d(reg::SEG0, b);
  regs().set_d(0x3C, 2);
  call_extended(HX_GET_DATA_FOLDER);
  // Offset 2 of 8 leaves room for 6 bytes: five characters of the path and the 0 byte.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block(b)), 8), std::string("##/a/ra\0", 8));
  // An offset equal to the block's size leaves no room even for a 0 byte, so both calls must store
  // nothing.
  regs().set_d(0x3C, 8);
  call_extended(HX_GET_VERSION_TEXT);
  call_extended(HX_FORMAT_DOUBLE);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block(b)), 8), std::string("##/a/ra\0", 8));
}

// Parsing stops at the first part that is not a number: "3.x.1" gives 3, 0, 0 and its last 1 is
// not used. A fourth number is ignored, and a huge one is held at 1000000 without spoiling the
// parts after it.
TEST(OsRelease, LeadingNumbersOfTheKernelRelease) {
  const struct {
    const char* release;
    int major, minor, patch;
  } cases[] = {
      {"6.1.0-18-amd64", 6, 1, 0},
      {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
      {"4.19", 4, 19, 0},
      {"10.15.7", 10, 15, 7},
      {"", 0, 0, 0},
      {"abc", 0, 0, 0},
      {"3.x.1", 3, 0, 0},
      {"99999999999.2.3", 1000000, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.release);
    const OsVersion v = parse_os_release(c.release);
    EXPECT_EQ(v.major, c.major);
    EXPECT_EQ(v.minor, c.minor);
    EXPECT_EQ(v.patch, c.patch);
  }
}

TEST_F(HostInfoTest, VersionText) {
  EXPECT_EQ(version_text({10, 15, 7}), "ORVA 5.0 - Mac OS X 10.15.7");
  EXPECT_EQ(version_text({0, 0, 0}), "ORVA 5.0 - Mac OS X 0.0.0");
  call_extended(HX_GET_VERSION_TEXT);
  EXPECT_EQ(result(), version_text(running_os_version()));
  EXPECT_GT(running_os_version().major, 0);
}

// The 31-byte limit takes decimals away first: 1e20 has 21 digits and a point, which leaves 9
// decimals, and a minus sign costs one more. 1e300 is cut within its whole digits.
TEST(FormatDoubleText, SixteenDecimalsAtMost31Bytes) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {0.5, "0.5000000000000000"},
      {-2.0, "-2.0000000000000000"},
      {1e20, "100000000000000000000.000000000"},
      {-1e20, "-100000000000000000000.00000000"},
      {1.0 / 3.0, "0.3333333333333333"},
      {0.0, "0.0000000000000000"},
      {INFINITY, "inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_double_text(c.value), c.expected) << c.value;
  EXPECT_EQ(format_double_text(1e300).size(), 31u);
}

TEST_F(HostInfoTest, FormatDoubleWritesG_A8) {
  regs().set_g(0xA8, -2.0);
  call_extended(HX_FORMAT_DOUBLE);
  EXPECT_EQ(result(), "-2.0000000000000000");
  EXPECT_EQ(regs().g(0xA8), -2.0);
}

TEST_F(HostInfoTest, MathFunctions) {
  const struct {
    uint8_t sub;
    double argument, expected;
  } cases[] = {
      {HX_MATH_SIN, 0.0, 0.0},
      {HX_MATH_SIN, std::numbers::pi / 2, 1.0},
      {HX_MATH_COS, 0.0, 1.0},
      {HX_MATH_COS, std::numbers::pi, -1.0},
      {HX_MATH_ACOS, 1.0, 0.0},
      {HX_MATH_ACOS, -1.0, std::numbers::pi},
      {HX_MATH_ASIN, 1.0, std::numbers::pi / 2},
      {HX_MATH_ASIN, -0.5, std::asin(-0.5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.sub) << " of " << c.argument);
    // The result replaces the argument in the same register, so it is set afresh for each case.
    regs().set_g(0xA8, c.argument);
    call_extended(c.sub);
    EXPECT_DOUBLE_EQ(regs().g(0xA8), c.expected);
  }
  // Arguments outside -1 to 1 have no arc sine or arc cosine, and the register then holds a NaN.
  for (uint8_t sub : {HX_MATH_ASIN, HX_MATH_ACOS}) {
    for (double outside : {2.0, -1.5}) {
      regs().set_g(0xA8, outside);
      call_extended(sub);
      EXPECT_TRUE(std::isnan(regs().g(0xA8))) << int(sub) << " of " << outside;
    }
  }
}

TEST_F(HostInfoTest, CopyNoticeShowsTheMessageAndSetsD38) {
  runtime().files.folders.web_address = "https://games.example.org/firefly";
  // 0xFFFFFFFE already reads as -2; the other two starting values prove that the call writes the
  // register.
  for (uint32_t before : {0u, 0x12345678u, 0xFFFFFFFEu}) {
    regs().set_d(0x38, before);
    call(SVC_SHOW_COPY_NOTICE);
    EXPECT_EQ(regs().sd(0x38), -2);
  }
  ASSERT_EQ(host().messages.size(), 3u);
  EXPECT_EQ(host().messages[0],
            "Sorry, the \"Make a copy\" feature is not supported on\n"
            "the Mac version of this game.\n\n"
            "Please pass this website to your friends: https://games.example.org/firefly");
}

TEST(CopyNotice, AGameWithoutAnAddressGetsTheBuildsOrNone) {
  const std::string build_address = ORVA_TEST_MAKER_WEB_ADDRESS;
  const std::string notice = copy_notice_text("");
  if (build_address.empty()) {
    EXPECT_EQ(notice, "Sorry, the \"Make a copy\" feature is not supported on\nthe Mac version of this game.");
  } else {
    // The 2 counts the ": " that stands before the address at the end of the notice.
    EXPECT_EQ(notice.substr(notice.size() - build_address.size() - 2), ": " + build_address);
  }
}

}  // namespace
}  // namespace orva
