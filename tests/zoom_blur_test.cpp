// The zoom blurs against a plain one-byte-at-a-time walk of the same order,
// over random images of odd sizes, every centre position that matters,
// steps and weights including the edges of their ranges.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "driver/demo.h"
#include "parts/zoom_blur.h"
#include "tests/test_util.h"

namespace {

// The rows lie one after another with no padding. Copying a Picture copies its pixels, so one copy
// can go through the reference and the other through the blur.
struct Picture {
    int w, h;
    std::vector<uint32_t> px;
    // Nothing is range-checked here: an x of -1 would quietly give the last pixel of the row
    // above.
    uint32_t& at(int x, int y) { return px[(size_t)y * w + x]; }
};

Picture RandomPicture(int w, int h, uint32_t seed) {
    std::mt19937 rng(seed);
    Picture p{w, h, std::vector<uint32_t>((size_t)w * h)};
    for (auto& v : p.px) v = (uint32_t)rng();
    return p;
}

// Blends the four bytes of a pixel separately. The weights add up to 255 but the sum is divided by
// 256, so equal bytes still lose a little: 255 with 255 gives 65025 >> 8 = 254.
uint32_t RefMix(uint32_t p, uint32_t q, int weight) {
    // Only the low byte of the weight counts: 300 acts as 44, and -1 as 255.
    uint32_t w = (uint32_t)weight & 0xFF, out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        uint32_t pb = (p >> sh) & 0xFF, qb = (q >> sh) & 0xFF;
        out |= ((pb * w + qb * (255 - w)) >> 8) << sh;
    }
    return out;
}

// The shift rounds down, not towards zero: 6000 gives 0 but -6000 gives -1. Runs to the left
// therefore reach an offset of one pixel already at the first step from the centre.
int Floor16(int acc) { return acc >> 16; }

// Walks a run of columns from `first` in direction dir with the column
// accumulator starting at acc0, exactly as the pixels must be visited.
void RefRow(Picture& p, int y, int qy, int first, int last, int dir, int acc0, int step,
            int weight) {
    int accX = acc0;
    for (int x = first; dir < 0 ? x >= last : x <= last; x += dir) {
        // Works in place, so a nearer pixel that was visited earlier is read already blended.
        // Changing the visiting order changes the result.
        p.at(x, y) = RefMix(p.at(x, y), p.at(x - Floor16(accX), qy), weight);
        accX += dir * step;
    }
}

// Four passes, one per quadrant, each using what the earlier ones wrote. Row 0 and column 0 are
// never written, though they can be read. With step at most 65536 no offset exceeds the distance
// from the centre by more than one pixel, which the untouched border absorbs.
void RefRadial(Picture& p, int cx, int cy, int step, int weight) {
    int accY = 0;
    for (int y = cy; y >= 1; y--, accY -= step) RefRow(p, y, y - Floor16(accY), cx, 1, -1, 0, step, weight);
    // Starting at one step instead of 0 puts this quadrant's rows one step behind those of the
    // first. At step 65536 row cy reads row cy - 1, while at 6000 it reads itself.
    accY = step;
    for (int y = cy; y >= 1; y--, accY -= step)
        RefRow(p, y, y - Floor16(accY), cx + 1, p.w - 1, 1, step, step, weight);
    accY = step;
    for (int y = cy + 1; y <= p.h - 1; y++, accY += step)
        RefRow(p, y, y - Floor16(accY), cx + 1, p.w - 1, 1, step, step, weight);
    // Here the columns lag as well: at step 6000 the accumulator runs 6000, 0, -6000, so cx and cx
    // - 1 read their own column and cx - 2 is the first to read its neighbour.
    accY = step;
    for (int y = cy + 1; y <= p.h - 1; y++, accY += step)
        RefRow(p, y, y - Floor16(accY), cx, 1, -1, step, step, weight);
}

// Every row reads only itself, so the order of rows is free, but the left run must come first: at
// step 65536 column cx + 1 reads column cx, which the left run has blended.
void RefHorizontal(Picture& p, int cx, int step, int weight) {
    for (int y = 0; y < p.h; y++) RefRow(p, y, y, cx, 1, -1, 0, step, weight);
    for (int y = 0; y < p.h; y++) RefRow(p, y, y, cx + 1, p.w - 1, 1, step, step, weight);
}

// The Image borrows the vector's buffer: p must outlive it and keep its size, and the Image must
// not be passed to FreeImage.
Image AsImage(Picture& p) {
    Image img;
    img.width = p.w;
    img.height = p.h;
    img.pixels = p.px.data();
    return img;
}

struct Case {
    int w, h;
    int step;
    int weight;
};

// Sizes that leave tails of every length after the groups of four, steps from
// "nearer pixel is the pixel itself" to "nearer pixel is the centre".
const Case kCases[] = {
    {37, 23, 6000, 182}, {64, 48, 6000, 32},   {101, 77, 6000, 255}, {9, 5, 6000, 0},
    {320, 240, 6000, 77}, {53, 61, 0, 140},    {45, 33, 1, 200},     {66, 41, 65535, 90},
    {47, 29, 65536, 10},  {71, 50, 30000, 128}, {33, 97, 2500, 300},  {2, 2, 6000, 100},
    {1, 7, 6000, 100},    {7, 1, 6000, 100},
};

// Small sizes drop the positions that fall outside and may repeat others: size 1 gives 0 three
// times.
std::vector<int> Centres(int size) {
    std::vector<int> c = {0, 1, size / 2, size - 2, size - 1};
    std::vector<int> out;
    for (int v : c)
        if (v >= 0 && v < size) out.push_back(v);
    return out;
}

TEST(ZoomBlur, RadialMatchesPlainWalkForEveryCentre) {
    for (int level : SimdLevelsHere()) {
        SimdGuard simd(level);
        SCOPED_TRACE(SimdLevelName(level));
        // The seed restarts for each level, so all levels are tried on the same pictures.
        uint32_t seed = 1;
        for (const Case& c : kCases) {
            for (int cx : Centres(c.w)) {
                for (int cy : Centres(c.h)) {
                    Picture expect = RandomPicture(c.w, c.h, seed++);
                    Picture got = expect;
                    RefRadial(expect, cx, cy, c.step, c.weight);
                    Image img = AsImage(got);
                    RadialZoomBlurImage(img, cx, cy, c.step, c.weight);
                    ASSERT_EQ(got.px, expect.px) << c.w << "x" << c.h << " centre " << cx << ","
                                                 << cy << " step " << c.step << " weight " << c.weight;
                }
            }
        }
    }
}

TEST(ZoomBlur, HorizontalMatchesPlainWalkForEveryCentre) {
    for (int level : SimdLevelsHere()) {
        SimdGuard simd(level);
        SCOPED_TRACE(SimdLevelName(level));
        uint32_t seed = 1000;
        for (const Case& c : kCases) {
            for (int cx : Centres(c.w)) {
                Picture expect = RandomPicture(c.w, c.h, seed++);
                Picture got = expect;
                RefHorizontal(expect, cx, c.step, c.weight);
                Image img = AsImage(got);
                HorizontalZoomBlurImage(img, cx, c.step, c.weight);
                ASSERT_EQ(got.px, expect.px) << c.w << "x" << c.h << " centre " << cx << " step "
                                             << c.step << " weight " << c.weight;
            }
        }
    }
}

TEST(ZoomBlur, RandomStepsAndWeights) {
    for (int level : SimdLevelsHere()) {
        SimdGuard simd(level);
        SCOPED_TRACE(SimdLevelName(level));
        std::mt19937 rng(77);
        for (int round = 0; round < 60; round++) {
            int w = 1 + (int)(rng() % 90), h = 1 + (int)(rng() % 70);
            int cx = (int)(rng() % w), cy = (int)(rng() % h);
            // The step covers 0 to 65536 with both ends, the weight -100 to 499, so values below 0
            // and above 255 occur too.
            int step = (int)(rng() % 65537), weight = (int)(rng() % 600) - 100;
            Picture a = RandomPicture(w, h, rng()), b = a;
            RefRadial(a, cx, cy, step, weight);
            Image img = AsImage(b);
            RadialZoomBlurImage(img, cx, cy, step, weight);
            ASSERT_EQ(a.px, b.px) << "radial round " << round;
            Picture c = RandomPicture(w, h, rng()), d = c;
            RefHorizontal(c, cx, step, weight);
            Image img2 = AsImage(d);
            HorizontalZoomBlurImage(img2, cx, step, weight);
            ASSERT_EQ(c.px, d.px) << "horizontal round " << round;
        }
    }
}

// At weight 255 the nearer pixel counts for nothing, so the result depends on the pixel alone: 200
// becomes 51000 >> 8 = 199. A pixel visited twice would drop to 198 and show up here.
TEST(ZoomBlur, Weight255KeepsEachPixelAt255Of256) {
    Picture orig = RandomPicture(83, 59, 5);
    for (int radial = 0; radial < 2; radial++) {
        Picture p = orig;
        Image img = AsImage(p);
        if (radial) RadialZoomBlurImage(img, 40, 30, 6000, 255);
        else HorizontalZoomBlurImage(img, 40, 6000, 255);
        for (int y = 0; y < p.h; y++) {
            for (int x = 0; x < p.w; x++) {
                uint32_t o = orig.at(x, y), expect = 0;
                for (int sh = 0; sh < 32; sh += 8) expect |= ((((o >> sh) & 0xFF) * 255) >> 8) << sh;
                bool untouched = x == 0 || (radial && y == 0);
                ASSERT_EQ(p.at(x, y), untouched ? o : expect) << x << "," << y;
            }
        }
    }
}

TEST(ZoomBlur, WeightIsTakenModulo256) {
    Picture orig = RandomPicture(61, 45, 9);
    const int pairs[][2] = {{256, 0}, {256 + 182, 182}, {-1, 255}};
    for (const auto& pr : pairs) {
        Picture a = orig, b = orig, c = orig, d = orig;
        Image ia = AsImage(a), ib = AsImage(b), ic = AsImage(c), id = AsImage(d);
        RadialZoomBlurImage(ia, 30, 22, 6000, pr[0]);
        RadialZoomBlurImage(ib, 30, 22, 6000, pr[1]);
        HorizontalZoomBlurImage(ic, 0, 6000, pr[0]);
        HorizontalZoomBlurImage(id, 0, 6000, pr[1]);
        EXPECT_EQ(a.px, b.px) << pr[0];
        EXPECT_EQ(c.px, d.px) << pr[0];
        // Without this, two calls that both did nothing would pass.
        EXPECT_NE(a.px, orig.px);
    }
}

TEST(ZoomBlur, RowZeroAndColumnZeroUntouched) {
    Picture orig = RandomPicture(50, 40, 11);
    Picture p = orig;
    Image img = AsImage(p);
    // Weight 0 discards a pixel's own value, so a write to the border would stand out.
    RadialZoomBlurImage(img, 25, 20, 6000, 0);
    for (int x = 0; x < p.w; x++) EXPECT_EQ(p.at(x, 0), orig.at(x, 0));
    for (int y = 0; y < p.h; y++) EXPECT_EQ(p.at(0, y), orig.at(0, y));
    Picture q = orig;
    Image img2 = AsImage(q);
    HorizontalZoomBlurImage(img2, 0, 6000, 0);
    for (int y = 0; y < q.h; y++) EXPECT_EQ(q.at(0, y), orig.at(0, y));
    // Row 0 is a row like any other for the horizontal smear.
    EXPECT_NE(q.at(q.w - 1, 0), orig.at(q.w - 1, 0));
}

// With weight 0 a pixel becomes 255/256 of the nearer pixel, so on a white
// row each hop along the chain of nearer pixels costs exactly 1. Pixels up to
// 10 from the centre read themselves; from 11 on the offset is 1, from 22 on
// 2, from 33 on 3, from 44 on 4: one more pixel every 65536 / 6000 = 10.9.
TEST(ZoomBlur, OffsetGrowsOnePixelAboutEvery11) {
    const int w = 60;
    Picture p{w, 1, std::vector<uint32_t>(w, 0xFFFFFFFFu)};
    Image img = AsImage(p);
    HorizontalZoomBlurImage(img, 0, 6000, 0);
    int expect[w] = {};
    for (int d = 1; d < w; d++) {
        int offset = (d >= 11) + (d >= 22) + (d >= 33) + (d >= 44) + (d >= 55);
        // Nearer distances are filled in first. Distance 10 is 254 and 11 reads it, giving 253; 21
        // and 22 both read distance 20 (244) and come out at 243.
        expect[d] = offset == 0 ? 254 : expect[d - offset] - 1;
    }
    for (int d = 1; d < w; d++) EXPECT_EQ((int)(p.at(d, 0) & 0xFF), expect[d]) << "distance " << d;

    // The same growth on the left of a centre at the right edge, where the
    // accumulator starts at 0 rather than at one step.
    Picture q{w, 1, std::vector<uint32_t>(w, 0xFFFFFFFFu)};
    Image img2 = AsImage(q);
    HorizontalZoomBlurImage(img2, w - 1, 6000, 0);
    // Stops at distance w - 2, which is column 1, because column 0 is not written.
    for (int d = 0; d + 1 < w; d++) {
        // Left of the centre the offset is the ceiling: d reads d - ceil(d * 6000 / 65536).
        int offset = (d >= 1) + (d >= 11) + (d >= 22) + (d >= 33) + (d >= 44) + (d >= 55);
        int value = (int)(q.at(w - 1 - d, 0) & 0xFF);
        // The finished row can stand in for what the blur read, since each pixel is written once
        // and the nearer one before it. The centre reads itself while still 255.
        int nearer = d == 0 ? 255 : (int)(q.at(w - 1 - d + offset, 0) & 0xFF);
        EXPECT_EQ(value, nearer - 1) << "distance " << d;
    }
}

TEST(ZoomBlur, ScreenFormsWorkOnTheScreen) {
    Image savedScreen = Screen;
    int savedW = ScreenWidth, savedH = ScreenHeight;
    Picture p = RandomPicture(40, 30, 21), expect = p;
    Screen = AsImage(p);
    ScreenWidth = 40;
    ScreenHeight = 30;
    RadialZoomBlur(20, 15, 6000, 100);
    HorizontalZoomBlur(0, 6000, 182);
    // Same order as the calls above: both blurs work in place on one picture, so swapping them
    // would give other pixels.
    RefRadial(expect, 20, 15, 6000, 100);
    RefHorizontal(expect, 0, 6000, 182);
    // Screen points into p's buffer, so it has to be put back before p goes out of scope.
    Screen = savedScreen;
    ScreenWidth = savedW;
    ScreenHeight = savedH;
    EXPECT_EQ(p.px, expect.px);
}

TEST(ZoomBlur, CentreOutsideTheImageIsClampedNotOverrun) {
    Picture p = RandomPicture(30, 20, 31), expect = p;
    Image img = AsImage(p);
    RadialZoomBlurImage(img, 500, -7, 6000, 120);
    // The centre 500, -7 must act as 29, 0, the nearest pixel inside. From there only the lower
    // left quadrant has any pixels.
    RefRadial(expect, 29, 0, 6000, 120);
    EXPECT_EQ(p.px, expect.px);
    Picture q = RandomPicture(30, 20, 32), expectQ = q;
    Image img2 = AsImage(q);
    HorizontalZoomBlurImage(img2, -3, 1 << 20, 120);
    // The step 1 << 20 must act as 65536. Taken as it is, it would move 16 pixels per column, and
    // column 1 would read column -15.
    RefHorizontal(expectQ, 0, 65536, 120);
    EXPECT_EQ(q.px, expectQ.px);
}

}  // namespace
