#include "parts/wobble_mesh.h"

#include "base/fmath.h"

void WobbleMesh(const std::vector<MeshVertex>& rest, Mesh& target, double a, double b,
                double c, double d) {
    if (target.frameCount < 1 || !target.frames || !target.frames[0]) return;
    int count = target.vertexCount < (int)rest.size() ? target.vertexCount : (int)rest.size();
    MeshVertex* out = target.frames[0];
    for (int i = 0; i < count; i++) {
        double x = rest[i].position[0], y = rest[i].position[1], z = rest[i].position[2];
        double s = (1.0 - Cos(5.0 * Atan2(x, y) + a)) +
                   (1.0 - Cos(5.0 * Atan2(x, z) + b)) +
                   (1.0 - Cos(5.0 * Atan2(y, z) + c));
        out[i].position[0] = (float)(x + x * d * s);
        out[i].position[1] = (float)(y + y * d * s);
        out[i].position[2] = (float)(z + z * d * s);
    }
}

std::vector<MeshVertex> CopyRestFrame(const Mesh& mesh) {
    if (mesh.frameCount < 1 || !mesh.frames || !mesh.frames[0] || mesh.vertexCount <= 0) return {};
    return std::vector<MeshVertex>(mesh.frames[0], mesh.frames[0] + mesh.vertexCount);
}
