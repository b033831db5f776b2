#include "tools/content/camera_view.h"

#include <cmath>
#include <vector>

#include "render3d/renderer.h"

namespace {

// The object-to-camera transform the scene renderer builds for an unturned
// object at the origin seen by this camera: translation by the negated
// camera position, then the negated rotation about z, y and x.
void CameraMatrix(const SMOTKey& camera, float* m) {
    float r[16];
    MatrixIdentity(m);
    MatrixTranslation(r, -camera.position[0], -camera.position[1], -camera.position[2]);
    MatrixMultiply(m, r);
    MatrixRotationZ(r, -camera.rotation[2]);
    MatrixMultiply(m, r);
    MatrixRotationY(r, -camera.rotation[1]);
    MatrixMultiply(m, r);
    MatrixRotationX(r, -camera.rotation[0]);
    MatrixMultiply(m, r);
}

Vec3 Apply(const float* m, Vec3 p) {
    PolyVertex v{};
    TransformPosition(p.x, p.y, p.z, m, v);
    return {v.x, v.y, v.z};
}

bool MaySeeThrough(const float* m, Vec3 a, Vec3 b, Vec3 c, const ViewMargin& margin) {
    Vec3 q[3] = {Apply(m, a), Apply(m, b), Apply(m, c)};
    // Camera space: x right, y down, z away from the eye. The side drawn is
    // the one whose corners run clockwise on the screen, which is the side
    // the normal (b - a) x (c - a) points away from.
    Vec3 n = Normalised(Cross(q[1] - q[0], q[2] - q[0]));
    float facing = Dot(n, Normalised(q[0]));
    if (facing < -margin.edgeOn) return false;
    bool near = false;
    for (const Vec3& p : q) {
        if (p.z < -margin.behind) return false;
        // A corner about the eye's plane, a little behind it or just before
        // it, lands far outside the picture unless it is at the eye itself:
        // the triangle is seen by its other corners, if at all.
        if (p.z <= 0.0f) continue;
        float sx = 256.0f * p.x / p.z + 160.0f, sy = 256.0f * p.y / p.z + 120.0f;
        if (sx >= -margin.pixels && sx <= 319.0f + margin.pixels && sy >= -margin.pixels &&
            sy <= 239.0f + margin.pixels)
            near = true;
    }
    return near;
}

}  // namespace

bool MaySee(const SMOTKey& camera, Vec3 a, Vec3 b, Vec3 c, const ViewMargin& margin) {
    float m[16];
    CameraMatrix(camera, m);
    return MaySeeThrough(m, a, b, c, margin);
}

int KeepSeenGroups(MeshBuilder& mesh, const std::vector<size_t>& firsts, float seconds,
                   const CameraPath& path, const ViewMargin& margin) {
    std::vector<LWO2Polygon>& polygons = mesh.model.polygons;
    std::vector<size_t> group(polygons.size(), 0);  // each triangle's group
    for (size_t g = 0; g < firsts.size(); g++) {
        size_t end = g + 1 < firsts.size() ? firsts[g + 1] : polygons.size();
        for (size_t k = firsts[g]; k < end && k < polygons.size(); k++) group[k] = g;
    }
    std::vector<bool> seen(firsts.size(), false);
    int samples = (int)std::ceil(seconds * (float)margin.perSecond);
    for (int i = 0; i <= samples; i++) {
        SMOTKey key;
        path(seconds * (float)i / (float)samples, key);
        float m[16];
        CameraMatrix(key, m);
        for (size_t k = 0; k < polygons.size(); k++) {
            if (seen[group[k]]) continue;
            const std::vector<int>& c = polygons[k].vertices;
            seen[group[k]] = MaySeeThrough(m, mesh.PointAt(c[0]), mesh.PointAt(c[1]), mesh.PointAt(c[2]), margin);
        }
    }
    std::vector<LWO2Polygon> kept;
    for (size_t k = 0; k < polygons.size(); k++)
        if (seen[group[k]]) kept.push_back(polygons[k]);
    int dropped = (int)(polygons.size() - kept.size());
    polygons = kept;
    return dropped;
}
