// The picture services through their registers.
#include <gtest/gtest.h>

#include "dispatch/service_numbers.h"
#include "graphics/picture_services.h"
#include "pictures/jpeg_encoder.h"
#include "pictures/picture_fixture.h"

namespace orva {
namespace {

constexpr uint32_t NAME_ADDRESS = 0x1000;
// The value reads the same as 0xRRGGBB and as 0xBBGGRR, so checks with it do not depend on the
// colour order.
constexpr uint32_t MAGENTA = 0xFF00FF;

class PictureServicesTest : public test::PictureTest {
 protected:
  PictureServicesTest() {
    runtime().services.add(picture_service_rows());
    regs().set_b(0xEF, 0);
    // D3C carries the name's address in and the handle out, so a test that loads twice must set it
    // again before the second load.
    regs().set_d(0x3C, NAME_ADDRESS);
    // 3 x 1: magenta, black, white.
    test::write_bytes(resources.path() / "IMAGES" / "tri.bmp", test::bmp24({3, 1, {MAGENTA, 0, 0xFFFFFF}}));
  }
  // Changes only the text in memory; D3C still has to point at it when the service is called.
  void name(const std::string& n) { put_vm_text(NAME_ADDRESS, n); }
};

TEST_F(PictureServicesTest, LoadServicesReturnTheHandleInD3C) {
  name("tri");
  regs().set_b(0xEE, 2);
  call(SVC_BITMAP_LOAD_BMP);
  const uint32_t h = regs().d(0x3C);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(read_back(h).colours, (std::vector<uint32_t>{MAGENTA, 0, 0xFFFFFF}));
  EXPECT_TRUE(mask_of(h).empty());

  regs().set_d(0x3C, NAME_ADDRESS);
  name("missing");
  call(SVC_BITMAP_LOAD_BMP);
  EXPECT_EQ(regs().d(0x3C), 0u);
}

TEST_F(PictureServicesTest, KeyedLoadIgnoresKeyPoint2ForAnOldImage) {
  // Sets its registers afresh on each run, since D3C comes back holding a handle instead of the
  // address.
  auto keyed_load = [&] {
    name("tri");
    regs().set_d(0x3C, NAME_ADDRESS);
    regs().set_b(0xEE, 2);
    regs().set_w(0x8E, 0);  // key 1 at (0, 0): magenta
    regs().set_w(0x8C, 0);
    regs().set_w(0x8A, 2);  // key 2 at (2, 0): white
    regs().set_w(0x88, 0);
    call(SVC_BITMAP_LOAD_BMP_KEYED);
    return regs().d(0x3C);
  };
  set_image_version(2, 0);
  EXPECT_EQ(mask_of(keyed_load()), (std::vector<std::string>{"x.x"}));
  set_image_version(1, 0);
  // White at (2, 0) stays opaque here: only the colour under key 1 goes into the mask.
  EXPECT_EQ(mask_of(keyed_load()), (std::vector<std::string>{"x.."}));

  // Key point 1 is unsigned: 0xFFFF lies outside, so no mask at all.
  set_image_version(2, 0);
  name("tri");
  regs().set_d(0x3C, NAME_ADDRESS);
  regs().set_w(0x8E, 0xFFFF);
  call(SVC_BITMAP_LOAD_BMP_KEYED);
  // A key point outside the picture costs the mask, not the load.
  ASSERT_NE(regs().d(0x3C), 0u);
  EXPECT_TRUE(mask_of(regs().d(0x3C)).empty());
}

TEST_F(PictureServicesTest, PictureLoadTriesBmpThenJpeg) {
  test::write_bytes(resources.path() / "Backgnds" / "sky.jpg",
                    test::encode_jpeg({8, 8, std::vector<uint32_t>(64, 0x804020)}));
  // There is no sky.bmp, so a handle can only come from the JPEG.
  name("sky");
  regs().set_b(0xEE, 3);
  call(SVC_BITMAP_LOAD_PICTURE);
  const uint32_t h = regs().d(0x3C);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(read_back(h).width, 8u);

  const int in_use = slots_in_use();
  test::write_bytes(resources.path() / "Backgnds" / "broken.jpg", std::vector<uint8_t>{0xFF, 0xD8, 0xFF});
  name("broken");
  regs().set_d(0x3C, NAME_ADDRESS);
  call(SVC_BITMAP_LOAD_PICTURE);
  EXPECT_EQ(regs().d(0x3C), 0u);
  EXPECT_EQ(slots_in_use(), in_use);
}

TEST_F(PictureServicesTest, SaveServiceReportsInEE) {
  const uint32_t h = bitmap_create(bitmaps(), 2, 2);
  name("out");
  regs().set_d(0x3C, h);
  regs().set_d(0x38, NAME_ADDRESS);
  regs().set_b(0xEE, 2);
  call(SVC_BITMAP_SAVE_BMP);
  EXPECT_EQ(regs().b(0xEE), 1);
  // 54 bytes of headers, then two rows of 2 x 3 = 6 bytes, each padded to 8: 70 bytes.
  EXPECT_EQ(test::read_bytes(data.path() / "IMAGES" / "out.bmp").size(), 54u + 2 * 8);

  regs().set_d(0x3C, 99);  // no bitmap there
  // EE held the folder number on the way in and the result on the way out, so it needs its 2 back.
  regs().set_b(0xEE, 2);
  call(SVC_BITMAP_SAVE_BMP);
  EXPECT_EQ(regs().b(0xEE), 0);
}

}  // namespace
}  // namespace orva
