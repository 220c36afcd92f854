#include "base/byte_order.h"

#include <gtest/gtest.h>

namespace orva {
namespace {

TEST(ByteOrder, ReadsBothOrdersFromTheSameBytes) {
  constexpr uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0xFE};
  static_assert(read_le16(bytes) == 0x3412 && read_be16(bytes) == 0x1234);
  static_assert(read_le32(bytes) == 0x78563412 && read_be32(bytes) == 0x12345678);
  static_assert(read_be24(bytes) == 0x123456);
  // The top byte is not taken as a sign.
  EXPECT_EQ(read_le32(bytes + 1), 0xFE785634u);
  EXPECT_EQ(read_be16(bytes + 3), 0x78FEu);
}

}  // namespace
}  // namespace orva
