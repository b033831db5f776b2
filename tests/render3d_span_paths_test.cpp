// The textured spans at every SIMD level (AVX2 gather runs where the CPU has
// them, SSE2 runs, the plain scalar steps) give the same pixels in every
// layer-combine and blend mode (the per-pixel reference walk in
// render3d_raster_test.cpp checks the level this CPU takes by default; this
// ties the others to the scalar one).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "render3d/combine.h"
#include "render3d/raster.h"
#include "render3d/raster_setup.h"
#include "tests/render3d_test_util.h"
#include "tests/test_util.h"

namespace {

struct SpanPathGuard {
    ~SpanPathGuard() { ForceSimdLevel(-1); }
};

std::vector<SpanParams> gSpans;
void KeepSpan(SpanParams p) { gSpans.push_back(p); }

// A kept span with the render state as it is now (the modes change per run).
SpanParams WithState(SpanParams p) {
    p.state = RasterStateOf(Renderer);
    return p;
}

}  // namespace

TEST(Render3DSpanPaths, EveryLevelMatchesTheScalarSpansInEveryMode) {
    SpanPathGuard guard;
    const std::vector<int> levels = SimdLevelsHere();
    ASSERT_GE(levels.size(), 2u);
    const int W = 211, H = 67;
    R3DScreen screen(W, H);
    std::mt19937 rng(123);
    // Layer 1 shorter than the coordinates reach, so runs take both the
    // clamped and the unclamped path.
    Image t0 = AllocImage(256, 256), t1 = AllocImage(256, 190);
    for (int i = 0; i < 256 * 256; i++) t0.pixels[i] = rng();
    for (int i = 0; i < 256 * 190; i++) t1.pixels[i] = rng();
    std::vector<uint32_t> background(W * H), scalar(W * H);
    for (uint32_t& p : background) p = rng();
    std::uniform_real_distribution<float> px(1.0f, W - 2.0f), py(1.0f, H - 2.0f), tc(-1.0f, 257.0f);
    const int modes[] = {0, 1, 2, 3, 4, 5, 6};
    int changed = 0;
    for (int trial = 0; trial < 16; trial++) {
        PolyVertex tri[3];
        for (PolyVertex& v : tri) v = SV(px(rng), py(rng), tc(rng), tc(rng), tc(rng), tc(rng));
        gSpans.clear();
        RasterizeTriangle<true>(RasterStateOf(Renderer), tri, t0, t1, KeepSpan);
        for (const SpanParams& sp : gSpans)
            for (int lc : modes)
                for (int blend : modes)
                    for (int layers = 1; layers <= 2; layers++) {
                        SetRenderParam(R3D_LAYER_COMBINE, lc);
                        SetRenderParam(R3D_BLEND_MODE, blend);
                        bool copy = blend == R3D_COPY;
                        for (int level : levels) {
                            ForceSimdLevel(level);
                            memcpy(Screen.pixels, background.data(), W * H * 4);
                            if (layers == 2)
                                (copy ? SpanTex2Copy : SpanTex2Blend)(WithState(sp));
                            else
                                (copy ? SpanTexCopy : SpanTexBlend)(WithState(sp));
                            if (level == SIMD_SCALAR) {
                                memcpy(scalar.data(), Screen.pixels, W * H * 4);
                                continue;
                            }
                            for (int i = 0; i < W * H; i++) {
                                changed += Screen.pixels[i] != background[i];
                                ASSERT_EQ(Screen.pixels[i], scalar[i])
                                    << SimdLevelName(level) << " trial " << trial << " lc " << lc
                                    << " blend " << blend << " layers " << layers << " pixel " << i;
                            }
                        }
                    }
    }
    EXPECT_GT(changed, 10000);
    FreeImage(t0);
    FreeImage(t1);
}

// Slivers and small triangles, most of their rows a few pixels long (the
// wide paths' masked last step), whose texel coordinates run off both ends
// of each block, so that every level clamps addresses below the first and
// past the last texel: the same pixels as the scalar spans.
TEST(Render3DSpanPaths, ShortRowsOffTheBlocksMatchTheScalarSpans) {
    SpanPathGuard guard;
    const std::vector<int> levels = SimdLevelsHere();
    ASSERT_GE(levels.size(), 2u);
    const int W = 97, H = 61;
    R3DScreen screen(W, H);
    std::mt19937 rng(321);
    Image t0 = AllocImage(256, 256), t1 = AllocImage(256, 190);
    for (int i = 0; i < 256 * 256; i++) t0.pixels[i] = rng();
    for (int i = 0; i < 256 * 190; i++) t1.pixels[i] = rng();
    std::vector<uint32_t> background(W * H), scalar(W * H);
    for (uint32_t& p : background) p = rng();
    struct Shape {
        float x0, y0, x1, y1, x2, y2;  // screen corners
    };
    const Shape shapes[] = {
        {2.5f, 1.5f, 5.2f, 58.5f, 3.1f, 30.0f},     // a sliver, rows of 1 to 3 pixels
        {10.0f, 2.0f, 17.5f, 57.0f, 12.0f, 55.5f},  // rows of up to 7 pixels
        {20.2f, 3.3f, 28.9f, 9.1f, 21.0f, 12.7f},   // a small triangle
        {30.0f, 5.0f, 95.0f, 8.0f, 60.0f, 58.0f},   // long rows for the full steps
    };
    // Texel coordinates: well before the first texel, past the last, and
    // one layer inside while the other is outside.
    const float coords[][2] = {{-40.0f, 300.0f}, {300.0f, -40.0f}, {-3.0f, 2.0f}, {250.0f, 262.0f}};
    int changed = 0;
    for (const Shape& sh : shapes)
        for (const auto& lo : coords)
            for (const auto& hi : coords) {
                PolyVertex tri[3] = {SV(sh.x0, sh.y0, lo[0], lo[1], hi[0], hi[1]),
                                     SV(sh.x1, sh.y1, hi[0], lo[1], lo[0], hi[1]),
                                     SV(sh.x2, sh.y2, lo[1], hi[0], hi[1], lo[0])};
                gSpans.clear();
                RasterizeTriangle<true>(RasterStateOf(Renderer), tri, t0, t1, KeepSpan);
                for (const SpanParams& sp : gSpans)
                    for (int blend : {R3D_COPY, R3D_AVERAGE})
                        for (int layers = 1; layers <= 2; layers++) {
                            SetRenderParam(R3D_LAYER_COMBINE, R3D_AVERAGE);
                            SetRenderParam(R3D_BLEND_MODE, blend);
                            bool copy = blend == R3D_COPY;
                            for (int level : levels) {
                                ForceSimdLevel(level);
                                memcpy(Screen.pixels, background.data(), W * H * 4);
                                if (layers == 2)
                                    (copy ? SpanTex2Copy : SpanTex2Blend)(WithState(sp));
                                else
                                    (copy ? SpanTexCopy : SpanTexBlend)(WithState(sp));
                                if (level == SIMD_SCALAR) {
                                    memcpy(scalar.data(), Screen.pixels, W * H * 4);
                                    continue;
                                }
                                for (int i = 0; i < W * H; i++) {
                                    changed += Screen.pixels[i] != background[i];
                                    ASSERT_EQ(Screen.pixels[i], scalar[i])
                                        << SimdLevelName(level) << " shape " << (&sh - shapes)
                                        << " blend " << blend << " layers " << layers << " pixel " << i;
                                }
                            }
                        }
            }
    EXPECT_GT(changed, 5000);
    FreeImage(t0);
    FreeImage(t1);
}
