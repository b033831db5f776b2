// The ray grid cast four rays at a time (AVX2, with its own arctangent) must
// hold exactly the samples of CastTunnelRay at every grid point: over the
// views of the whole part, random views, views on the axis (rays along it, a
// zero x or y of the hit point, missed walls) and every screen size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "driver/demo.h"
#include "parts/tunnel_raycast.h"
#include "tests/test_util.h"

namespace {

struct GridScreen {
    ScreenGuard screen;
    GridScreen(int w, int h) : screen(w, h) {}
    ~GridScreen() { ForceSimdLevel(-1); }
};

// Builds the grid through the AVX2 path and checks every point against
// CastTunnelRay. Returns false at the first difference (after reporting it).
bool GridMatches(const TunnelView& v) {
    TunnelGrid grid = AllocTunnelGrid();
    EXPECT_TRUE(grid.samples != nullptr);
    if (!grid.samples) return false;
    ForceSimdLevel(SIMD_AVX2);
    BuildTunnelGrid(grid, v.originX, v.originY, v.originZ, v.offsetX, v.offsetY);
    bool ok = true;
    for (int j = 0; j < grid.rows && ok; j++)
        for (int i = 0; i < grid.columns && ok; i++) {
            TunnelSample want =
                CastTunnelRay(v.originX, v.originY, v.originZ, v.offsetX, v.offsetY, 8 * i, 8 * j);
            TunnelSample got = grid.samples[j * grid.columns + i];
            if (got.depth != want.depth || got.angle != want.angle) {
                ADD_FAILURE() << "point " << i << "," << j << " depth " << got.depth << " want "
                              << want.depth << " angle " << got.angle << " want " << want.angle
                              << " view " << v.originX << " " << v.originY << " " << v.originZ
                              << " " << v.offsetX << " " << v.offsetY;
                ok = false;
            }
        }
    free(grid.samples);
    free(grid.edgeDepth);
    free(grid.edgeAngle);
    return ok;
}

}  // namespace

TEST(TunnelGridPaths, FourRayCastMatchesTheScalarCastEverywhere) {
    if (BestSimdLevel() < SIMD_AVX2) GTEST_SKIP() << "no AVX2 on this CPU";
    const int sizes[][2] = {{320, 240}, {640, 480}, {1024, 768}, {1152, 864}, {1280, 1024}, {37, 21}};
    for (const auto& size : sizes) {
        GridScreen screen(size[0], size[1]);
        SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
        // The views the part shows, both senses, over its whole length.
        for (int k = 0; k < 60; k++) {
            float q = (float)(k * 0.37);
            ASSERT_TRUE(GridMatches(TunnelViewAt(q)));
            ASSERT_TRUE(GridMatches(TunnelViewAt(-q)));
        }
        // On the axis and in special places: zero origin or offset makes
        // hit points with x or y exactly 0, and rays along the axis.
        const TunnelView special[] = {{0, 0, 0, 0, 0},       {0, 0, 5, 8, 8},
                                      {0, 0, -3, -8, 0},     {127.9f, 0, 0, 0, 0},
                                      {128, 0, 0, 0, 0},     {0, 200, 0, 0, 0},
                                      {-40, 40, 7, 64, -64}, {1e-30f, -1e-30f, 0, 0.5f, -0.5f}};
        for (const TunnelView& v : special) ASSERT_TRUE(GridMatches(v));
        std::mt19937 rng(77);
        std::uniform_real_distribution<float> pos(-150.0f, 150.0f), off(-200.0f, 200.0f);
        for (int k = 0; k < 40; k++) {
            TunnelView v{pos(rng), pos(rng), pos(rng) * 10.0f, off(rng), off(rng)};
            ASSERT_TRUE(GridMatches(v));
        }
    }
}
