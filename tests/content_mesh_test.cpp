// The content tool's mesh builder: triangles wound to show the side asked
// for, flat facets mapped and numbered as their FacetStyle says, and closed
// crystals whose every facet faces outwards.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/content/mesh_builder.h"

namespace {

// Twice the signed area of the triangle as seen along `out`: negative when
// its corners run the way the builder uses for the side facing `out`.
float Winding(const MeshBuilder& mb, const LWO2Polygon& p, Vec3 out) {
    Vec3 a = mb.PointAt(p.vertices[0]), b = mb.PointAt(p.vertices[1]), c = mb.PointAt(p.vertices[2]);
    return Dot(Cross(b - a, c - a), out);
}

TEST(ContentMesh, TriangleFacingShowsTheSideAsked) {
    const Vec3 outs[] = {{0, 0, 1}, {0, 0, -1}, {0.3f, -0.2f, 1}, {-1, 1, -2}};
    for (Vec3 out : outs) {
        MeshBuilder mb("s", "");
        int a = mb.Point({0, 0, 0}, 0, 0), b = mb.Point({1, 0, 0}, 0, 0), c = mb.Point({0, 1, 0}, 0, 0);
        mb.TriangleFacing(a, b, c, out);
        ASSERT_EQ(mb.model.polygons.size(), 1u);
        EXPECT_EQ(mb.model.polygons[0].vertices[0], a);
        EXPECT_LT(Winding(mb, mb.model.polygons[0], out), 0.0f);
    }
}

TEST(ContentMesh, FacetStylesMapAndNumberTheirCorners) {
    // A facet seen from its back (so its corners get swapped), away from
    // the mapping centre and partly off the texture.
    const Vec3 a = {2, 1, 3}, b = {2, 4, 3}, c = {5, 1, 4}, out = {0, 0, -1};
    ASSERT_GT(Dot(Cross(b - a, c - a), out), 0.0f);
    struct Case {
        const char* name;
        FacetStyle style;
        int firstPoints[3];  // which of a, b, c the points 0, 1, 2 are
        float u[3], v[3];    // per point
    };
    const Case cases[] = {
        // u = 0.5 + (x - 1) * 0.25, v = 0.5 + (y - 0) * 0.25, clamped.
        {"front", FrontFacets(0.25f, {1, 0, 9}), {0, 2, 1}, {0.75f, 1.0f, 0.75f}, {0.75f, 0.75f, 1.0f}},
        // u = 0.5 + x * 0.1, v = 0.5 + z * 0.1 + y * 0.05, not clamped.
        {"slanted", SlantedFacets(0.1f), {0, 1, 2}, {0.7f, 0.7f, 1.0f}, {0.85f, 1.0f, 0.95f}},
    };
    const Vec3 corners[] = {a, b, c};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MeshBuilder mb("s", "t.png");
        mb.facets = k.style;
        mb.Facet(a, b, c, out);
        ASSERT_EQ(mb.model.points.size(), 3u);
        ASSERT_EQ(mb.model.polygons.size(), 1u);
        for (int i = 0; i < 3; i++) {
            Vec3 p = mb.PointAt(i), want = corners[k.firstPoints[i]];
            EXPECT_EQ(p.x, want.x);
            EXPECT_EQ(p.y, want.y);
            EXPECT_EQ(p.z, want.z);
            EXPECT_NEAR(mb.uv.entries[i].u, k.u[i], 1e-6f);
            EXPECT_NEAR(mb.uv.entries[i].v, k.v[i], 1e-6f);
            EXPECT_EQ(mb.light.entries[i].u, mb.uv.entries[i].u);
            EXPECT_EQ(mb.light.entries[i].v, mb.uv.entries[i].v);
        }
        // Either way the triangle shows the side facing `out`.
        EXPECT_LT(Winding(mb, mb.model.polygons[0], out), 0.0f);
    }
}

TEST(ContentMesh, CrystalIsClosedAndFacesOutwards) {
    const Vec3 centre = {1, -2, 3};
    const Vec3 axes[] = {{0, 1, 0}, {0, 0, 1}, {0.3f, -1, 0.5f}};
    for (Vec3 axis : axes) {
        MeshBuilder mb("crystal", "");
        AddCrystal(mb, centre, axis, 0.8f, 1.4f, 1.1f, 0.3f);
        // 6 sides of two triangles and two caps of 6: 24 flat facets.
        ASSERT_EQ(mb.model.polygons.size(), 24u);
        ASSERT_EQ(mb.model.points.size(), 72u);
        for (const LWO2Polygon& p : mb.model.polygons) {
            Vec3 mid = (mb.PointAt(p.vertices[0]) + mb.PointAt(p.vertices[1]) + mb.PointAt(p.vertices[2])) *
                       (1.0f / 3.0f);
            EXPECT_LT(Winding(mb, p, mid - centre), 0.0f);
        }
    }
}

TEST(ContentMesh, SphereSharesPointsAndFacesOutwards) {
    MeshBuilder mb("globe", "");
    AddSphere(mb, 5.0f, 4, 6, 0.25f, 0.75f);
    EXPECT_EQ(mb.model.points.size(), 5u * 7u);
    // Rings next to the poles have one triangle a quad, the rest two.
    EXPECT_EQ(mb.model.polygons.size(), 6u * (1 + 2 + 2 + 1));
    for (const LWO2Polygon& p : mb.model.polygons) {
        Vec3 mid = (mb.PointAt(p.vertices[0]) + mb.PointAt(p.vertices[1]) + mb.PointAt(p.vertices[2])) *
                   (1.0f / 3.0f);
        EXPECT_LT(Winding(mb, p, mid), 0.0f);
    }
    EXPECT_EQ(mb.uv.entries.front().v, 0.25f);
    EXPECT_EQ(mb.uv.entries.back().v, 0.75f);
}

}  // namespace
