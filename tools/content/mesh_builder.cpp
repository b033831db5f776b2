/*
 * Collects a model's points and triangles in memory, keeps both UV maps in step with the points,
 * and turns the result into LWO2 bytes at the end. Flat faces pass through Facet, which maps them
 * by the builder's current style, so the style has to be set before the facets are added. The
 * crystal and sphere shapes are built on these same calls. The side of a triangle that gets drawn
 * is the one its cross product points away from.
 */
#include "tools/content/mesh_builder.h"

#include <cmath>
#include <utility>

#include "base/colour.h"
#include "base/fmath.h"

FacetStyle FrontFacets(float scale, Vec3 centre) {
    FacetStyle s;
    s.centre = centre;
    s.scale = scale;
    return s;
}

FacetStyle SlantedFacets(float scale) {
    FacetStyle s;
    s.scale = scale;
    s.vFromZ = 1.0f;
    s.vFromY = 0.5f;
    s.clamp = false;
    s.pointsInDrawingOrder = false;
    return s;
}

MeshBuilder::MeshBuilder(const std::string& surface, const std::string& image) {
    model.surfaces.push_back({surface, "uv", image});
}

int MeshBuilder::Point(Vec3 p, float u, float v) {
    int index = (int)model.points.size();
    model.points.push_back({p.x, p.y, p.z});
    uv.entries.push_back({index, u, v});
    light.entries.push_back({index, u, v});
    return index;
}

Vec3 MeshBuilder::PointAt(int index) const {
    const auto& p = model.points[(size_t)index];
    return {p[0], p[1], p[2]};
}

void MeshBuilder::Triangle(int a, int b, int c) { model.polygons.push_back({{a, b, c}, 0}); }

void MeshBuilder::TriangleFacing(int a, int b, int c, Vec3 out) {
    Vec3 pa = PointAt(a), pb = PointAt(b), pc = PointAt(c);
    // With a = (0,0,0), b = (1,0,0), c = (0,1,0) the cross product is (0,0,1); for out = (0,0,1)
    // the dot product is 1, so the order becomes a, c, b.
    if (Dot(Cross(pb - pa, pc - pa), out) > 0) std::swap(b, c);
    Triangle(a, b, c);
}

void MeshBuilder::Facet(Vec3 a, Vec3 b, Vec3 c, Vec3 out) {
    const FacetStyle& s = facets;
    auto add = [&](Vec3 p) {
        float u = 0.5f + (p.x - s.centre.x) * s.scale;
        float v = 0.5f + (p.z - s.centre.z) * s.scale * s.vFromZ + (p.y - s.centre.y) * s.scale * s.vFromY;
        if (s.clamp) u = Clamp01(u), v = Clamp01(v);
        return Point(p, u, v);
    };
    // Both branches give the same winding; they differ only in which corner gets which point
    // number.
    if (s.pointsInDrawingOrder) {
        if (Dot(Cross(b - a, c - a), out) > 0) std::swap(b, c);
        int ia = add(a), ib = add(b), ic = add(c);
        Triangle(ia, ib, ic);
    } else {
        int ia = add(a), ib = add(b), ic = add(c);
        TriangleFacing(ia, ib, ic, out);
    }
}

std::vector<uint8_t> MeshBuilder::Write() {
    // Assigned rather than appended, so a second call does not double the maps.
    model.uvMaps = {uv, light};
    return WriteLWO2(model);
}

void AddCrystal(MeshBuilder& mb, Vec3 centre, Vec3 axis, float radius, float half, float tip,
                float twist) {
    axis = Normalised(axis);
    // The helper vector must not be parallel to the axis, or the cross product would vanish; a
    // nearly vertical axis therefore takes x instead of y.
    Vec3 side = Normalised(std::fabs(axis.y) < 0.9f ? Cross(axis, {0, 1, 0}) : Cross(axis, {1, 0, 0}));
    Vec3 other = Cross(axis, side);
    Vec3 top = centre + axis * (half + tip), bottom = centre - axis * (half + tip);
    Vec3 ringTop[6], ringBottom[6];
    for (int i = 0; i < 6; i++) {
        float a = twist + i * kPi / 3.0f;
        Vec3 r = side * (Cos(a) * radius) + other * (Sin(a) * radius);
        ringTop[i] = centre + axis * half + r;
        ringBottom[i] = centre - axis * half + r;
    }
    for (int i = 0; i < 6; i++) {
        int j = (i + 1) % 6;
        // From the centre to the middle of this side, which points outward because the prism is
        // convex.
        Vec3 out = (ringTop[i] + ringTop[j] + ringBottom[i] + ringBottom[j]) * 0.25f - centre;
        mb.Facet(ringTop[i], ringBottom[i], ringBottom[j], out);
        mb.Facet(ringTop[i], ringBottom[j], ringTop[j], out);
        Vec3 capTop = (ringTop[i] + ringTop[j] + top) * (1.0f / 3.0f);
        mb.Facet(ringTop[i], ringTop[j], top, capTop - centre);
        Vec3 capBottom = (ringBottom[i] + ringBottom[j] + bottom) * (1.0f / 3.0f);
        mb.Facet(ringBottom[i], ringBottom[j], bottom, capBottom - centre);
    }
}

void AddSphere(MeshBuilder& mb, float radius, int rings, int segments, float vTop, float vBottom) {
    // The mesh may already hold points, so the grid's numbers start after them.
    int base = (int)mb.model.points.size();
    for (int r = 0; r <= rings; r++) {
        float v = (float)r / rings, phi = v * kPi;
        for (int s = 0; s <= segments; s++) {
            float u = (float)s / segments, th = u * 2.0f * kPi;
            Vec3 p = {Sin(phi) * Cos(th) * radius, Cos(phi) * radius,
                      Sin(phi) * Sin(th) * radius};
            mb.Point(p, u, vTop + (vBottom - vTop) * v);
        }
    }
    auto at = [&](int r, int s) { return base + r * (segments + 1) + s; };
    for (int r = 0; r < rings; r++)
        for (int s = 0; s < segments; s++) {
            int a = at(r, s), c = at(r + 1, s), d = at(r + 1, s + 1), e = at(r, s + 1);
            Vec3 pa = mb.PointAt(a), pd = mb.PointAt(d);
            Vec3 mid = {(pa.x + pd.x) * 0.5f, (pa.y + pd.y) * 0.5f, (pa.z + pd.z) * 0.5f};
            // The last ring's a, c, d and the first ring's a, d, e would have two corners on one
            // pole and no area.
            if (r < rings - 1) mb.TriangleFacing(a, c, d, mid);  // the rest meet at a pole
            if (r > 0) mb.TriangleFacing(a, d, e, mid);
        }
}
