// The content makers' drawing helpers: gradients, noise, masks and FreeType
// text with letter spacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/noise.h"
#include "media/compose.h"
#include "tools/content/draw2d.h"

namespace {

TEST(Draw2D, GradientEndsMiddleAndClamp) {
    const GradientStop stops[] = {{0.0f, Rgb(0x000000)}, {0.5f, Rgb(0xc86432)}, {1.0f, Rgb(0xffffff)}};
    struct Case {
        float t;
        uint32_t expected;
    };
    // At 0.25 the colour is halfway from black to the middle stop, so c8, 64, 32 become 64, 32, 19
    // (200, 100, 50 halved). Values outside 0 to 1 take the nearest end stop.
    const Case cases[] = {
        {-1.0f, Rgb(0x000000)}, {0.0f, Rgb(0x000000)}, {0.25f, Rgb(0x643219)},
        {0.5f, Rgb(0xc86432)},  {1.0f, Rgb(0xffffff)}, {2.0f, Rgb(0xffffff)},
    };
    for (const Case& c : cases) EXPECT_EQ(GradientAt(stops, 3, c.t), c.expected) << "t = " << c.t;
    EXPECT_EQ(LerpColour(Rgb(0x102030), Rgb(0x203040), 5.0f), Rgb(0x203040));
    EXPECT_EQ(LerpColour(Rgb(0x102030), Rgb(0x203040), -5.0f), Rgb(0x102030));
}

// The first row sits at 0 and the last at 1, so with five rows row 2 is at 0.5: halfway from 0x10
// to 0xf0 is 0x80. Pixels are indexed as row * width + column.
TEST(Draw2D, VerticalGradientRunsTopToBottom) {
    Image img = AllocImage(3, 5);
    const GradientStop stops[] = {{0.0f, Rgb(0x000010)}, {1.0f, Rgb(0x0000f0)}};
    FillVerticalGradient(img, stops, 2);
    EXPECT_EQ(img.pixels[0], Rgb(0x000010));
    EXPECT_EQ(img.pixels[2], Rgb(0x000010));
    EXPECT_EQ(img.pixels[2 * 3 + 1], Rgb(0x000080));
    EXPECT_EQ(img.pixels[4 * 3 + 2], Rgb(0x0000f0));
    FreeImage(img);
}

TEST(Draw2D, NoiseIsInRangeRepeatableAndSmooth) {
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 4000; i++) {
        // This lays the samples out 97 to a row, with x from -5 to about 11.6 and y from -3 to
        // about 9.8, so negative coordinates are covered too.
        float x = (float)(i % 97) * 0.173f - 5.0f, y = (float)(i / 97) * 0.311f - 3.0f;
        float v = ValueNoise(x, y, 42), f = FractalNoise(x, y, 4, 42);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        ASSERT_EQ(v, ValueNoise(x, y, 42));
        // Smooth: a tiny step moves the value a little.
        ASSERT_NEAR(ValueNoise(x + 0.001f, y, 42), v, 0.01f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // A constant would pass every check in the loop; the spread shows that the noise really
    // varies.
    EXPECT_LT(lo, 0.2f);
    EXPECT_GT(hi, 0.8f);
    EXPECT_NE(ValueNoise(0.5f, 0.5f, 1), ValueNoise(0.5f, 0.5f, 2));
}

TEST(Draw2D, BlurSpreadsAndKeepsTheSum) {
    Mask m = MakeMask(9, 9);
    // Radius 1 averages a 3x3 box, and 252 / 9 is exactly 28, so no rounding disturbs the sum.
    m.cover[4 * 9 + 4] = 252;
    BlurMask(m, 1, 1);
    for (int y = 0; y < 9; y++)
        for (int x = 0; x < 9; x++) {
            bool inside = x >= 3 && x <= 5 && y >= 3 && y <= 5;
            EXPECT_EQ(m.cover[y * 9 + x], inside ? 28 : 0) << x << "," << y;
        }
    // At the edges the box reads the border again instead of running off.
    Mask edge = MakeMask(4, 1);
    edge.cover = {255, 0, 0, 0};
    // Radius 2 reads five cells. For cell 0 the two beyond the border repeat its 255, giving three
    // of five. Cell 3 sees only zeros, and the single row averaged with itself stays the same.
    BlurMask(edge, 2, 1);
    EXPECT_EQ(edge.cover[0], 153);  // (255 * 3) / 5, rounded
    EXPECT_EQ(edge.cover[3], 0);
}

TEST(Draw2D, MasksBlendAndAddWithSaturation) {
    Image img = AllocImage(2, 1);
    FillImage(img, Rgb(0x808080));
    Mask m = MakeMask(2, 1);
    m.cover = {255, 0};
    BlendMask(img, m, Rgb(0x204060), 255);
    EXPECT_EQ(img.pixels[0], Rgb(0x204060));
    EXPECT_EQ(img.pixels[1], Rgb(0x808080));
    // Each channel must stop at 255 by itself; a plain addition of the packed colours would carry
    // into the neighbouring channel.
    AddMask(img, m, Rgb(0xffffff), 255);
    EXPECT_EQ(img.pixels[0], Rgb(0xffffff));
    // Cover 128 of 255 with black leaves 127/255 of 0x80, about 63.7, which rounds to 0x40.
    m.cover = {0, 128};
    BlendMask(img, m, Rgb(0x000000), 255);
    EXPECT_EQ(img.pixels[1], Rgb(0x404040));
    FreeImage(img);
}

TEST(Draw2D, PixelWritesAndSpotsClipAtTheEdges) {
    Image img = AllocImage(8, 8);
    FillImage(img, Rgb(0x000000));
    // None of these positions is inside the picture, as one coordinate is always negative. Without
    // clipping, x = -5, y = 5 would land on index 35, the very pixel checked at the end.
    for (int i = -20; i < 28; i += 3) {
        BlendPixel(img, i, -i, Rgb(0xffffff), 255);
        AddPixel(img, -i, i, Rgb(0xffffff), 255);
    }
    // The centres lie on opposite corners, so most of each spot falls outside. The pixel at 3,4 is
    // 5 away from this one, at the very rim of its radius.
    AddGlowSpot(img, 0.0f, 0.0f, 5.0f, Rgb(0x0000ff), 255);
    AddGlowSpot(img, 8.0f, 8.0f, 5.0f, Rgb(0xff0000), 255);
    EXPECT_GT(ColourB(img.pixels[0]), 150);
    EXPECT_GT(ColourR(img.pixels[63]), 150);
    EXPECT_EQ(img.pixels[4 * 8 + 3] & 0xFFFFFF, 0u);  // far from both spots
    FreeImage(img);
}

// Without the font package these tests are skipped, not failed. TearDown still runs after a skip,
// so CloseFont also gets a font that was never opened.
class Draw2DText : public ::testing::Test {
protected:
    void SetUp() override {
        if (FindFontFile("DejaVuSans.ttf").empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        ASSERT_TRUE(OpenFont(font, "DejaVuSans.ttf"));
    }
    void TearDown() override { CloseFont(font); }
    TextFont font;
};

TEST_F(Draw2DText, SpacingAddsBetweenLettersOnly) {
    const char* text = "Vormark";
    int plain = TextWidth(font, 20, text, 0);
    EXPECT_GT(plain, 40);
    // Seven letters have six gaps, so spacing 4 adds 24 pixels. One letter has no gap, and empty
    // text is 0 wide, not a negative gap.
    for (int spacing : {1, 4, 11}) EXPECT_EQ(TextWidth(font, 20, text, spacing), plain + spacing * 6);
    EXPECT_EQ(TextWidth(font, 20, "V", 9), TextWidth(font, 20, "V", 0));
    EXPECT_EQ(TextWidth(font, 20, "", 5), 0);
    // Twice the size need not give exactly twice the width once glyph advances are rounded, so
    // half as much again is enough.
    EXPECT_GT(TextWidth(font, 40, text, 0), plain * 3 / 2);
}

TEST_F(Draw2DText, RenderedTextIsAntialiasedAndSitsOnItsLine) {
    Mask m = MakeMask(200, 60);
    int x = 10, baseline = 40, width = TextWidth(font, 24, "Talvren", 3);
    RenderText(m, font, 24, x, baseline, "Talvren", 3);
    // The limits start beyond the 200x60 mask, so the first covered pixel replaces them. If
    // nothing were drawn, maxX would stay at -1 and fail the check on the right end.
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1, partial = 0;
    for (int y = 0; y < m.height; y++)
        for (int px = 0; px < m.width; px++) {
            int c = m.cover[y * m.width + px];
            if (!c) continue;
            minX = std::min(minX, px);
            maxX = std::max(maxX, px);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            if (c < 255) partial++;
        }
    EXPECT_GE(minX, x - 1);
    EXPECT_LE(maxX, x + width + 1);
    // The last letter may end a few pixels short of its advance, hence the slack of 4.
    EXPECT_GE(maxX, x + width - 4);
    EXPECT_LE(maxY, baseline);  // no descenders in "Talvren"
    EXPECT_GE(minY, baseline - TextAscent(font, 24));
    EXPECT_GT(partial, 20) << "edges should be antialiased";
}

TEST_F(Draw2DText, TextPastTheEdgesIsClipped) {
    Mask m = MakeMask(16, 8);
    // This line starts left of the mask with its baseline at row 4, so letters are cut at the left
    // and top; the next one has its baseline far below the eight rows.
    RenderText(m, font, 30, -12, 4, "Wide text", 2);
    RenderText(m, font, 30, 10, 40, "Wide text", 2);
    int covered = 0;
    for (uint8_t c : m.cover) covered += c != 0;
    EXPECT_GT(covered, 0) << "the part of the first line inside the mask is drawn";
    // A line wholly above the picture leaves it untouched.
    Image img = AllocImage(16, 8);
    FillImage(img, 0);
    DrawText(img, font, 30, -40, -3, "Vormark", Rgb(0xffffff), 0);
    for (int i = 0; i < 16 * 8; i++) ASSERT_EQ(img.pixels[i], 0u) << i;
    FreeImage(img);
}

// This needs no fixture, since the failure it checks does not depend on an installed font.
TEST(Draw2DFont, MissingFontSaysWhatToInstall) {
    TextFont font;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenFont(font, "NoSuchFace-Regular.ttf"));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("NoSuchFace-Regular.ttf"), std::string::npos) << said;
    EXPECT_NE(said.find("fonts-dejavu-core"), std::string::npos) << said;
    EXPECT_EQ(font.face, nullptr);
    // A font that failed to open can still be measured: with a null face the width is 0.
    EXPECT_EQ(TextWidth(font, 12, "abc", 0), 0);
}

}  // namespace
