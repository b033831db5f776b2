#include "parts/wobble_mesh.h"

#include "base/fmath.h"
#include "base/workers.h"

namespace {

// One deformation as the bands see it.
struct WobbleJob {
    const MeshVertex* rest;  // the rest positions
    MeshVertex* out;         // the mesh's frame 0
    double a, b, c, d;       // phases and depth
};

// Vertices i0..i1-1; each from its own rest position alone, so any split
// gives the same mesh.
void WobbleBand(void* context, int i0, int i1) {
    const WobbleJob& j = *(const WobbleJob*)context;
    for (int i = i0; i < i1; i++) {
        double x = j.rest[i].position[0], y = j.rest[i].position[1], z = j.rest[i].position[2];
        double s = (1.0 - Cos(5.0 * Atan2(x, y) + j.a)) +
                   (1.0 - Cos(5.0 * Atan2(x, z) + j.b)) +
                   (1.0 - Cos(5.0 * Atan2(y, z) + j.c));
        j.out[i].position[0] = (float)(x + x * j.d * s);
        j.out[i].position[1] = (float)(y + y * j.d * s);
        j.out[i].position[2] = (float)(z + z * j.d * s);
    }
}

}  // namespace

void WobbleMesh(const std::vector<MeshVertex>& rest, Mesh& target, double a, double b,
                double c, double d) {
    if (target.frameCount < 1 || !target.frames || !target.frames[0]) return;
    int count = target.vertexCount < (int)rest.size() ? target.vertexCount : (int)rest.size();
    WobbleJob job{rest.data(), target.frames[0], a, b, c, d};
    // Three arc tangents and three cosines a vertex: worth the worker pool
    // from a few hundred vertices on.
    if (count < 256)
        WobbleBand(&job, 0, count);
    else
        RunBands(count, WobbleBand, &job);
}

std::vector<MeshVertex> CopyRestFrame(const Mesh& mesh) {
    if (mesh.frameCount < 1 || !mesh.frames || !mesh.frames[0] || mesh.vertexCount <= 0) return {};
    return std::vector<MeshVertex>(mesh.frames[0], mesh.frames[0] + mesh.vertexCount);
}
