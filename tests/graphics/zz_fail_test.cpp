#include "graphics_fixture.h"
#include "graphics/drawing.h"
namespace orva::test { TEST_F(GraphicsTest, Deliberate) { uint32_t h = make_bitmap(5, 4); draw_ellipse(rt, h, 0,0,5,4, RED, GREEN); EXPECT_TRUE(false); } }
