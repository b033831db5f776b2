// The shared noise of base/noise.h and colour packing of base/colour.h:
// bit-exact against plainly written references on random inputs (the
// content pack's bytes and the dialog's pictures depend on every bit), and
// the periodic kinds repeat exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "base/colour.h"
#include "base/noise.h"

namespace {

// ---- Plain references, written out in full ----

uint32_t RefHash(uint32_t x) {
    x = (x ^ (x >> 16)) * 0x7feb352du;
    x = (x ^ (x >> 15)) * 0x846ca68bu;
    return x ^ (x >> 16);
}

float RefLattice(int x, int y, uint32_t seed) {
    uint32_t h = RefHash((uint32_t)x * 0x8da6b343u ^ RefHash((uint32_t)y * 0xd8163841u ^ seed));
    return (float)(h >> 8) * (1.0f / 16777215.0f);
}

float RefPeriodicLattice(int x, int y, int period, uint32_t seed) {
    int wx = ((x % period) + period) % period, wy = ((y % period) + period) % period;
    uint32_t h = RefHash((uint32_t)wx * 0x9E3779B1u ^ (uint32_t)wy * 0x85EBCA77u ^ seed);
    return (float)(h >> 8) * (1.0f / 16777216.0f);
}

// Bilinear between the four lattice values with the fade: quintic when
// `quintic`, else cubic; period 0 for the plain lattice.
float RefNoise(float x, float y, uint32_t seed, bool quintic, int period) {
    int ix = (int)std::floor(x), iy = (int)std::floor(y);
    float tx = x - (float)ix, ty = y - (float)iy;
    if (quintic) {
        tx = tx * tx * tx * (tx * (tx * 6.0f - 15.0f) + 10.0f);
        ty = ty * ty * ty * (ty * (ty * 6.0f - 15.0f) + 10.0f);
    } else {
        tx = tx * tx * (3.0f - 2.0f * tx);
        ty = ty * ty * (3.0f - 2.0f * ty);
    }
    auto at = [&](int i, int j) {
        return period ? RefPeriodicLattice(i, j, period, seed) : RefLattice(i, j, seed);
    };
    float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

TEST(Noise, EveryKindMatchesItsReferenceBitForBit) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> coord(-300.0f, 300.0f);
    const int periods[] = {1, 6, 8, 32, 48, 64};
    for (int i = 0; i < 20000; i++) {
        float x = coord(rng), y = coord(rng);
        uint32_t seed = rng();
        int period = periods[i % 6];
        ASSERT_EQ(Hash32(seed), RefHash(seed));
        ASSERT_EQ(ValueNoise(x, y, seed), RefNoise(x, y, seed, true, 0)) << x << " " << y;
        ASSERT_EQ(CubicValueNoise(x, y, seed), RefNoise(x, y, seed, false, 0)) << x << " " << y;
        ASSERT_EQ(PeriodicNoise(x, y, period, seed), RefNoise(x, y, seed, true, period)) << x << " " << y;
    }
}

TEST(Noise, CubicAndQuinticMeetOnTheLatticeOnly) {
    // Both pass through the lattice values; between them their curves differ.
    for (int i = -5; i <= 5; i++)
        EXPECT_EQ(ValueNoise((float)i, (float)(2 * i), 9), CubicValueNoise((float)i, (float)(2 * i), 9));
    int differ = 0;
    for (int i = 0; i < 100; i++) differ += ValueNoise(i * 0.37f + 0.2f, 0.3f, 9) != CubicValueNoise(i * 0.37f + 0.2f, 0.3f, 9);
    EXPECT_GT(differ, 90);
}

TEST(Noise, PeriodicKindsRepeatExactly) {
    // Points on a 1/16 grid, so that adding a period is exact in floats.
    const int periods[] = {4, 6, 32};
    for (int period : periods)
        for (int i = 0; i < 200; i++) {
            float x = (float)(i % 23) / 16.0f + (float)(i % 5), y = (float)(i % 17) / 16.0f - 2.0f;
            float p = (float)period;
            ASSERT_EQ(PeriodicNoise(x + p, y, period, 7), PeriodicNoise(x, y, period, 7));
            ASSERT_EQ(PeriodicNoise(x, y - p, period, 7), PeriodicNoise(x, y, period, 7));
            float f1, f2, g1, g2;
            PeriodicCells(x, y, period, 7, f1, f2);
            PeriodicCells(x + p, y + p, period, 7, g1, g2);
            ASSERT_EQ(f1, g1);
            ASSERT_EQ(f2, g2);
            ASSERT_LE(f1, f2);
            // A feature point lies in every cell, so the nearest is within
            // the cell's diagonal.
            ASSERT_LT(f1, 1.4143f);
        }
}

TEST(Noise, LcgSequenceDependsOnTheSeedOnly) {
    Lcg a(42), b(42), c(43);
    uint32_t state = 42;
    for (int i = 0; i < 100; i++) {
        state = state * 1664525u + 1013904223u;
        uint32_t va = a.Next();
        ASSERT_EQ(va, state);
        ASSERT_EQ(va, b.Next());
        ASSERT_NE(va, c.Next());
    }
    float u = Lcg(7).Unit();
    EXPECT_GE(u, 0.0f);
    EXPECT_LT(u, 1.0f);
}

TEST(Colour, PackRoundsClampsAndPutsAlphaOnTop) {
    struct Case {
        Rgbf c;
        float alpha;
        uint32_t packed;
    };
    const Case cases[] = {
        {{0, 0, 0}, 255.0f, 0xFF000000u},
        {{255.4f, 127.5f, -3.0f}, 255.0f, 0xFFFF8000u},   // clamp, round half away, clamp
        {{1000, 0.49f, 254.5f}, 127.6f, 0x80FF00FFu},
        {{12, 34, 56}, 0.0f, 0x000C2238u},
    };
    for (const Case& k : cases) EXPECT_EQ(PackRgbf(k.c, k.alpha), k.packed) << std::hex << k.packed;
    EXPECT_EQ(PackRgbf(ToRgbf(0x7F123456u)), 0xFF123456u);  // alpha dropped, then opaque
    Rgbf m = Mix({0, 100, 200}, {100, 200, 0}, 0.25f);
    EXPECT_EQ(PackRgbf(m), 0xFF197D96u);
    EXPECT_EQ(SmoothStep(0.0f, 1.0f, 0.5f), 0.5f);
    EXPECT_EQ(SmoothStep(1.0f, 0.0f, 0.25f), SmoothStep(0.0f, 1.0f, 0.75f));
    EXPECT_EQ(SmoothStep(0.2f, 0.4f, -1.0f), 0.0f);
    EXPECT_EQ(SmoothStep(0.2f, 0.4f, 9.0f), 1.0f);
}

}  // namespace
