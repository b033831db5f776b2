// The ray-cast tunnel: float-to-integer rules, ray casting against the
// cylinder, the block interpolation with wrapping arithmetic and the row
// drawer against the block drawer.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "driver/demo.h"
#include "parts/tunnel_raycast.h"
#include "tests/test_util.h"

namespace {

// A 256x256 texture whose texel (column, row) holds row * 256 + column.
Image IndexTexture() {
    Image t = AllocImage(256, 256);
    // The index needs only the low 16 bits, so the 0xAB tag never mixes with it: column 3 of row 2
    // holds 0xAB000203. A wrong pixel therefore tells which texel was read.
    for (int i = 0; i < 256 * 256; i++) t.pixels[i] = (uint32_t)i | 0xAB000000u;
    return t;
}

// The texel an interpolated coordinate pair lands on, computed with 64-bit
// integers, explicit modulo 2^32 and floor division (no shifts of signed
// values): an independent statement of the block rule.
int64_t Wrap32(int64_t x) {
    // The remainder of a negative number is negative in C++, so adding 2^32 and reducing again
    // gives 0 to 2^32 - 1. The upper half then maps to negatives: 2147483648 becomes -2147483648.
    int64_t m = ((x % 4294967296LL) + 4294967296LL) % 4294967296LL;
    return m >= 2147483648LL ? m - 4294967296LL : m;
}
// Taking off the non-negative remainder first makes the division exact and rounds down: for -1 by
// 8 the remainder is 7, and -8 / 8 gives -1 where plain division would give 0.
int64_t FloorDiv(int64_t a, int64_t b) { return (a - (((a % b) + b) % b)) / b; }
// The value at row i of a block's left or right edge, in fixed point with 16 fraction bits. Each
// product wraps before the division by 8, so an overflow changes the result just as 32-bit
// arithmetic would. From 0 to 16 at row 4 the step is 64 * 65536, an eighth of which is 8.0.
int64_t EdgeValue(int32_t top, int32_t bottom, int i) {
    int64_t step = Wrap32(Wrap32((int64_t)i * Wrap32((int64_t)bottom - top)) * 65536);
    return Wrap32(Wrap32((int64_t)top * 65536) + FloorDiv(step, 8));
}
// Goes across a row between two edge values. They already carry the 16 fraction bits, so nothing
// is scaled here.
int64_t SpanValue(int64_t left, int64_t right, int j) {
    return Wrap32(left + FloorDiv(Wrap32((int64_t)j * Wrap32(right - left)), 8));
}
uint32_t ReferenceTexel(TunnelSample tl, TunnelSample tr, TunnelSample bl, TunnelSample br, int i, int j) {
    // Depth picks the column and angle the row of the texture, while i counts rows and j columns
    // of the block. Both edges are evaluated at row i before going across to j.
    int64_t u = SpanValue(EdgeValue(tl.depth, bl.depth, i), EdgeValue(tr.depth, br.depth, i), j);
    int64_t v = SpanValue(EdgeValue(tl.angle, bl.angle, i), EdgeValue(tr.angle, br.angle, i), j);
    // Drops the fraction, then wraps into 0 to 255 so that negative coordinates also land inside
    // the texture: -1 gives 255.
    int64_t column = ((FloorDiv(u, 65536) % 256) + 256) % 256;
    int64_t row = ((FloorDiv(v, 65536) % 256) + 256) % 256;
    return (uint32_t)(row * 256 + column) | 0xAB000000u;
}

}  // namespace

// INT32_MIN stands for every input that does not fit, as the x86 conversion instruction gives it.
// The value -2147483648.75 is in the table because it truncates to INT32_MIN in the ordinary way,
// whereas 2147483648.0 is one past the largest result.
TEST(TunnelTest, FloatToIntTruncatesAndGivesMinimumForNaNAndOutOfRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        int32_t out;
    } cases[] = {
        {3.9, 3},
        {-3.9, -3},
        {0.0, 0},
        {2147483647.0, 2147483647},
        {-2147483648.0, INT32_MIN},
        {-2147483648.75, INT32_MIN},
        {2147483648.0, INT32_MIN},
        {1e12, INT32_MIN},
        {-1e12, INT32_MIN},
        {inf, INT32_MIN},
        {-inf, INT32_MIN},
        {nan, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(TruncToInt32(c.in), c.out) << c.in;
}

TEST(TunnelTest, NormalizeScalesByTheFloatReciprocalOfTheLength) {
    // The length is exactly 13, from 9 + 16 + 144 = 169, so the reciprocal is the only inexact
    // factor before the products.
    float v[3] = {3.0f, 4.0f, 12.0f};
    NormalizeVec3(v);
    float k = 1.0f / 13.0f;
    EXPECT_FLOAT_EQ(v[0], 3.0f * k);
    EXPECT_FLOAT_EQ(v[1], 4.0f * k);
    EXPECT_FLOAT_EQ(v[2], 12.0f * k);
}

TEST(TunnelTest, RayAlongTheAxisIsNotANumberAndAddressesTexelZero) {
    ScreenGuard size(64, 48);
    // The pixel at the view offset looks straight down the axis: qa = 0.
    struct Case {
        float offsetX, offsetY;
        int sx, sy;
    } cases[] = {{0, 0, 32, 24}, {5, -3, 37, 21}, {-20, 10, 12, 34}};
    Image texture = IndexTexture();
    for (const Case& c : cases) {
        TunnelSample s = CastTunnelRay(10.0f, -20.0f, 30.0f, c.offsetX, c.offsetY, c.sx, c.sy);
        EXPECT_EQ(s.depth, INT32_MIN);
        EXPECT_EQ(s.angle, INT32_MIN);
        Image block = AllocImage(8, 8);
        // All four corners are equal, so there is no slope, and INT32_MIN * 65536 wraps to 0. Each
        // of the 64 pixels therefore reads column 0 of row 0.
        DrawTunnelBlock(block, texture, 0, 0, s, s, s, s);
        for (int i = 0; i < 64; i++) EXPECT_EQ(block.pixels[i], 0xAB000000u) << i;
        FreeImage(block);
    }
    FreeImage(texture);
}

TEST(TunnelTest, RayMissingTheCylinderAddressesTheTextureCentre) {
    ScreenGuard size(64, 48);
    // From outside the cylinder, a ray parallel to the y-z plane misses it.
    TunnelSample s = CastTunnelRay(200.0f, 0.0f, 0.0f, 0.0f, 0.0f, 32, 40);
    // The pixel gives direction (0, 16, 128), so x stays at 200, outside the radius of 128. The
    // miss is reported as an ordinary sample, which the block drawer then needs no special case
    // for.
    EXPECT_EQ(s.depth, 128);
    EXPECT_EQ(s.angle, 128);
    Image texture = IndexTexture();
    Image block = AllocImage(8, 8);
    DrawTunnelBlock(block, texture, 0, 0, s, s, s, s);
    for (int i = 0; i < 64; i++) EXPECT_EQ(block.pixels[i], (128u * 256u + 128u) | 0xAB000000u);
    FreeImage(block);
    FreeImage(texture);
}

TEST(TunnelTest, RayFromTheAxisHitsTheWallBehindOnTheNegativeRoot) {
    ScreenGuard size(64, 48);
    // Direction (10, 5, 128) from the origin: the negative root hits the
    // wall at -128 (10, 5) / |(10, 5)|, z = -128 * 128 / |(10, 5)|.
    TunnelSample s = CastTunnelRay(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 42, 29);
    // The computed values explain the result and the literals below pin it. Here r is about 11.18,
    // hz about -1465.4 and 0.8 * hz about -1172.3; the angle is about -165.8 before truncation.
    // The sign is dropped after truncating, giving 1172 and 165.
    double r = std::sqrt(125.0);
    double hx = -128.0 * 10.0 / r, hy = -128.0 * 5.0 / r, hz = -128.0 * 128.0 / r;
    EXPECT_EQ(s.depth, (int32_t)std::fabs(std::trunc(0.8 * hz)));  // 1172
    EXPECT_EQ(s.angle, (int32_t)std::fabs(std::trunc(std::atan2(hx, hy) * 256.0 / M_PI)));  // 165
    EXPECT_EQ(s.depth, 1172);
    EXPECT_EQ(s.angle, 165);
}

TEST(TunnelTest, ViewParametersAtAngleZero) {
    TunnelView v = TunnelViewAt(0.0f);
    EXPECT_FLOAT_EQ(v.originX, 40.0f);
    EXPECT_FLOAT_EQ(v.originY, -40.0f);
    EXPECT_FLOAT_EQ(v.originZ, 0.0f);
    EXPECT_FLOAT_EQ(v.offsetX, 60.0f);
    EXPECT_FLOAT_EQ(v.offsetY, -60.0f);
    // The second tunnel's view is the first one's at -q.
    TunnelView a = TunnelViewAt(0.7f), b = TunnelViewAt(-0.7f);
    EXPECT_FLOAT_EQ(b.originZ, -a.originZ);
    // The offset keeps its length as the angle changes: 60 * 60 + 60 * 60 = 7200 at angle zero.
    // The tolerance allows for float rounding in the squares.
    EXPECT_NEAR(a.offsetX * a.offsetX + a.offsetY * a.offsetY, 7200.0f, 0.05f);
}

TEST(TunnelTest, BlockInterpolationWrapsLargeDepths) {
    Image texture = IndexTexture();
    Image block = AllocImage(8, 8);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int32_t> near(-3000, 3000);
    // Fixed corners near the overflow edges, then random ones.
    std::vector<std::array<TunnelSample, 4>> cases = {
        {{{2147480000, 10}, {-2147480000, 20}, {INT32_MIN, 30}, {2147483647, 40}}},
        {{{INT32_MIN, INT32_MIN}, {1000000, 5}, {5, 1000000}, {INT32_MIN, 250}}},
        {{{40000, 0}, {70000, 256}, {100000, 0}, {130000, 256}}},
    };
    // Odd rounds take corners from the full 32-bit range, where nearly every step wraps; even
    // rounds stay within 3000 of zero, where values and slopes behave as in ordinary views. The
    // fixed seed repeats the same cases on each run.
    for (int k = 0; k < 300; k++) {
        std::array<TunnelSample, 4> c;
        for (auto& s : c) s = k % 2 ? TunnelSample{any(rng), any(rng)} : TunnelSample{near(rng), near(rng)};
        cases.push_back(c);
    }
    for (const auto& c : cases) {
        DrawTunnelBlock(block, texture, 0, 0, c[0], c[1], c[2], c[3]);
        for (int i = 0; i < 8; i++)
            for (int j = 0; j < 8; j++)
                ASSERT_EQ(block.pixels[i * 8 + j], ReferenceTexel(c[0], c[1], c[2], c[3], i, j))
                    << "row " << i << " column " << j << " corners " << c[0].depth << ","
                    << c[1].depth << "," << c[2].depth << "," << c[3].depth;
    }
    FreeImage(block);
    FreeImage(texture);
}

// Both row drawers (scalar, and AVX2 where the CPU has it) against the
// block drawer, over random grids of several sizes and a real view.
TEST(TunnelTest, RowDrawersMatchTheBlockDrawer) {
    for (int level : SimdLevelsHere()) {
    SimdGuard simd(level);
    SCOPED_TRACE(SimdLevelName(level));
    Image texture = IndexTexture();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int32_t> near(-5000, 5000);
    const int sizes[][2] = {{8, 8}, {24, 16}, {72, 40}, {320, 240}};
    for (const auto& sz : sizes) {
        // The screen size must be set before AllocTunnelGrid, which takes no size of its own. All
        // sizes are multiples of 8, so whole blocks cover the image and each pixel can be
        // compared.
        ScreenGuard size(sz[0], sz[1]);
        TunnelGrid grid = AllocTunnelGrid();
        ASSERT_NE(grid.samples, nullptr);
        for (int round = 0; round < 3; round++) {
            // The middle round uses arbitrary corners to make the row drawer wrap as the block
            // drawer does; the others use moderate ones.
            for (int i = 0; i < grid.columns * grid.rows; i++)
                grid.samples[i] = round == 1 ? TunnelSample{any(rng), any(rng)} : TunnelSample{near(rng), near(rng)};
            Image rows = AllocImage(sz[0], sz[1]), blocks = AllocImage(sz[0], sz[1]);
            DrawTunnelGrid(rows, texture, grid);
            for (int by = 0; by + 1 < grid.rows; by++)
                for (int bx = 0; bx + 1 < grid.columns; bx++) {
                    // A block's corners are two neighbouring samples and the two below them, one
                    // grid row further on. The loops stop one short of the last row and column,
                    // which serve only as far corners.
                    const TunnelSample* t = grid.samples + by * grid.columns + bx;
                    DrawTunnelBlock(blocks, texture, 8 * bx, 8 * by, t[0], t[1], t[grid.columns],
                                    t[grid.columns + 1]);
                }
            for (int i = 0; i < sz[0] * sz[1]; i++) ASSERT_EQ(rows.pixels[i], blocks.pixels[i]) << i;
            FreeImage(rows);
            FreeImage(blocks);
        }
        // A real view through the whole path: grid built from rays.
        Image a = AllocImage(sz[0], sz[1]), b = AllocImage(sz[0], sz[1]);
        // DrawTunnel must run before the block loop, because it refills grid.samples from the rays
        // and that loop reads them. Until then the grid still holds the random samples of the last
        // round.
        DrawTunnel(a, texture, grid, TunnelViewAt(1.3f));
        for (int by = 0; by + 1 < grid.rows; by++)
            for (int bx = 0; bx + 1 < grid.columns; bx++) {
                const TunnelSample* t = grid.samples + by * grid.columns + bx;
                DrawTunnelBlock(b, texture, 8 * bx, 8 * by, t[0], t[1], t[grid.columns], t[grid.columns + 1]);
            }
        for (int i = 0; i < sz[0] * sz[1]; i++) ASSERT_EQ(a.pixels[i], b.pixels[i]) << i;
        FreeImage(a);
        FreeImage(b);
        // The grid owns three separate buffers, and each size in the loop allocates its own set.
        free(grid.samples);
        free(grid.edgeDepth);
        free(grid.edgeAngle);
    }
    FreeImage(texture);
    }
}

TEST(TunnelTest, MissingOrSmallTextureDrawsNothing) {
    ScreenGuard size(16, 16);
    TunnelGrid grid = AllocTunnelGrid();
    Image target = AllocImage(16, 16);
    // A marker colour that neither texture holds, so a single drawn pixel shows up. One check
    // after both calls covers them together.
    for (int i = 0; i < 256; i++) target.pixels[i] = 0x12345678u;
    Image empty;
    DrawTunnel(target, empty, grid, TunnelViewAt(0.5f));
    // Tall enough but only half the needed width, so the width alone has to stop the drawing. It
    // is filled with zeros, which would differ from the marker if they were drawn.
    Image small = AllocImage(128, 256);
    for (int i = 0; i < 128 * 256; i++) small.pixels[i] = 0;
    DrawTunnel(target, small, grid, TunnelViewAt(0.5f));
    for (int i = 0; i < 256; i++) EXPECT_EQ(target.pixels[i], 0x12345678u);
    FreeImage(small);
    FreeImage(target);
    free(grid.samples);
    free(grid.edgeDepth);
    free(grid.edgeAngle);
}
