// The alpha blend and the crossfade through each of their SIMD paths (AVX2
// where the CPU has it, SSE2 alone) against the scalar formulas. Sources have
// runs of alpha 0 and 255 of random lengths, so the shortcut for uniform
// alpha, its edges and the mixed steps between runs are all taken.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "driver/demo.h"
#include "media/compose.h"
#include "media/compose_ref.h"
#include "tests/test_util.h"

namespace {

using PathGuard = SimdGuard;

// Each test walks this list and holds a PathGuard for one level at a time, so the path number in a
// failure message tells which level was set.
std::vector<int> Paths() { return SimdLevelsHere(); }

// One draw in four has bits 8 and 9 clear and takes an extreme by its two lowest bits; the others
// take bits 16 to 23. So 0x00AB0002 gives extremes[2] = 254, while 0x00AB0102 gives 0xAB.
uint32_t Byte(std::mt19937& rng) {
    static const uint8_t extremes[] = {0, 1, 254, 255};
    uint32_t r = rng();
    return (r & 0x300) == 0 ? extremes[r & 3] : (r >> 16) & 0xFF;
}

// Colour bytes random; alpha in runs of 0, of 255, of random values.
std::vector<uint32_t> OverlayRow(std::mt19937& rng, size_t n) {
    std::vector<uint32_t> row(n);
    size_t i = 0;
    while (i < n) {
        // Runs of 1 to 23 pixels can be shorter than one SIMD register (4 pixels in SSE2, 8 in
        // AVX2) or span several, and they start at arbitrary offsets. The last run is cut at n.
        size_t run = 1 + rng() % 23;
        int kind = (int)(rng() % 3);
        for (; run > 0 && i < n; run--, i++) {
            uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : Byte(rng);
            // The calls to Byte in one expression may be evaluated in either order, so a seed can
            // give different pixels under different compilers. That is harmless, since the
            // expected values are computed from the row itself.
            row[i] = a << 24 | Byte(rng) << 16 | Byte(rng) << 8 | Byte(rng);
        }
    }
    return row;
}

std::vector<uint32_t> RandomRow(std::mt19937& rng, size_t n) {
    std::vector<uint32_t> row(n);
    for (uint32_t& p : row) p = Byte(rng) << 24 | Byte(rng) << 16 | Byte(rng) << 8 | Byte(rng);
    return row;
}

// The Image only borrows the vector's storage: the vector must outlive it and must not be resized
// meanwhile, and the Image must not be passed to FreeImage.
Image Wrap(std::vector<uint32_t>& pixels, int w, int h, int alpha) {
    Image img;
    img.width = w;
    img.height = h;
    img.pixels = pixels.data();
    img.hasAlpha = alpha;
    return img;
}

}  // namespace

TEST(ComposePaths, BlendMatchesFormulaOverAlphaRuns) {
    for (int path : Paths()) {
        PathGuard guard(path);
        std::mt19937 rng(21 + path);
        // Widths sit on and beside multiples of 4 and 8. For example 643 is 80 * 8 + 3, which
        // leaves three pixels over after groups of either size.
        for (int w : {1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 33, 640, 643}) {
            const int h = 3;
            std::vector<uint32_t> src = OverlayRow(rng, (size_t)w * h);
            std::vector<uint32_t> dst = RandomRow(rng, (size_t)w * h), want = dst;
            // The blended rectangle covers both images completely, so the reference can treat the
            // three rows as one run.
            RefBlendRun(want.data(), src.data(), want.size());
            Image d = Wrap(dst, w, h, 0), s = Wrap(src, w, h, 1);
            AlphaBlendRows(d, s, 0, 0, 0, 0, w, h);
            for (size_t i = 0; i < want.size(); i++)
                ASSERT_EQ(want[i], dst[i]) << "path " << path << " width " << w << " pixel " << i;
        }
    }
}

TEST(ComposePaths, BlendOfUniformAlphaEdgesAndZeroBytes) {
    // Whole rows of alpha 0 and 255 over bytes 0, 1 and 255: the shortcut
    // must keep 0 at 0 and take 1 to 0 and 255 to 254 like the formula.
    const uint32_t values[] = {0x00000000u, 0x00010101u, 0x00FFFFFFu, 0x00FF0001u,
                               0xFF000000u, 0xFF010101u, 0xFFFFFFFFu, 0xFF00FF01u};
    for (int path : Paths()) {
        PathGuard guard(path);
        for (uint32_t s : values)
            for (uint32_t d : values) {
                // 37 pixels are four groups of 8 with 5 over, or nine groups of 4 with 1 over, so
                // whole groups and leftover pixels are both compared.
                std::vector<uint32_t> src(37, s), dst(37, d), want(37, d);
                RefBlendRun(want.data(), src.data(), want.size());
                Image di = Wrap(dst, 37, 1, 0), si = Wrap(src, 37, 1, 1);
                AlphaBlendRows(di, si, 0, 0, 0, 0, 37, 1);
                for (size_t i = 0; i < want.size(); i++)
                    ASSERT_EQ(want[i], dst[i]) << std::hex << "path " << path << " s " << s
                                               << " d " << d << " pixel " << std::dec << i;
            }
    }
}

TEST(ComposePaths, CrossfadeMatchesFormulaForEveryFactor) {
    for (int path : Paths()) {
        PathGuard guard(path);
        std::mt19937 rng(31 + path);
        // The range goes one step past each end: -1 must leave the destination alone, 0 to 254
        // mix, and 255 and 256 must copy the source.
        for (int f = -1; f <= 256; f++) {
            int w = 1 + (int)(rng() % 70);
            std::vector<uint32_t> src = RandomRow(rng, (size_t)w * 2);
            std::vector<uint32_t> dst = RandomRow(rng, (size_t)w * 2), want = dst;
            RefCrossfadeRun(want.data(), src.data(), want.size(), f);
            Image d = Wrap(dst, w, 2, 0), s = Wrap(src, w, 2, 0);
            CrossfadeImage(d, s, f);
            for (size_t i = 0; i < want.size(); i++)
                ASSERT_EQ(want[i], dst[i]) << "path " << path << " factor " << f << " pixel " << i;
        }
    }
}

TEST(ComposePaths, FadeAndAddMatchTheFormulaForEveryFactorAndWidth) {
    for (int path : Paths()) {
        PathGuard guard(path);
        std::mt19937 rng(41 + path);
        for (int f = 0; f <= 255; f++) {
            int w = 1 + (int)(rng() % 70);
            // Every third factor fades toward opaque black; the others use a random colour, whose
            // top byte is random too.
            uint32_t colour = f % 3 == 0 ? 0xFF000000u : (uint32_t)rng();
            std::vector<uint32_t> dst = RandomRow(rng, (size_t)w * 2), want = dst;
            RefFadeRun(want.data(), want.size(), f, colour);
            Image d = Wrap(dst, w, 2, 0);
            FadeToColor(d, f, colour);
            for (size_t i = 0; i < want.size(); i++)
                ASSERT_EQ(want[i], dst[i]) << "path " << path << " fade " << f << " pixel " << i;
            // dst now holds the fade's result, so the expected values for the add must start again
            // from it and not from the pixels before the fade.
            std::vector<uint32_t> src = RandomRow(rng, (size_t)w * 2);
            want = dst;
            // The size is w * 2 and therefore even, so rounding down to whole pairs drops nothing
            // here.
            RefAddRun(want.data(), src.data(), want.size() / 2 * 2);
            Image s = Wrap(src, w, 2, 0);
            // AddImage takes the source first and the destination second, the reverse of
            // CrossfadeImage.
            AddImage(s, d);
            for (size_t i = 0; i < want.size(); i++)
                ASSERT_EQ(want[i], dst[i]) << "path " << path << " add, width " << w << " pixel " << i;
        }
    }
}

// Images of different sizes go row by row over the rectangle both cover;
// each row is a run of its own through the same SIMD loops, so odd widths
// end every row in a scalar tail. Checked per pixel against the formulas.
TEST(ComposePaths, CrossfadeAndAddOfDifferentSizesMatchTheFormulaPerPixel) {
    for (int path : Paths()) {
        PathGuard guard(path);
        std::mt19937 rng(41 + path);
        for (int trial = 0; trial < 60; trial++) {
            int dw = 1 + (int)(rng() % 45), dh = 1 + (int)(rng() % 7);
            int sw = 1 + (int)(rng() % 45), sh = 1 + (int)(rng() % 7);
            // A width of 1 cannot shrink to 0, so it pairs with a source 2 wide instead.
            if (trial % 3 == 0) sw = dw - 1 > 0 ? dw - 1 : dw + 1;  // the 1151-of-1152 case
            // Equal sizes must be avoided: there AddImage leaves an odd last pixel alone, which
            // the per-pixel expectation below does not model.
            if (sw == dw && sh == dh) sh++;
            int f = trial % 5 == 0 ? 255 : (int)(rng() % 255);
            std::vector<uint32_t> src = RandomRow(rng, (size_t)sw * sh);
            std::vector<uint32_t> dst = RandomRow(rng, (size_t)dw * dh);
            // The two operations get their own copies, so the add does not start from crossfaded
            // pixels.
            std::vector<uint32_t> fade = dst, add = dst;
            std::vector<uint32_t> wantFade = dst, wantAdd = dst;
            for (int y = 0; y < dh && y < sh; y++)
                for (int x = 0; x < dw && x < sw; x++) {
                    // Source and destination are indexed by their own widths; sharing one width
                    // would shift each row after the first.
                    uint32_t s = src[(size_t)y * sw + x], d = dst[(size_t)y * dw + x];
                    wantFade[(size_t)y * dw + x] = f >= 255 ? s : RefCrossfadePixel(s, d, (uint32_t)f);
                    wantAdd[(size_t)y * dw + x] = RefAddPixel(s, d);
                }
            Image si = Wrap(src, sw, sh, 0), fi = Wrap(fade, dw, dh, 0), ai = Wrap(add, dw, dh, 0);
            CrossfadeImage(fi, si, f);
            AddImage(si, ai);
            // The loop covers the whole destination, so pixels outside the common rectangle are
            // also checked to have kept their values.
            for (size_t i = 0; i < dst.size(); i++) {
                ASSERT_EQ(wantFade[i], fade[i]) << "path " << path << " crossfade " << dw << "x"
                                                << dh << " from " << sw << "x" << sh << " pixel " << i;
                ASSERT_EQ(wantAdd[i], add[i]) << "path " << path << " add " << dw << "x" << dh
                                              << " from " << sw << "x" << sh << " pixel " << i;
            }
        }
    }
}
