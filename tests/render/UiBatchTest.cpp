#include <gtest/gtest.h>

#include <string>

#include "render/FontAtlas.h"
#include "render/UiBatch.h"

namespace horde {
namespace {

// An icon turned by a quarter turn is the same glyph's quad with its box turned: the quad swaps width and
// height, and each corner shows the texture corner that was one step clockwise of it.
TEST(UiBatchIcon, AQuarterTurnTurnsTheGlyphInsideItsBox) {
    FontAtlas font;
    std::string error;
    ASSERT_TRUE(font.Build(HORDE_SYSTEM_FONT, &error)) << error;
    UiBatch batch(font);
    const Rect box{0, 0, 200, 200};
    const uint32_t hand = 0x261B;  // a glyph wider than tall
    batch.AddIcon(Mat4(1.0f), box, hand, Color::White(), Color::Clear(), 0);
    batch.AddIcon(Mat4(1.0f), box, hand, Color::White(), Color::Clear(), 0, 1);
    batch.AddIcon(Mat4(1.0f), box, hand, Color::White(), Color::Clear(), 0, -3);
    ASSERT_EQ(batch.quadCount(), 3u);
    const auto& v = batch.vertices();
    const float width = v[1].x - v[0].x, height = v[2].y - v[1].y;
    ASSERT_GT(width, height);
    EXPECT_NEAR(v[5].x - v[4].x, height, 1e-3f);
    EXPECT_NEAR(v[6].y - v[5].y, width, 1e-3f);
    for (int turned : {4, 8}) {
        SCOPED_TRACE(turned);
        for (int corner = 0; corner < 4; ++corner) {
            const auto& plain = v[static_cast<size_t>((corner + 3) % 4)];
            const auto& t = v[static_cast<size_t>(turned + corner)];
            EXPECT_EQ(t.u, plain.u) << "corner " << corner;
            EXPECT_EQ(t.v, plain.v) << "corner " << corner;
        }
    }
}

}  // namespace
}  // namespace horde
