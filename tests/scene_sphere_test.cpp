// UV spheres: counts, positions on the grid, triangle order and UVs.
#include <cmath>

#include "tests/scene_test_util.h"

namespace {

// Builds UV spheres with CreateSphere and checks the mesh against the grid formula. A sphere of n
// slices has n / 2 rings, rounded down, and each ring stores n + 1 steps of an upper and a lower
// vertex, so the seam is stored twice and can carry both u = 0 and u = 1. Rings climb from the
// south pole in steps of 360 / n degrees. Slice counts that are too small or need too many
// vertices are refused.
TEST(Sphere, FourSlicesOfRadiusOne) {
    Mesh m;
    ASSERT_EQ(m.CreateSphere(1.0, 4), 1);
    EXPECT_EQ(m.frameCount, 1);
    EXPECT_EQ(m.vertexCount, 20);
    EXPECT_EQ(m.triangleCount, 16);
    EXPECT_EQ(m.surfaceCount, 1);
    EXPECT_EQ(m.surfaceTriangleCount[0], 0);
    EXPECT_STREQ(m.surfaceImage[0], "");
    EXPECT_EQ(m.surfaceTexture[0], nullptr);
    const MeshVertex* v = m.frames[0];
    // 6.283185 / 4 - 1.570796 = 2.5e-7: the equator sits just above y = 0.
    EXPECT_NEAR(v[0].position[0], 1.0f, 1e-6f);
    // Floats near 1.57 lie about 1.2e-7 apart, so this tolerance holds only if the angle is worked
    // out in double.
    EXPECT_NEAR(v[0].position[1], 2.5e-7f, 1e-9f);
    EXPECT_EQ(v[0].position[2], 0.0f);
    EXPECT_NEAR(v[1].position[0], 3.3e-7f, 0.1e-7f);  // south pole, not exactly
    EXPECT_NEAR(v[1].position[1], -1.0f, 1e-6f);
    EXPECT_NEAR(v[2].position[0], 0.0f, 1e-6f);  // ring 0, step 1, upper
    EXPECT_NEAR(v[2].position[2], 1.0f, 1e-6f);
    for (int i = 0; i <= 4; i++) EXPECT_NEAR(v[2 * (5 + i)].position[1], 1.0f, 1e-6f) << i;
}

TEST(Sphere, ThreeSlicesLeaveTheNorthOpen) {
    Mesh m;
    ASSERT_EQ(m.CreateSphere(1.0, 3), 1);
    // 3 / 2 rounds down to one ring: 2 x 1 x 4 vertices and 2 x 1 x 3 triangles. Its upper edge
    // stops at 120 - 90 = 30 degrees.
    EXPECT_EQ(m.vertexCount, 8);
    EXPECT_EQ(m.triangleCount, 6);
    float lowest = 2, highest = -2;
    for (int i = 0; i < 8; i++) {
        lowest = std::fmin(lowest, m.frames[0][i].position[1]);
        highest = std::fmax(highest, m.frames[0][i].position[1]);
    }
    EXPECT_NEAR(lowest, -1.0f, 1e-6f);
    EXPECT_NEAR(highest, 0.5f, 1e-6f);  // sin 30 degrees
}

TEST(Sphere, PositionsAreRadiusTimesUnitNormals) {
    Mesh m;
    ASSERT_EQ(m.CreateSphere(2.5, 12), 1);
    for (int i = 0; i < m.vertexCount; i++) {
        const MeshVertex& v = m.frames[0][i];
        float len = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] +
                              v.normal[2] * v.normal[2]);
        EXPECT_NEAR(len, 1.0f, 1e-6f);
        // Equality is exact because the position is the stored normal times the radius, rounded to
        // float once.
        for (int c = 0; c < 3; c++) EXPECT_EQ(v.position[c], (float)(2.5 * v.normal[c]));
    }
}

TEST(Sphere, TrianglesFollowTheGridAndShareEdges) {
    const int n = 6;
    Mesh m;
    ASSERT_EQ(m.CreateSphere(1.0, n), 1);
    auto upper = [&](int j, int i) { return 2 * (j * (n + 1) + i); };
    int t = 0;
    for (int j = 0; j < n / 2; j++)
        for (int i = 1; i <= n; i++) {
            const MeshTriangle& a = m.triangles[t++];
            const MeshTriangle& b = m.triangles[t++];
            // Both triangles of a cell use the diagonal between U and Lp, in opposite directions,
            // so they wind the same way.
            int U = upper(j, i), L = U + 1, Up = upper(j, i - 1), Lp = Up + 1;
            EXPECT_EQ(a.index[0], U);
            EXPECT_EQ(a.index[1], Lp);
            EXPECT_EQ(a.index[2], Up);
            EXPECT_EQ(b.index[0], Lp);
            EXPECT_EQ(b.index[1], U);
            EXPECT_EQ(b.index[2], L);
            // Grid coordinates: u = step / n, v = (2j + 2) / n upper, 2j / n lower.
            EXPECT_FLOAT_EQ(a.u[0], (float)i / n);
            EXPECT_FLOAT_EQ(a.v[0], (float)(2 * j + 2) / n);
            EXPECT_FLOAT_EQ(a.u[1], (float)(i - 1) / n);
            EXPECT_FLOAT_EQ(a.v[1], (float)(2 * j) / n);
            EXPECT_FLOAT_EQ(b.u[2], (float)i / n);
            EXPECT_FLOAT_EQ(b.v[2], (float)(2 * j) / n);
        }
    // For n = 6 this is 3 x 6 x 2 = 36, which shows that the loops visited every triangle.
    EXPECT_EQ(t, m.triangleCount);
}

TEST(Sphere, SlicesOutsideTheIndexRangeAreRefused) {
    EXPECT_LE(SphereVertexCount(181), kMaxMeshVertices);
    EXPECT_GT(SphereVertexCount(182), kMaxMeshVertices);
    Mesh ok, big, small;
    EXPECT_EQ(ok.CreateSphere(1.0, 181), 1);
    EXPECT_EQ(ok.vertexCount, 2 * 90 * 182);
    // 182 slices need 2 x 91 x 183 = 33306 vertices, against 32760 for 181. The mesh must stay
    // without frames.
    EXPECT_EQ(big.CreateSphere(1.0, 182), 0);
    EXPECT_EQ(big.frames, nullptr);
    EXPECT_EQ(small.CreateSphere(1.0, 2), 0);
    Mesh huge;
    // The vertex count for this value does not fit in an int, so a wrapped product must not slip
    // under the limit.
    EXPECT_EQ(huge.CreateSphere(1.0, 2147483647), 0);
}

}  // namespace
