// Rasterizers and pixel combiner: coverage, rejection, texel addressing,
// every combine mode against the scalar formula, shared edges.
#include <cmath>
#include <random>

#include "render3d/raster_setup.h"
#include "tests/render3d_test_util.h"

static uint32_t ARGB(int a, int r, int g, int b) { return PackColor(r, g, b, a); }

// CombineScalar<mode> for a mode known at run time.
static uint32_t CombineScalarIn(int mode, uint32_t d, uint32_t s) {
    // The mode is a template argument and must be a constant, hence one call per mode. The default
    // uses -1 for any mode without a formula, which returns d unchanged.
    switch (mode) {
        case R3D_MODULATE: return CombineScalar<R3D_MODULATE>(d, s);
        case R3D_MODULATE_ADD: return CombineScalar<R3D_MODULATE_ADD>(d, s);
        case R3D_AVERAGE: return CombineScalar<R3D_AVERAGE>(d, s);
        case R3D_SELF_WEIGHTED: return CombineScalar<R3D_SELF_WEIGHTED>(d, s);
        case R3D_ALPHA: return CombineScalar<R3D_ALPHA>(d, s);
        case R3D_COPY: return CombineScalar<R3D_COPY>(d, s);
        default: return CombineScalar<-1>(d, s);
    }
}

// ---- combiner ----------------------------------------------------------

TEST(Render3DCombine, FormulaTable) {
    // Products are shifted down by 8, not divided by 255, so full times full gives 255 * 255 >> 8
    // = 254. R3D_MODULATE on alpha is 128 * 255 >> 8 = 127. R3D_ALPHA weighs s by its alpha and d
    // by 255 minus it. R3D_MODULATE_ADD is (d * s >> 8) + s with saturation: 255 and 56 give 55 +
    // 56 = 111, 255 and 200 stop at 255. In the R3D_SELF_WEIGHTED row green and blue have equal
    // inputs and different results, so that formula does not treat channels alike.
    struct Case {
        int mode;
        uint32_t dst, src, expect;
    } cases[] = {
        {R3D_MODULATE, ARGB(128, 255, 128, 64), ARGB(255, 128, 128, 128), ARGB(127, 127, 64, 32)},
        {R3D_AVERAGE, ARGB(128, 255, 128, 64), ARGB(255, 128, 128, 128), ARGB(191, 191, 128, 96)},
        {R3D_ALPHA, ARGB(0, 255, 128, 0), ARGB(0, 77, 77, 77), ARGB(0, 254, 127, 0)},
        {R3D_ALPHA, ARGB(9, 9, 9, 9), ARGB(255, 255, 128, 0), ARGB(254, 254, 127, 0)},
        {R3D_MODULATE_ADD, 0, ARGB(12, 34, 56, 78), ARGB(12, 34, 56, 78)},
        {R3D_MODULATE_ADD, 0xFFFFFFFF, ARGB(12, 200, 56, 0), ARGB(23, 255, 111, 0)},
        {R3D_SELF_WEIGHTED, ARGB(0, 0, 255, 255), ARGB(0, 255, 0, 0), ARGB(0, 0, 254, 0)},
        {R3D_COPY, 0x12345678, 0x9ABCDEF0, 0x12345678},
        {5, 0x12345678, 0x9ABCDEF0, 0x12345678},
        {-1, 0x12345678, 0x9ABCDEF0, 0x12345678},
    };
    // Three implementations must agree with the table: the reference, the in-place CombinePixel
    // and the template. CombinePixel writes its result through the first pointer and must leave
    // the source as it was.
    for (const Case& c : cases) {
        EXPECT_EQ(CombinePixelRef(c.mode, c.dst, c.src), c.expect) << "mode " << c.mode;
        uint32_t d = c.dst, s = c.src;
        CombinePixel(c.mode, &d, &s);
        EXPECT_EQ(d, c.expect) << "mode " << c.mode;
        EXPECT_EQ(s, c.src);
        EXPECT_EQ(CombineScalarIn(c.mode, c.dst, c.src), c.expect) << "mode " << c.mode;
    }
}

TEST(Render3DCombine, SimdMatchesScalarOnRandomPixels) {
    std::mt19937 rng(1234);
    // Besides the modes with a formula, the list holds values without one, below, between and far
    // above them; those must leave d unchanged in every implementation.
    const int modes[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 100};
    for (int mode : modes) {
        for (int i = 0; i < 50000; i++) {
            uint32_t d[4], s[4], ref[4];
            for (int k = 0; k < 4; k++) {
                d[k] = rng();
                s[k] = rng();
                // bias some bytes to the extremes where saturation bites
                if (i % 3 == 0) s[k] |= 0xFF0000FF;
                if (i % 5 == 0) d[k] |= 0x00FFFF00;
                ref[k] = CombinePixelRef(mode, d[k], s[k]);
            }
            // A copy, because CombinePixels4 below still needs the original d[0]. It overwrites d
            // in place, so the single-pixel checks have to come before it.
            uint32_t one = d[0];
            CombinePixel(mode, &one, &s[0]);
            ASSERT_EQ(one, ref[0]) << "mode " << mode << " d " << d[0] << " s " << s[0];
            ASSERT_EQ(CombineScalarIn(mode, d[1], s[1]), ref[1]) << "mode " << mode;
            CombinePixels4(mode, d, s);
            for (int k = 0; k < 4; k++) ASSERT_EQ(d[k], ref[k]) << "mode " << mode;
        }
    }
}

// ---- texel addressing --------------------------------------------------

TEST(Render3DRaster, TexelAddressIsExactInsideAndClampedOutside) {
    std::vector<uint32_t> px(256 * 4);
    // Each texel holds its own index, so the value fetched is the address used.
    for (size_t i = 0; i < px.size(); i++) px[i] = (uint32_t)i;
    int32_t last = (int32_t)px.size() - 1;
    // The address is floor(t) * 256 + floor(s), then held within 0 .. last over the whole block,
    // not per row. For s = -0.25 and t = 1 that is 256 - 1 = 255; for s = 256 and t = 3 it is 768
    // + 256 = 1024, held at 1023.
    struct Case {
        float s, t;
        uint32_t index;
    } cases[] = {
        {5, 3, 3 * 256 + 5},  {5.99f, 0.5f, 5},  {255.5f, 3.9f, 1023},
        {-0.25f, 1, 255},     // a fraction below 0 reads the previous row's end
        {-0.25f, 0, 0},       // ...or stays at the block's first texel
        {0, 4, 1023},         // the texture's height: held at the last texel
        {256, 3, 1023},       // the width on the last row
        {-3000, -50, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FetchTexel(px.data(), last, ToFixed(c.s), ToFixed(c.t)), c.index)
            << c.s << "," << c.t;
}

TEST(Render3DRaster, RunInsideBoundsEveryAddressOfARun) {
    std::mt19937 rng(3);
    // In texels s starts between -2 and 258 and t, halved below, between -1 and 129, on a block of
    // 100 rows. Runs therefore start or drift outside on all sides.
    std::uniform_int_distribution<int32_t> coord(-2 * 65536, 258 * 65536),
        step(-3 * 65536, 3 * 65536);
    TexelBlock block{nullptr, 256 * 100 - 1};
    int inside = 0, outside = 0;
    for (int i = 0; i < 20000; i++) {
        int32_t s = coord(rng), t = coord(rng) / 2, ds = step(rng), dt = step(rng) / 8;
        int n = 1 + (int)(rng() % 40);
        bool all = true;
        int32_t ss = s, tt = t;
        for (int k = 0; k < n; k++, ss += ds, tt += dt) {
            // The address as the unclamped walk would form it, checked for each of the n pixels.
            int32_t a = (tt >> 16) * 256 + (ss >> 16);
            if (a < 0 || a > block.last) all = false;
        }
        bool claimed = RunInside(block, s, t, ds, dt, n);
        if (claimed) {
            // The check goes one way. A claimed run must have every address inside, since it is
            // then read without clamping; refusing a run that would have fitted costs nothing but
            // the slower path.
            ASSERT_TRUE(all) << s << " " << t << " " << ds << " " << dt << " " << n;
        }
        (claimed ? inside : outside)++;
    }
    // Both answers must turn up often, or a function that refused every run would pass.
    EXPECT_GT(inside, 1000);
    EXPECT_GT(outside, 1000);
    EXPECT_FALSE(RunInside(block, 0x7FFF0000, 0, 0x7FFF0000, 0, 3));  // the steps wrap
}

// Screen (x, y) gets texel (x - 10, y - 10): one texel per pixel and row,
// no horizontal prestep, row length 256.
TEST(Render3DRaster, TexelsFollowThePixelGrid) {
    R3DScreen screen(128, 128);
    std::vector<uint32_t> px(256 * 64);
    // The high bit keeps texel 0 different from the cleared Screen, so a zero pixel below means
    // not drawn.
    for (size_t i = 0; i < px.size(); i++) px[i] = (uint32_t)i | 0x80000000u;
    // The Image borrows the vector's memory, so px must outlive it and FreeImage is not called on
    // it.
    Image tex{256, 64, px.data(), 0};
    PolyVertex tri[3] = {SV(10, 10, 0, 0), SV(74, 10, 64, 0), SV(10, 74, 0, 64)};
    DrawTriangleTex(RasterStateOf(Renderer), tex, tri);
    int checked = 0;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            uint32_t got = PixelAt(Screen, x, y);
            if (got == 0) continue;
            ASSERT_EQ(got, (uint32_t)((y - 10) * 256 + (x - 10)) | 0x80000000u) << x << "," << y;
            checked++;
        }
    // Rows 10 to 73 hold 64, 63, ... 1 pixels, 2080 in all. Without this count a triangle with
    // gaps would pass, as zero pixels are skipped above.
    EXPECT_EQ(checked, 64 * 65 / 2);
}

// Called directly with vertices past the target's edges, the rasterizers
// write only inside it and keep the texel walk of the cut rows.
TEST(Render3DRaster, DirectCallsStayInsideTheTarget) {
    R3DScreen screen(48, 40);
    std::vector<uint32_t> px(256 * 128);
    for (size_t i = 0; i < px.size(); i++) px[i] = (uint32_t)i | 0x80000000u;
    Image tex{256, 128, px.data(), 0};
    // Both coordinate pairs grow by one texel per pixel and are 0 at (-10, -6), so the visible
    // part starts at texel (10, 6). A rasterizer that cut the rows without advancing the
    // coordinates would show texel (0, 0) there.
    PolyVertex tri[3] = {SV(-10, -6, 0, 0, 0, 0), SV(90, -6, 100, 0, 100, 0),
                         SV(-10, 94, 0, 100, 0, 100)};
    for (int layers = 1; layers <= 2; layers++) {
        FillImage(Screen, 0);
        if (layers == 1)
            DrawTriangleTex(RasterStateOf(Renderer), tex, tri);
        else
            DrawTriangleTex2(RasterStateOf(Renderer), tex, tex, tri);  // modulate with itself: just a value
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 48; x++) {
                uint32_t texel = (uint32_t)((y + 6) * 256 + (x + 10)) | 0x80000000u;
                uint32_t want = layers == 1 ? texel : CombinePixelRef(R3D_MODULATE, texel, texel);
                // The largest x + y on the target is 47 + 39 = 86, so just six pixels in the
                // bottom right corner stay empty.
                if (x + y >= 84) want = 0;  // on or right of the long edge x + y = 84
                ASSERT_EQ(PixelAt(Screen, x, y), want) << x << "," << y << " layers " << layers;
            }
    }
}

TEST(Render3DRaster, NarrowOrShortTexturesNeverReadOutside) {
    R3DScreen screen(128, 128);
    // Rows are addressed 256 texels apart whatever the width is. This block has 16 * 16 = 256
    // texels in all, so anything past the first addressing row has to be held at the last texel.
    Image narrow = AllocImage(16, 16);
    FillImage(narrow, 0xFF0000FF);
    // Coordinates reach 256 x 256 on a 16 x 16 block (sanitizers watch).
    PolyVertex tri[3] = {SV(5, 5, 0, 0), SV(120, 5, 256, 0), SV(5, 120, 0, 256)};
    DrawTriangleTex(RasterStateOf(Renderer), narrow, tri);
    // The legs are 115 pixels long, which gives about 6600 covered pixels. The one colour of the
    // block makes held and direct reads look the same.
    EXPECT_GT(CountPixels(Screen, 0xFF0000FF), 5000);
    DrawTriangleTex2(RasterStateOf(Renderer), narrow, narrow, tri);
    // The default blend was used above; this run sends the same coordinates through two layers
    // with a blend that reads the target.
    SetRenderParam(R3D_BLEND_MODE, R3D_ALPHA);
    DrawTriangleTex2(RasterStateOf(Renderer), narrow, narrow, tri);
    FreeImage(narrow);
}

TEST(Render3DRaster, EmptyTextureDrawsNothing) {
    R3DScreen screen(64, 64);
    Image solid = AllocImage(256, 1);
    FillImage(solid, 0xFFFFFFFF);
    PolyVertex tri[3] = {SV(5, 5), SV(50, 5), SV(5, 50)};
    // An empty block has no texel to hold an address at, so the triangle is skipped. One empty
    // layer of two is enough, whichever it is.
    DrawTriangleTex(RasterStateOf(Renderer), Image{}, tri);
    DrawTriangleTex2(RasterStateOf(Renderer), solid, Image{}, tri);
    DrawTriangleTex2(RasterStateOf(Renderer), Image{}, solid, tri);
    EXPECT_EQ(CountPixels(Screen, 0), 64 * 64);
    FreeImage(solid);
}

// ---- coverage ----------------------------------------------------------

// The fill rule with exact arithmetic: rows ceil(top) <= y < ceil(bottom),
// pixels ceil(xl) <= x < ceil(xr). Exact when the vertices and slopes are
// short binary fractions, as in the table below.
static bool RefCovered(const PolyVertex* t, int px, int py) {
    double top = std::min({t[0].sy, t[1].sy, t[2].sy});
    double bottom = std::max({t[0].sy, t[1].sy, t[2].sy});
    if (!(std::ceil(top) <= py && py < std::ceil(bottom))) return false;
    // The bounds start reversed, so a row that meets no edge covers no pixel.
    double xl = 1e9, xr = -1e9;
    for (int i = 0; i < 3; i++) {
        const PolyVertex& a = t[i];
        const PolyVertex& b = t[(i + 1) % 3];
        // A horizontal edge would divide by zero below. Skipping it loses nothing, as its two ends
        // belong to the other edges.
        if (a.sy == b.sy) continue;
        double lo = std::min(a.sy, b.sy), hi = std::max(a.sy, b.sy);
        // Both ends count, so a row that passes exactly through a corner meets both edges there.
        if (py < lo || py > hi) continue;
        double x = a.sx + (py - a.sy) * (double)(b.sx - a.sx) / (b.sy - a.sy);
        xl = std::min(xl, x);
        xr = std::max(xr, x);
    }
    // The half-open range gives a pixel on a common edge to one side alone. Between 10 and 20 the
    // pixels are 10 .. 19.
    return std::ceil(xl) <= px && px < std::ceil(xr);
}

struct CoverageCase {
    const char* name;
    PolyVertex tri[3];
};

// The table holds both windings: "flat bottom" and "general mirrored" run counterclockwise, and
// the rasterizers must fill them too, as culling happens before they are called. New entries need
// exact slopes; "half pixels" has 2.5, -2 and 0.25.
static const CoverageCase kCoverage[] = {
    {"right angle", {SV(10, 10), SV(20, 10), SV(10, 20)}},
    {"flat top", {SV(10, 10), SV(20, 10), SV(15, 20)}},
    {"flat bottom", {SV(15, 10), SV(10, 20), SV(20, 20)}},
    {"general", {SV(8, 4), SV(40, 20), SV(16, 36)}},
    {"general mirrored", {SV(40, 4), SV(8, 20), SV(32, 36)}},
    {"half pixels", {SV(3.5f, 2.5f), SV(43.5f, 18.5f), SV(11.5f, 34.5f)}},
};

TEST(Render3DRaster, CoverageFollowsTheFillRule) {
    R3DScreen screen(64, 64);
    Image solid = AllocImage(256, 1);
    FillImage(solid, 0xFFFFFFFF);
    for (const CoverageCase& c : kCoverage) {
        for (int layers = 1; layers <= 2; layers++) {
            FillImage(Screen, 0);
            if (layers == 1)
                DrawTriangleTex(RasterStateOf(Renderer), solid, c.tri);
            else
                DrawTriangleTex2(RasterStateOf(Renderer), solid, solid, c.tri);
            int covered = 0;
            for (int y = 0; y < 64; y++)
                for (int x = 0; x < 64; x++) {
                    bool got = PixelAt(Screen, x, y) != 0;
                    // The whole Screen is compared, so both gaps and stray pixels fail.
                    ASSERT_EQ(got, RefCovered(c.tri, x, y))
                        << c.name << " layers " << layers << " at " << x << "," << y;
                    covered += got;
                }
            EXPECT_GT(covered, 0) << c.name;
        }
    }
    FreeImage(solid);
}

TEST(Render3DRaster, RightAngleTriangleRows) {
    R3DScreen screen(64, 64);
    Image solid = AllocImage(256, 1);
    FillImage(solid, 0xFFFFFFFF);
    // Uses the first entry of kCoverage, which therefore has to stay the right angle at (10, 10).
    DrawTriangleTex(RasterStateOf(Renderer), solid, kCoverage[0].tri);
    for (int y = 0; y < 64; y++) {
        int first = -1, count = 0;
        for (int x = 0; x < 64; x++)
            if (PixelAt(Screen, x, y)) {
                if (first < 0) first = x;
                count++;
            }
        // The bottom corner is at y = 20, and ceil(20) is excluded, so row 19 is the last one,
        // with a single pixel.
        if (y < 10 || y > 19) {
            EXPECT_EQ(count, 0) << y;
        } else {
            EXPECT_EQ(first, 10) << y;
            EXPECT_EQ(count, 20 - y) << y;  // pixels 10 .. 29 - y
        }
    }
    EXPECT_EQ(PixelAt(Screen, 19, 10), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(Screen, 20, 10), 0u);
    EXPECT_EQ(PixelAt(Screen, 10, 19), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(Screen, 11, 19), 0u);
    FreeImage(solid);
}

TEST(Render3DRaster, DegenerateTrianglesAreRejected) {
    R3DScreen screen(64, 64);
    Image solid = AllocImage(256, 1);
    FillImage(solid, 0xFFFFFFFF);
    // Each limit is bracketed by a rejected and a drawn case. The twice-area is 10 * 0.04 = 0.4 or
    // 10 * 0.06 = 0.6. The width 0.05 is rejected although the fill rule alone would give it
    // column 10, since ceil(10.05) = 11. In the last case 10.2 and 10.9 both round up to 11, which
    // leaves no row.
    struct Case {
        const char* name;
        PolyVertex tri[3];
        bool drawn;
    } cases[] = {
        {"twice-area 0.4", {SV(10, 10), SV(20, 10), SV(10, 10.04f)}, false},
        {"twice-area 0.6", {SV(10, 10), SV(20, 10), SV(10, 10.06f)}, true},
        {"width 0.05 at the middle vertex", {SV(10, 10), SV(10.05f, 15), SV(10, 20)}, false},
        {"width 0.15 at the middle vertex", {SV(10, 10), SV(10.15f, 15), SV(10, 20)}, true},
        {"one rounded row high", {SV(10, 10.2f), SV(30, 10.9f), SV(20, 10.5f)}, false},
    };
    for (const Case& c : cases) {
        for (int layers = 1; layers <= 2; layers++) {
            FillImage(Screen, 0);
            if (layers == 1)
                DrawTriangleTex(RasterStateOf(Renderer), solid, c.tri);
            else
                DrawTriangleTex2(RasterStateOf(Renderer), solid, solid, c.tri);
            // Any pixel that differs from the cleared value counts as drawn, so the test does not
            // depend on how many are covered.
            EXPECT_EQ(CountPixels(Screen, 0) < 64 * 64, c.drawn) << c.name << " layers " << layers;
        }
    }
    FreeImage(solid);
}

// ---- modes through the rasterizers -------------------------------------

static const PolyVertex kBlock[3] = {SV(4, 4), SV(40, 4), SV(4, 40)};

TEST(Render3DRaster, LayerCombineModes) {
    R3DScreen screen(64, 64);
    Image a = AllocImage(256, 1), b = AllocImage(256, 1);
    FillImage(a, ARGB(128, 255, 128, 64));
    FillImage(b, ARGB(255, 128, 128, 128));
    struct Case {
        int mode;
        uint32_t expect;
    } cases[] = {{R3D_MODULATE, ARGB(127, 127, 64, 32)},
                 {R3D_AVERAGE, ARGB(191, 191, 128, 96)},
                 {R3D_COPY, ARGB(128, 255, 128, 64)},  // no formula: layer 0 kept
                 {R3D_MODULATE_ADD, CombinePixelRef(1, ARGB(128, 255, 128, 64), ARGB(255, 128, 128, 128))}};
    for (const Case& c : cases) {
        FillImage(Screen, 0);
        SetRenderParam(R3D_LAYER_COMBINE, c.mode);
        DrawTriangleTex2(RasterStateOf(Renderer), a, b, kBlock);
        EXPECT_EQ(PixelAt(Screen, 5, 5), c.expect) << c.mode;
        EXPECT_EQ(PixelAt(Screen, 20, 10), c.expect) << c.mode;
    }
    FreeImage(a);
    FreeImage(b);
}

TEST(Render3DRaster, BlendModesOverTheTarget) {
    R3DScreen screen(64, 64);
    Image tex = AllocImage(256, 1);
    FillImage(tex, ARGB(0, 10, 20, 30));
    // The target is d and the texel is s. As a blend R3D_COPY replaces the target, unlike in the
    // combiner, where it returns d. The texel's alpha is 0, so R3D_ALPHA leaves 200 * 255 >> 8 =
    // 199, slightly darker than before. R3D_AVERAGE gives (100 + 10) / 2 = 55 for red.
    struct Case {
        int blend;
        uint32_t target, expect;
    } cases[] = {
        {R3D_COPY, ARGB(0, 200, 200, 200), ARGB(0, 10, 20, 30)},
        {R3D_COPY, 0xFFFFFFFF, ARGB(0, 10, 20, 30)},  // the target is not read
        {R3D_ALPHA, ARGB(0, 200, 200, 200), ARGB(0, 199, 199, 199)},
        {R3D_ALPHA, ARGB(255, 128, 0, 255), ARGB(254, 127, 0, 254)},
        {R3D_MODULATE_ADD, 0, ARGB(0, 10, 20, 30)},
        {R3D_AVERAGE, ARGB(100, 100, 100, 100), ARGB(50, 55, 60, 65)},
        {5, 0x12345678, 0x12345678},  // no formula: the target stays
    };
    for (const Case& c : cases) {
        SetRenderParam(R3D_BLEND_MODE, c.blend);
        FillImage(Screen, c.target);
        DrawTriangleTex(RasterStateOf(Renderer), tex, kBlock);
        EXPECT_EQ(PixelAt(Screen, 5, 5), c.expect) << "one layer, blend " << c.blend;
        // Outside the triangle the target has to keep its fill in every mode.
        EXPECT_EQ(PixelAt(Screen, 50, 50), c.target);
        // Two layers: layer 1 white and averaged in gives a known texel.
        FillImage(Screen, c.target);
        // With black below, the combined texel equals the one-layer texel, so both rasterizers
        // share one expected value. The mode stays set for later rounds, where the one-layer call
        // does not use it.
        SetRenderParam(R3D_LAYER_COMBINE, R3D_MODULATE_ADD);
        Image black = AllocImage(256, 1);
        FillImage(black, 0);  // d*s = 0: the layer-1 texel lands unchanged
        DrawTriangleTex2(RasterStateOf(Renderer), black, tex, kBlock);
        EXPECT_EQ(PixelAt(Screen, 5, 5), c.expect) << "two layers, blend " << c.blend;
        FreeImage(black);
    }
    FreeImage(tex);
}

// ---- span routines against a plain per-pixel walk ----------------------

static std::vector<SpanParams> gCaptured;
// Handed to RasterizeTriangle in place of a span routine: it draws nothing and keeps the
// parameters, so that the same spans can be replayed in every mode.
static void CaptureSpan(SpanParams p) { gCaptured.push_back(p); }

// The span walk written out pixel by pixel with the scalar combiner.
static void RefSpan(SpanParams p, bool twoLayers, bool copy) {
    Image& target = Renderer.target;
    // Copies of the edges, stepped down row by row; the caller's parameters stay as they were.
    EdgeState l = p.left, r = p.right;
    int32_t last0 = p.tex0.width * p.tex0.height - 1;
    int32_t last1 = p.tex1.width * p.tex1.height - 1;
    for (int row = 0; row < p.rows; row++) {
        int y = p.y + row;
        // Rounds 16.16 up to the next whole pixel: 10.0 stays 10 and 10.25 becomes 11. The end is
        // exclusive.
        int start = (l.x + 0xFFFF) >> 16, end = (r.x + 0xFFFF) >> 16;
        // The coordinates start as they stand on the left edge, with no correction for the
        // fraction between the edge and the first pixel.
        int32_t s0 = l.s0, t0 = l.t0, s1 = l.s1, t1 = l.t1;
        for (int x = start; x < end; x++) {
            uint32_t a = FetchTexel(p.tex0.pixels, last0, s0, t0);
            if (twoLayers)
                a = CombinePixelRef(Renderer.layerCombine, a,
                                    FetchTexel(p.tex1.pixels, last1, s1, t1));
            uint32_t& d = target.pixels[y * target.width + x];
            // The copy has to be a case of its own, because the reference combiner returns d for
            // R3D_COPY.
            d = copy ? a : CombinePixelRef(Renderer.blendMode, d, a);
            s0 += p.ds0, t0 += p.dt0, s1 += p.ds1, t1 += p.dt1;
        }
        l.x += l.dx, l.s0 += l.ds0, l.t0 += l.dt0, l.s1 += l.ds1, l.t1 += l.dt1;
        // The right edge only limits the row, so its x is all that moves.
        r.x += r.dx;
    }
}

TEST(Render3DRaster, SpansMatchThePerPixelWalkInEveryMode) {
    // An odd width and spans of varying length leave remainders that do not fill a group of four
    // pixels.
    const int W = 97, H = 61;
    R3DScreen screen(W, H);
    std::mt19937 rng(99);
    // Layer 1 shorter than the coordinates reach: runs that leave its block
    // take the clamped path, the others the unclamped one.
    Image t0 = AllocImage(256, 256), t1 = AllocImage(256, 200);
    for (int i = 0; i < 256 * 256; i++) t0.pixels[i] = rng();
    for (int i = 0; i < 256 * 200; i++) t1.pixels[i] = rng();
    std::vector<uint32_t> background(W * H), expect(W * H);
    for (uint32_t& p : background) p = rng();
    // Corners stay inside the target, while the coordinates reach one texel past 0 and 256, so
    // some addresses fall outside the blocks.
    std::uniform_real_distribution<float> px(1.0f, W - 2.0f), py(1.0f, H - 2.0f), tc(-1.0f, 257.0f);
    const int modes[] = {0, 1, 2, 3, 4, 5, 6};
    int pixels = 0;
    for (int trial = 0; trial < 12; trial++) {
        PolyVertex tri[3];
        for (PolyVertex& v : tri) v = SV(px(rng), py(rng), tc(rng), tc(rng), tc(rng), tc(rng));
        gCaptured.clear();
        RasterizeTriangle<true>(RasterStateOf(Renderer), tri, t0, t1, CaptureSpan);
        for (const SpanParams& sp : gCaptured)
            for (int lc : modes)
                for (int blend : modes)
                    for (int layers = 1; layers <= 2; layers++) {
                        bool copy = blend == R3D_COPY;
                        SetRenderParam(R3D_LAYER_COMBINE, lc);
                        SetRenderParam(R3D_BLEND_MODE, blend);
                        // The reference and the routine under test start from the same random
                        // background, which matters for the blends that read the target.
                        memcpy(Screen.pixels, background.data(), W * H * 4);
                        if (layers == 2) {
                            RefSpan(sp, true, copy);
                        } else {
                            SpanParams one = sp;
                            RefSpan(one, false, copy);
                        }
                        memcpy(expect.data(), Screen.pixels, W * H * 4);
                        memcpy(Screen.pixels, background.data(), W * H * 4);
                        SpanParams now = sp;  // with the modes just set
                        // The captured state holds the modes that were set during
                        // RasterizeTriangle. Without this refresh the routines would run in those,
                        // while RefSpan reads the current ones from Renderer.
                        now.state = RasterStateOf(Renderer);
                        if (layers == 2)
                            (copy ? SpanTex2Copy : SpanTex2Blend)(now);
                        else
                            (copy ? SpanTexCopy : SpanTexBlend)(now);
                        for (int i = 0; i < W * H; i++) {
                            // Counts changed pixels, so that the comparison cannot pass on empty
                            // spans. Comparing the whole image also catches writes beyond a span.
                            pixels += Screen.pixels[i] != background[i];
                            ASSERT_EQ(Screen.pixels[i], expect[i])
                                << "trial " << trial << " lc " << lc << " blend " << blend
                                << " layers " << layers << " pixel " << i;
                        }
                    }
    }
    EXPECT_GT(pixels, 10000);
    FreeImage(t0);
    FreeImage(t1);
}

// ---- shared edges --------------------------------------------------------

static double Cross(double ax, double ay, double bx, double by, double cx, double cy) {
    // Twice the signed area of the triangle a, b, c, positive when clockwise on screen: (0, 0),
    // (1, 0), (0, 1) gives 1. Its sign tells on which side of ab the point c lies.
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Distance of (x, y) from the line through a and b.
static double LineDistance(double ax, double ay, double bx, double by, double x, double y) {
    // Twice the area divided by the base is the height. The points a and b must differ; the area
    // limit in the test below ensures that for the edges it passes.
    return std::fabs(Cross(ax, ay, bx, by, x, y)) / std::hypot(bx - ax, by - ay);
}

TEST(Render3DRaster, SharedEdgeCoversEveryPixelOnce) {
    const int W = 128, H = 128;
    R3DScreen screen(W, H);
    Image once = AllocImage(256, 1);
    FillImage(once, 0x40404040);  // added twice it would read 0x50505050
    SetRenderParam(R3D_BLEND_MODE, R3D_MODULATE_ADD);
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> coord(2.0f, W - 3.0f);
    int pairs = 0;
    // Only accepted quadrilaterals count towards the 200; rejected draws are repeated with new
    // numbers.
    while (pairs < 200) {
        float ax = coord(rng), ay = coord(rng), bx = coord(rng), by = coord(rng);
        float cx = coord(rng), cy = coord(rng), dx = coord(rng), dy = coord(rng);
        double c1 = Cross(ax, ay, bx, by, cx, cy), c2 = Cross(ax, ay, bx, by, dx, dy);
        // C and D on opposite sides of AB, both triangles reasonably fat,
        // and the quadrilateral ACBD convex so the union is easy to test.
        if (c1 * c2 >= 0 || std::fabs(c1) < 400 || std::fabs(c2) < 400) continue;
        // A and B must also lie on opposite sides of CD. Then the two diagonals cross, which makes
        // ACBD convex.
        if (Cross(cx, cy, dx, dy, ax, ay) * Cross(cx, cy, dx, dy, bx, by) >= 0) continue;
        pairs++;
        FillImage(Screen, 0);
        PolyVertex t1[3] = {SV(ax, ay), SV(bx, by), SV(cx, cy)};
        // The shared edge is listed in the opposite direction, so the result must not depend on
        // the order of its ends.
        PolyVertex t2[3] = {SV(bx, by), SV(ax, ay), SV(dx, dy)};
        if (pairs % 2) {
            DrawTriangleTex(RasterStateOf(Renderer), once, t1);
            DrawTriangleTex(RasterStateOf(Renderer), once, t2);
        } else {
            DrawTriangleTex2(RasterStateOf(Renderer), once, once, t1);  // layer combine 0: 0x40*0x40>>8 = 0x10
            DrawTriangleTex2(RasterStateOf(Renderer), once, once, t2);
        }
        // Two layers give 0x10 per channel when drawn once. Drawn twice it would be (0x10 * 0x10
        // >> 8) + 0x10 = 0x11, so an overlap shows here too.
        uint32_t single = pairs % 2 ? 0x40404040u : 0x10101010u;
        // Pixel centres inside the quadrilateral A C B D, away from its outer
        // sides, must be drawn exactly once, including those along AB. The
        // shared edge is walked in whole 16.16 steps, from its top in one
        // triangle and from the split point in the other; each truncated step
        // may drift one unit per row, so only centres within that drift
        // (rows / 65536 pixels) of AB are left out.
        const double quad[4][2] = {{ax, ay}, {cx, cy}, {bx, by}, {dx, dy}};
        // The random corners may run either way round. Multiplying by this sign makes the inner
        // side of each edge positive.
        double orient = Cross(ax, ay, cx, cy, bx, by) > 0 ? 1 : -1;
        // 128 / 65536 is about 0.002 pixels, so very few centres are left out.
        const double drift = H / 65536.0;
        int inside = 0, onEdge = 0;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                uint32_t got = PixelAt(Screen, x, y);
                if (LineDistance(ax, ay, bx, by, x, y) < drift) continue;
                // Checked over the whole Screen, before the inside test, so an overlap at the
                // outer sides is found as well.
                ASSERT_TRUE(got == 0 || got == single)
                    << "overlap at " << x << "," << y << " pair " << pairs;
                bool in = true, nearSide = false;
                for (int k = 0; k < 4; k++) {
                    const double* p = quad[k];
                    const double* q = quad[(k + 1) % 4];
                    if (orient * Cross(p[0], p[1], q[0], q[1], x, y) < 0) in = false;
                    // Near the outer sides rounding may decide either way, so a gap is not
                    // asserted there.
                    if (LineDistance(p[0], p[1], q[0], q[1], x, y) < 0.01) nearSide = true;
                }
                if (in && !nearSide) {
                    ASSERT_EQ(got, single) << "gap at " << x << "," << y << " pair " << pairs;
                    inside++;
                    onEdge += LineDistance(ax, ay, bx, by, x, y) < 0.5;
                }
            }
        EXPECT_GT(inside, 100);
        EXPECT_GT(onEdge, 5);  // the pixels along the shared edge were checked
    }
    FreeImage(once);
}
