// The 2D operations against the plain per-byte formulas of compose_ref.h,
// over random pixels, odd sizes (so every SIMD loop ends in a scalar tail)
// and factors that exercise the masking of the factor argument.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "driver/demo.h"
#include "media/compose.h"
#include "media/compose_ref.h"
#include "tests/test_util.h"

namespace {

// Used both for equal-sized images and, through SizePair, for destination and source of different
// sizes.
struct Shape { int w, h; };
// 1, 3, 7, 13, 17 and 641 pixels in one row, and odd rectangles.
const Shape kShapes[] = {{1, 1}, {3, 1}, {7, 1}, {13, 1}, {17, 1}, {641, 1},
                         {13, 7}, {31, 17}, {641, 3}, {5, 9}};
// The large values separate the two ways a factor is reduced. 0x1FF00 has low eight bits 0, which
// is what a fade uses, while its low sixteen bits, 0xFF00, read as -256 for a crossfade. 65791 is
// 65536 + 255, so both reductions give 255.
const int kFactors[] = {0, 1, 2, 127, 128, 200, 254, 255, 256, 257, -1, -2, -255, -256,
                        1000, 65535, 65536, 65791, 0x1FF00, 0x7FFF, 0x8000, 0x10080};

// Each test starts its own generator from a fixed seed, so its pixels do not depend on which tests
// ran before it.
std::mt19937 Rng(uint32_t seed) { return std::mt19937(seed); }

// Random words with extreme bytes (0, 1, 254, 255) mixed in, so saturation
// and the 255 * 255 corner are hit often.
uint32_t RandomPixel(std::mt19937& rng) {
    static const uint8_t extremes[] = {0, 1, 254, 255};
    uint32_t p = 0;
    // Each byte comes from its own draw, one per loop step, so the sequence for a seed is fixed.
    // Bits 8 and 9 decide whether to take an extreme, bits 0 and 1 pick it, and bits 16 to 23 are
    // the ordinary value; the fields do not overlap.
    for (int sh = 0; sh < 32; sh += 8) {
        uint32_t r = rng();
        uint32_t b = (r & 0x300) == 0 ? extremes[r & 3] : (r >> 16) & 0xFF;
        p |= b << sh;
    }
    return p;
}

// An Image that owns its block and frees it at the end of the test.
struct TestImage {
    // The functions under test work on this member directly, and ScaleImage changes its size. The
    // destructor frees whatever block it refers to at the end.
    Image img;
    TestImage(int w, int h, std::mt19937& rng) : img(AllocImage(w, h)) {
        for (size_t i = 0; i < Count(); i++) img.pixels[i] = RandomPixel(rng);
    }
    TestImage(int w, int h, uint32_t value) : img(AllocImage(w, h)) {
        for (size_t i = 0; i < Count(); i++) img.pixels[i] = value;
    }
    ~TestImage() { FreeImage(img); }
    // A copy would refer to the same block, and both destructors would free it.
    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;
    // Computed from the current size, so it stays right after ScaleImage. The cast comes first so
    // that the product is formed in size_t.
    size_t Count() const { return (size_t)img.width * img.height; }
    std::vector<uint32_t> Copy() const { return std::vector<uint32_t>(img.pixels, img.pixels + Count()); }
    // There is no bounds check: x and y must lie inside the image.
    uint32_t At(int x, int y) const { return img.pixels[(size_t)y * img.width + x]; }
};

// Sets ScreenHeight for a test and restores the whole Screen state:
// DrawImage must not depend on it.
struct ScreenHeightGuard {
    // As a member this is constructed before the constructor body assigns ScreenHeight, so it sees
    // the old state. Setting the height any earlier would make the changed value the one that is
    // restored.
    ScreenGuard screen;
    explicit ScreenHeightGuard(int h) { ScreenHeight = h; }
};

// The length comes from want, so got must hold at least that many pixels. A failing ASSERT_EQ
// returns from this helper only; the calling test goes on with its next statement.
void ExpectSame(const std::vector<uint32_t>& want, const uint32_t* got, const char* what) {
    for (size_t i = 0; i < want.size(); i++)
        ASSERT_EQ(want[i], got[i]) << what << " differs at pixel " << i << " of " << want.size();
}

}  // namespace

TEST(FadeToColor, MatchesFormulaForEveryFactorAndSize) {
    std::mt19937 rng = Rng(1);
    const uint32_t colours[] = {0, 0xFFFFFFFF, PackColor(0, 0, 0, 255), 0x80FF0001, (uint32_t)rng(), (uint32_t)rng()};
    for (const Shape& s : kShapes)
        for (int factor : kFactors)
            for (uint32_t colour : colours) {
                TestImage img(s.w, s.h, rng);
                // FadeToColor works in place, so the starting pixels have to be copied before the
                // call.
                std::vector<uint32_t> want = img.Copy();
                RefFadeRun(want.data(), want.size(), factor, colour);
                FadeToColor(img.img, factor, colour);
                SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " factor " << factor
                                                << " colour " << std::hex << colour);
                ExpectSame(want, img.img.pixels, "fade");
            }
}

TEST(FadeToColor, FullFactorTowardBlackNeverReaches255) {
    TestImage img(13, 3, 0xFFFFFFFFu);
    FadeToColor(img.img, 255, 0);
    // The two weights add up to 255 but the shift divides by 256, so a full byte becomes 255 * 255
    // >> 8 = 65025 >> 8 = 254, or 0xFE.
    for (size_t i = 0; i < img.Count(); i++) EXPECT_EQ(img.img.pixels[i], 0xFEFEFEFEu);
}

TEST(FadeToColor, ZeroFactorGivesColourTimes255Over256) {
    std::mt19937 rng = Rng(2);
    // The random start shows that at factor 0 the old pixels have no influence on the result.
    TestImage img(17, 3, rng);
    FadeToColor(img.img, 0, PackColor(0, 0, 0, 255));
    for (size_t i = 0; i < img.Count(); i++) EXPECT_EQ(img.img.pixels[i], 0xFE000000u);
}

TEST(FadeToColor, OnlyTheLowEightBitsOfTheFactorCount) {
    std::mt19937 rng = Rng(3);
    TestImage a(641, 1, rng);
    TestImage b(641, 1, 0u);
    // Both images must start equal, or a difference at the end would say nothing about the
    // factors.
    memcpy(b.img.pixels, a.img.pixels, a.Count() * 4);
    FadeToColor(a.img, 256, 0x11223344);
    FadeToColor(b.img, 0, 0x11223344);
    ExpectSame(b.Copy(), a.img.pixels, "256 against 0");
    // The first round left both images equal, so the second can carry on from them without a new
    // copy.
    FadeToColor(a.img, 0x1FF00 + 77, 0x55);
    FadeToColor(b.img, 77, 0x55);
    ExpectSame(b.Copy(), a.img.pixels, "0x1FF4D against 77");
}

TEST(CrossfadeImage, MatchesFormulaForEveryFactorAndSize) {
    std::mt19937 rng = Rng(4);
    for (const Shape& s : kShapes)
        for (int factor : kFactors) {
            TestImage dst(s.w, s.h, rng), src(s.w, s.h, rng);
            std::vector<uint32_t> want = dst.Copy();
            RefCrossfadeRun(want.data(), src.img.pixels, want.size(), factor);
            // The source is compared as well, to catch a crossfade that writes to the wrong image.
            std::vector<uint32_t> srcBefore = src.Copy();
            CrossfadeImage(dst.img, src.img, factor);
            SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " factor " << factor);
            ExpectSame(want, dst.img.pixels, "crossfade");
            ExpectSame(srcBefore, src.img.pixels, "crossfade source");
        }
}

TEST(CrossfadeImage, NegativeFactorChangesNothingAndLargeFactorCopies) {
    std::mt19937 rng = Rng(5);
    TestImage dst(31, 17, rng), src(31, 17, rng);
    std::vector<uint32_t> before = dst.Copy();
    CrossfadeImage(dst.img, src.img, -1);
    ExpectSame(before, dst.img.pixels, "factor -1");
    CrossfadeImage(dst.img, src.img, 65535);  // low 16 bits read as -1
    ExpectSame(before, dst.img.pixels, "factor 65535");
    // 0x10000 + 255 has 255 in its low sixteen bits and so copies like a plain 255. Each factor
    // gets a new random destination, so a copy left by the previous one cannot hide a call that
    // does nothing.
    for (int factor : {255, 1000, 0x10000 + 255}) {
        TestImage d2(31, 17, rng);
        CrossfadeImage(d2.img, src.img, factor);
        SCOPED_TRACE(factor);
        ExpectSame(src.Copy(), d2.img.pixels, "exact copy");
    }
}

namespace {
// Differently sized pairs: one dimension smaller, the other larger, both
// smaller, and the layer scaled to 1151x863 over the 1152x864 Screen in
// small (each width odd somewhere, so the SIMD loops end in scalar tails).
struct SizePair { Shape dst, src; };
// Each entry gives the destination first, then the source. No pair has equal sizes, which matters
// to the AddImage test, because equal sizes follow the pair rule there.
const SizePair kMismatched[] = {
    {{18, 10}, {17, 9}}, {{17, 9}, {18, 10}}, {{21, 13}, {7, 5}}, {{7, 5}, {21, 13}},
    {{9, 9}, {5, 3}},    {{13, 4}, {31, 2}},  {{31, 2}, {13, 4}}, {{33, 7}, {33, 5}},
    {{33, 5}, {33, 7}},  {{40, 3}, {37, 3}},
};

// The pixel op applied at every (x, y) both images have, written out per
// pixel; every other destination pixel keeps its value.
template <class Op>
std::vector<uint32_t> RefOverCommonRectangle(const TestImage& dst, const TestImage& src, Op op) {
    // Must run before the operation under test, since it reads the destination's old pixels. The
    // op receives the source pixel first and the destination pixel second.
    std::vector<uint32_t> want = dst.Copy();
    for (int y = 0; y < dst.img.height && y < src.img.height; y++)
        for (int x = 0; x < dst.img.width && x < src.img.width; x++)
            want[(size_t)y * dst.img.width + x] = op(src.At(x, y), dst.At(x, y));
    return want;
}
}  // namespace

// Images of different sizes meet at their top-left corners: pixel (x, y) of
// the source goes onto pixel (x, y) of the destination, row by row, never
// onto the next row's start. Blocks of exactly the image size, so ASan
// catches any access past them.
TEST(CrossfadeImage, DifferentSizesMeetPixelForPixelOverTheCommonRectangle) {
    std::mt19937 rng = Rng(6);
    for (const SizePair& p : kMismatched)
        for (int factor : {0, 100, 254, 255, 300, -1}) {
            TestImage dst(p.dst.w, p.dst.h, rng), src(p.src.w, p.src.h, rng);
            int f = factor;
            // The ends are decided before the formula: -1 keeps the destination, 255 and 300 give
            // the source, and only 0, 100 and 254 reach RefCrossfadePixel.
            std::vector<uint32_t> want = RefOverCommonRectangle(dst, src, [f](uint32_t s, uint32_t d) {
                return f < 0 ? d : f >= 255 ? s : RefCrossfadePixel(s, d, (uint32_t)f);
            });
            CrossfadeImage(dst.img, src.img, factor);
            SCOPED_TRACE(testing::Message() << p.dst.w << "x" << p.dst.h << " from " << p.src.w
                                            << "x" << p.src.h << " factor " << factor);
            ExpectSame(want, dst.img.pixels, "crossfade");
        }
}

TEST(AddImage, MatchesFormulaAndLeavesAnOddLastPixel) {
    std::mt19937 rng = Rng(7);
    for (const Shape& s : kShapes) {
        TestImage dst(s.w, s.h, rng), src(s.w, s.h, rng);
        std::vector<uint32_t> want = dst.Copy(), before = want;
        // Pairs are counted over the whole image, not per row. A 13x7 image has 91 pixels, so 45
        // pairs cover 90 and only the very last pixel stays as it was; a 1x1 image has no pair and
        // does not change.
        size_t pairs = src.Count() / 2;
        RefAddRun(want.data(), src.img.pixels, pairs * 2);
        AddImage(src.img, dst.img);
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        ExpectSame(want, dst.img.pixels, "add");
        // States the rule for the odd pixel directly, without relying on RefAddRun.
        if (src.Count() % 2) {
            EXPECT_EQ(dst.img.pixels[src.Count() - 1], before.back());
        }
    }
}

TEST(AddImage, SaturatesAt255) {
    // The channels cover the cases around the limit: 100 + 200 passes it by far, 100 + 0 stays
    // below, 100 + 155 lands exactly on 255 and 100 + 156 passes it by one.
    TestImage dst(3, 1, PackColor(100, 100, 100, 100)), src(3, 1, PackColor(200, 0, 155, 156));
    AddImage(src.img, dst.img);
    EXPECT_EQ(dst.img.pixels[0], PackColor(255, 100, 255, 255));
    EXPECT_EQ(dst.img.pixels[2], PackColor(100, 100, 100, 100));  // odd last pixel
}

// The city layer at 1152x864 is 1151x863: added over the rectangle both
// cover, each row onto its own row, so the picture is not sheared. Every
// pixel of that rectangle is added (no pair rule: it holds for equal sizes).
TEST(AddImage, DifferentSizesMeetPixelForPixelOverTheCommonRectangle) {
    std::mt19937 rng = Rng(8);
    for (const SizePair& p : kMismatched) {
        TestImage dst(p.dst.w, p.dst.h, rng), src(p.src.w, p.src.h, rng);
        std::vector<uint32_t> want = RefOverCommonRectangle(dst, src, RefAddPixel);
        AddImage(src.img, dst.img);
        SCOPED_TRACE(testing::Message() << p.dst.w << "x" << p.dst.h << " from " << p.src.w << "x"
                                        << p.src.h);
        ExpectSame(want, dst.img.pixels, "add");
    }
}

TEST(AddImage, ScaledLayerOverTheLargerScreenKeepsItsColumns) {
    // A source with one bright column: after the add that column is still
    // one column, straight down, not a diagonal.
    TestImage dst(1152, 864, 0u), src(1151, 863, 0u);
    // If the layer were added as one continuous run, source index 1151 * y + 500 would land in
    // column 500 - y of the wider destination: column 499 in row 1, 498 in row 2, and so on.
    for (int y = 0; y < 863; y++) src.img.pixels[(size_t)y * 1151 + 500] = 0x00FFFFFFu;
    AddImage(src.img, dst.img);
    // The destination's last row and last column lie outside the source and must stay 0.
    for (int y = 0; y < 864; y++)
        for (int x = 0; x < 1152; x++)
            ASSERT_EQ(dst.At(x, y), x == 500 && y < 863 ? 0x00FFFFFFu : 0u) << x << "," << y;
}

TEST(FillImage, StoresTheValueEverywhere) {
    for (const Shape& s : kShapes)
        for (uint32_t v : {0u, 0xFFFFFFFFu, 0x12345678u}) {
            // XOR with v and a nonzero constant gives a start value that differs from v in each
            // case, so a pixel that FillImage missed cannot pass by chance.
            TestImage img(s.w, s.h, 0xDEADBEEFu ^ v ^ 1u);
            FillImage(img.img, v);
            for (size_t i = 0; i < img.Count(); i++) ASSERT_EQ(img.img.pixels[i], v) << i;
        }
}

TEST(AlphaBlendRows, MatchesFormulaOverRandomRectangles) {
    std::mt19937 rng = Rng(9);
    for (int round = 0; round < 60; round++) {
        int dw = 1 + rng() % 70, dh = 1 + rng() % 9, sw = 1 + rng() % 70, sh = 1 + rng() % 9;
        // The rectangle is at least 1x1 and no larger than the smaller image in each direction,
        // which keeps the moduli below at 1 or more.
        int w = 1 + rng() % (dw < sw ? dw : sw), h = 1 + rng() % (dh < sh ? dh : sh);
        // With dw = 10 and w = 4, x is 0 to 6, so x + w never passes the image's edge. The source
        // offsets follow the same rule.
        int x = rng() % (dw - w + 1), y = rng() % (dh - h + 1);
        int sx = rng() % (sw - w + 1), sy = rng() % (sh - h + 1);
        TestImage dst(dw, dh, rng), src(sw, sh, rng);
        std::vector<uint32_t> want = dst.Copy();
        for (int i = 0; i < h; i++)
            for (int j = 0; j < w; j++)
                want[(size_t)(y + i) * dw + x + j] = RefBlendPixel(src.At(sx + j, sy + i), dst.At(x + j, y + i));
        AlphaBlendRows(dst.img, src.img, x, y, sx, sy, w, h);
        SCOPED_TRACE(testing::Message() << "round " << round);
        ExpectSame(want, dst.img.pixels, "blend");
    }
}

TEST(AlphaBlendRows, TopByteFollowsTheColourFormula) {
    TestImage dst(5, 1, 0x80402010u), src(5, 1, 0xC0FF00FFu);
    AlphaBlendRows(dst.img, src.img, 0, 0, 0, 0, 5, 1);
    // Worked out with a = 192: top is (128 * 63 + 192 * 192) >> 8 = 175, red 207, green 7 and blue
    // 195. The top byte is mixed like a colour and is not copied or forced to 255.
    uint32_t a = 0xC0, top = (0x80 * (255 - a) + 0xC0 * a) >> 8;
    uint32_t r = (0x40 * (255 - a) + 0xFF * a) >> 8, g = (0x20 * (255 - a)) >> 8;
    uint32_t b = (0x10 * (255 - a) + 0xFF * a) >> 8;
    for (int i = 0; i < 5; i++) EXPECT_EQ(dst.img.pixels[i], top << 24 | r << 16 | g << 8 | b);
}

TEST(DrawImage, LeftClipDrawsTheVisibleColumns) {
    ScreenHeightGuard guard(480);
    std::mt19937 rng = Rng(10);
    TestImage dst(320, 20, 0x01010101u), src(100, 10, rng);
    DrawImage(dst.img, src.img, -10, 4);
    for (int yy = 0; yy < 20; yy++)
        for (int xx = 0; xx < 320; xx++) {
            // At x = -10 the first ten source columns fall off the left edge, so destination
            // column 0 shows source column 10 and 90 of the 100 columns remain.
            bool inside = xx < 90 && yy >= 4 && yy < 14;
            ASSERT_EQ(dst.At(xx, yy), inside ? src.At(xx + 10, yy - 4) : 0x01010101u) << xx << "," << yy;
        }
}

TEST(DrawImage, BottomClipDrawsTheRowsThatFit) {
    ScreenHeightGuard guard(240);
    std::mt19937 rng = Rng(11);
    TestImage dst(320, 240, 0u), src(64, 64, rng);
    // The source would end at row 264, so its last 24 rows do not fit.
    DrawImage(dst.img, src.img, 7, 200);
    // Rows 200..239 (40 rows) hold the source's rows 0..39; nothing else changes.
    for (int yy = 0; yy < 240; yy++)
        for (int xx = 0; xx < 320; xx++) {
            bool inside = xx >= 7 && xx < 71 && yy >= 200;
            ASSERT_EQ(dst.At(xx, yy), inside ? src.At(xx - 7, yy - 200) : 0u) << xx << "," << yy;
        }
}

// Drawing into an image other than the Screen (the 256-row environment
// target at a 240-row Screen) clips against that image alone: every row of
// it that the source covers is drawn.
TEST(DrawImage, RowsAreClippedByTheDestinationNotTheScreenHeight) {
    // The height of 5 is deliberately below the destination's 12 rows: clipping by ScreenHeight
    // would leave rows 5 to 11 at zero.
    ScreenHeightGuard guard(5);
    std::mt19937 rng = Rng(12);
    for (int alpha = 0; alpha < 2; alpha++) {
        TestImage dst(16, 12, 0u), src(16, 12, rng), tall(16, 20, rng);
        // hasAlpha decides whether DrawImage blends or copies, so both ways are clipped with the
        // same setup.
        src.img.hasAlpha = tall.img.hasAlpha = alpha;
        DrawImage(dst.img, src.img, 0, 0);
        for (int yy = 0; yy < 12; yy++)
            EXPECT_EQ(dst.At(3, yy), alpha ? RefBlendPixel(src.At(3, yy), 0) : src.At(3, yy)) << yy;
        TestImage dst2(16, 12, 0u);
        DrawImage(dst2.img, tall.img, 0, 3);  // rows 3..11 from source rows 0..8
        for (int yy = 0; yy < 12; yy++)
            EXPECT_EQ(dst2.At(9, yy),
                      yy < 3 ? 0u : alpha ? RefBlendPixel(tall.At(9, yy - 3), 0) : tall.At(9, yy - 3))
                << yy;
    }
}

TEST(DrawImage, NegativeAndOutsidePositionsDrawOnlyTheOverlap) {
    ScreenHeightGuard guard(480);
    std::mt19937 rng = Rng(13);
    // Only the first two positions overlap the destination. The others lie wholly outside, some
    // just touching an edge: at x = -13 the 13-pixel source ends right before column 0.
    const int positions[][2] = {{-5, -3}, {10, 6}, {-20, 0}, {0, -12}, {16, 0}, {0, 12}, {-13, 2}};
    for (const auto& p : positions) {
        for (int alpha = 0; alpha < 2; alpha++) {
            TestImage dst(16, 12, rng), src(13, 11, rng);
            src.img.hasAlpha = alpha;
            std::vector<uint32_t> want = dst.Copy();
            for (int yy = 0; yy < 12; yy++)
                for (int xx = 0; xx < 16; xx++) {
                    // Maps the destination pixel back into the source; a pixel that falls outside
                    // the source keeps its old value in want.
                    int sx = xx - p[0], sy = yy - p[1];
                    if (sx < 0 || sy < 0 || sx >= 13 || sy >= 11) continue;
                    uint32_t s = src.At(sx, sy);
                    want[(size_t)yy * 16 + xx] = alpha ? RefBlendPixel(s, dst.At(xx, yy)) : s;
                }
            DrawImage(dst.img, src.img, p[0], p[1]);
            SCOPED_TRACE(testing::Message() << p[0] << "," << p[1] << " alpha " << alpha);
            ExpectSame(want, dst.img.pixels, "draw");
        }
    }
}

TEST(DrawImage, ZeroAlphaSourceScalesColourBytesBy255Over256) {
    ScreenHeightGuard guard(480);
    std::mt19937 rng = Rng(14);
    TestImage dst(37, 5, rng), src(37, 5, rng);
    // Only the alpha byte is cleared. The colour bytes stay random, to show that they add nothing
    // at alpha 0.
    for (size_t i = 0; i < src.Count(); i++) src.img.pixels[i] &= 0x00FFFFFF;
    src.img.hasAlpha = 1;
    std::vector<uint32_t> before = dst.Copy();
    DrawImage(dst.img, src.img, 0, 0);
    for (size_t i = 0; i < before.size(); i++)
        for (int sh = 0; sh < 24; sh += 8) {
            // For d above 0, d * 255 >> 8 equals d - 1: 200 * 255 = 51000, and 51000 >> 8 = 199.
            // Zero stays zero, so the second check must treat it apart.
            uint32_t d = (before[i] >> sh) & 0xFF, got = (dst.img.pixels[i] >> sh) & 0xFF;
            ASSERT_EQ(got, d * 255 >> 8) << i;
            ASSERT_EQ(got, d ? d - 1 : 0) << i;
        }
}

namespace {
// Nearest-neighbour rescale written out directly from its definition.
std::vector<uint32_t> RefScale(const TestImage& img, int nw, int nh) {
    std::vector<uint32_t> out((size_t)nw * nh);
    // Steps are 16.16 fixed point, rounded down, so the last sample stays inside the image. From
    // 640 to 1151 columns the step is 36440, and column 1150 reads 1150 * 36440 >> 16 = 639. The
    // shift is done in 64 bits because a width of 32768 or more would overflow an int.
    int stepX = (int)(((int64_t)img.img.width << 16) / nw);
    int stepY = (int)(((int64_t)img.img.height << 16) / nh);
    for (int r = 0; r < nh; r++)
        for (int q = 0; q < nw; q++)
            out[(size_t)r * nw + q] = img.At((q * stepX) >> 16, (r * stepY) >> 16);
    return out;
}
}  // namespace

TEST(ScaleImage, DoublingRepeatsEveryPixelTwice) {
    std::mt19937 rng = Rng(15);
    TestImage img(320, 240, rng);
    // ScaleImage replaces the pixels of the image it is given, so the originals must be saved
    // first.
    std::vector<uint32_t> before = img.Copy();
    img.img.hasAlpha = 1;
    ScaleImage(img.img, 2.0f, 2.0f);
    ASSERT_EQ(img.img.width, 640);
    ASSERT_EQ(img.img.height, 480);
    EXPECT_EQ(img.img.hasAlpha, 1);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            ASSERT_EQ(img.At(x, y), before[(size_t)(y / 2) * 320 + x / 2]) << x << "," << y;
}

TEST(ScaleImage, ProductIsTruncatedNotRounded) {
    std::mt19937 rng = Rng(16);
    TestImage img(640, 480, rng);
    // As a float 1.8 is slightly too small, so 640 * fx is about 1151.99997 and truncates to 1151.
    // A product rounded to float would become exactly 1152, so the precision of the multiplication
    // matters here, not just the truncation.
    float fx = (float)(1152 / 640.0f), fy = (float)(864 / 480.0f);
    std::vector<uint32_t> want = RefScale(img, 1151, 863);
    ScaleImage(img.img, fx, fy);
    ASSERT_EQ(img.img.width, 1151);
    ASSERT_EQ(img.img.height, 863);
    ExpectSame(want, img.img.pixels, "scale");
}

TEST(ScaleImage, MatchesDefinitionForOddFactors) {
    std::mt19937 rng = Rng(17);
    const float factors[][2] = {{0.5f, 0.5f}, {3.0f, 1.0f}, {1.0f, 2.5f}, {0.37f, 1.9f}, {1.3f, 0.7f}};
    for (const auto& f : factors) {
        TestImage img(37, 23, rng);
        // The double constants keep the product from being rounded to float before truncation: 37
        // * 0.37 is about 13.69 and gives 13.
        int nw = (int)(37.0 * f[0]), nh = (int)(23.0 * f[1]);
        std::vector<uint32_t> want = RefScale(img, nw, nh);
        ScaleImage(img.img, f[0], f[1]);
        ASSERT_EQ(img.img.width, nw);
        ASSERT_EQ(img.img.height, nh);
        SCOPED_TRACE(testing::Message() << f[0] << "," << f[1]);
        ExpectSame(want, img.img.pixels, "scale");
    }
}

TEST(ScaleImage, FactorGivingNoPixelsLeavesTheImage) {
    std::mt19937 rng = Rng(18);
    TestImage img(10, 10, rng);
    // Comparing the pointer as well as the size shows that the block was not replaced. 10 * 0.05
    // truncates to 0 columns, and the factor -2 gives a negative height.
    uint32_t* block = img.img.pixels;
    ScaleImage(img.img, 0.05f, 1.0f);
    ScaleImage(img.img, 1.0f, -2.0f);
    EXPECT_EQ(img.img.pixels, block);
    EXPECT_EQ(img.img.width, 10);
    EXPECT_EQ(img.img.height, 10);
}

TEST(Compose, EmptyImagesDoNothing) {
    Image empty;
    std::mt19937 rng = Rng(19);
    TestImage img(3, 3, rng);
    std::vector<uint32_t> before = img.Copy();
    FillImage(empty, 1);
    FadeToColor(empty, 3, 4);
    // The operations with two images are tried with the empty one in each role, as source and as
    // destination.
    CrossfadeImage(img.img, empty, 100);
    CrossfadeImage(empty, img.img, 100);
    AddImage(empty, img.img);
    AddImage(img.img, empty);
    DrawImage(img.img, empty, 0, 0);
    DrawImage(empty, img.img, 0, 0);
    ScaleImage(empty, 2, 2);
    EXPECT_TRUE(IsEmpty(empty));
    ExpectSame(before, img.img.pixels, "untouched");
}

// Every byte pair at every factor (and every alpha), in every byte lane.
TEST(CrossfadeImage, ExhaustiveOverEveryBytePairAndFactor) {
    TestImage src(256, 256, 0u), dst(256, 256, 0u);
    // Pixel i pairs source byte i & 0xFF with destination byte i >> 8, so the 65536 pixels hold
    // each pair once: i = 0x1234 pairs 0x34 with 0x12. Multiplying by 0x01010101 repeats the byte
    // in all four lanes.
    for (int i = 0; i < 65536; i++) src.img.pixels[i] = (uint32_t)(i & 0xFF) * 0x01010101u;
    for (int f = 0; f < 255; f++) {
        // The crossfade overwrites the destination, so it is rebuilt for each factor; the source
        // can stay. The factors stop at 254 because 255 is a plain copy.
        for (int i = 0; i < 65536; i++) dst.img.pixels[i] = (uint32_t)(i >> 8) * 0x01010101u;
        CrossfadeImage(dst.img, src.img, f);
        for (uint32_t i = 0; i < 65536; i++)
            ASSERT_EQ(dst.img.pixels[i], RefCrossfadePixel(src.img.pixels[i], (i >> 8) * 0x01010101u, f))
                << "factor " << f << " pixel " << i;
    }
}

TEST(AlphaBlendRows, ExhaustiveOverEveryBytePairAndAlpha) {
    TestImage src(256, 256, 0u), dst(256, 256, 0u);
    for (uint32_t a = 0; a < 256; a++) {
        for (uint32_t i = 0; i < 65536; i++) {
            // The multiplier 0x010101 fills only the three colour lanes, which leaves the top byte
            // for alpha. In that lane the source value is therefore a itself, met with each
            // destination byte.
            src.img.pixels[i] = a << 24 | (i & 0xFF) * 0x010101u;
            dst.img.pixels[i] = (i >> 8) * 0x01010101u;
        }
        AlphaBlendRows(dst.img, src.img, 0, 0, 0, 0, 256, 256);
        for (uint32_t i = 0; i < 65536; i++)
            ASSERT_EQ(dst.img.pixels[i], RefBlendPixel(src.img.pixels[i], (i >> 8) * 0x01010101u))
                << "alpha " << a << " pixel " << i;
    }
}

TEST(FadeToColor, ExhaustiveOverEveryByteColourAndFactor) {
    TestImage img(256, 1, 0u);
    for (uint32_t k = 0; k < 256; k++)
        for (int f = 0; f < 256; f++) {
            // Pixel d holds byte d in all lanes and must be reset for each factor, because the
            // fade changes it in place.
            for (uint32_t d = 0; d < 256; d++) img.img.pixels[d] = d * 0x01010101u;
            FadeToColor(img.img, f, k * 0x01010101u);
            for (uint32_t d = 0; d < 256; d++)
                ASSERT_EQ(img.img.pixels[d], RefFadePixel(d * 0x01010101u, (uint32_t)f, k * 0x01010101u))
                    << "factor " << f << " colour " << k << " byte " << d;
        }
}

// A frame drawn band by band: every split of the rows gives the whole
// call's pixels, for opaque and alpha sources of other sizes, and a band
// writes its own rows only.
TEST(DrawImageRows, BandsOfRowsGiveTheWholeCallsPixels) {
    std::mt19937 rng(31);
    std::vector<SizePair> pairs(std::begin(kMismatched), std::end(kMismatched));
    // The shared table has no equal sizes, so one such pair is added here.
    pairs.push_back({{641, 9}, {641, 9}});
    for (const SizePair& p : pairs) {
        for (int alpha : {0, 1}) {
            TestImage src(p.src.w, p.src.h, rng);
            src.img.hasAlpha = alpha;
            TestImage whole(p.dst.w, p.dst.h, rng);
            // Both the full set of bands and the single band below restart from these pixels. An
            // alpha draw depends on what was there before, so a different start would give a
            // different result.
            const std::vector<uint32_t> start = whole.Copy();
            DrawImage(whole.img, src.img, 0, 0);
            TestImage banded(p.dst.w, p.dst.h, 0u);
            memcpy(banded.img.pixels, start.data(), start.size() * 4);
            for (int y = 0; y < p.dst.h;) {
                // Bands are 1 to 4 rows, and the last may reach past the bottom: with 9 rows,
                // bands of 4, 4 and 4 leave only row 8 for the third.
                int n = 1 + (int)(rng() % 4);
                DrawImageRows(banded.img, src.img, y, n);
                y += n;
            }
            ExpectSame(whole.Copy(), banded.img.pixels, alpha ? "alpha, bands" : "opaque, bands");
            DrawImageRows(banded.img, src.img, p.dst.h, 5);  // past the end: nothing
            ExpectSame(whole.Copy(), banded.img.pixels, "a band past the end");

            // One band alone: the rows above and below keep their pixels.
            int y = p.dst.h / 3, n = p.dst.h > 2 ? p.dst.h / 3 : 1;
            // Restores the undrawn state, so rows written outside the band show up. A height of 9
            // gives the band of rows 3 to 5, and a height of 2 gives row 0 alone.
            memcpy(banded.img.pixels, start.data(), start.size() * 4);
            DrawImageRows(banded.img, src.img, y, n);
            std::vector<uint32_t> want = start;
            for (int row = y; row < y + n && row < p.dst.h; row++)
                for (int x = 0; x < p.dst.w; x++)
                    want[(size_t)row * p.dst.w + x] = whole.At(x, row);
            ExpectSame(want, banded.img.pixels, "one band");
        }
    }
}

// A band of rows as an image: clipped to the image, empty outside it.
TEST(ImageRows, ClipsToTheImage) {
    TestImage img(7, 5, 0u);
    // A negative start uses up part of the count: rows -2 to 1 are clipped to rows 0 and 1, so the
    // height is 2 and not 4. Starting at row 5, just past the end, gives nothing.
    struct Case {
        int y, count, wantY, wantHeight;
    } cases[] = {{0, 5, 0, 5}, {1, 2, 1, 2}, {3, 9, 3, 2}, {-2, 4, 0, 2}, {5, 1, 0, 0}, {2, 0, 0, 0}, {-3, 2, 0, 0}};
    for (const Case& c : cases) {
        Image rows = ImageRows(img.img, c.y, c.count);
        EXPECT_EQ(rows.width, 7);
        EXPECT_EQ(rows.height, c.wantHeight) << c.y << "+" << c.count;
        // The result points into the image's own block at 7 pixels per row, so it must not outlive
        // the image or be freed separately. An empty band keeps the width but has null pixels.
        EXPECT_EQ(rows.pixels, c.wantHeight ? img.img.pixels + c.wantY * 7 : nullptr) << c.y << "+" << c.count;
    }
}
