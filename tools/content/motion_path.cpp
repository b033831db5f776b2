#include "tools/content/motion_path.h"

#include <cmath>

#include "render3d/renderer.h"

std::vector<SMOTKey> MotionPath(float seconds, float every,
                                const std::function<void(float t, SMOTKey& key)>& at) {
    int frames = (int)std::lround(seconds * kMotionFramesPerSecond);
    int step = (int)std::lround(every * kMotionFramesPerSecond);
    std::vector<SMOTKey> keys;
    for (int f = 0; f <= frames; f += step) {
        SMOTKey k;
        k.time = f;
        at((float)f / (float)kMotionFramesPerSecond, k);
        keys.push_back(k);
    }
    return keys;
}

void Set3(float* v, float x, float y, float z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

namespace {

// Where a point lands in camera space, through the same matrices the scene
// renderer builds for a camera at `pos` turned by rx and ry degrees.
Vec3 CameraSpace(Vec3 pos, float rx, float ry, Vec3 point) {
    float m[16], r[16];
    MatrixIdentity(m);
    MatrixRotationZ(r, 0.0f);
    MatrixMultiply(m, r);
    MatrixRotationY(r, -ry);
    MatrixMultiply(m, r);
    MatrixRotationX(r, -rx);
    MatrixMultiply(m, r);
    PolyVertex v{};
    TransformPosition(point.x - pos.x, -(point.y - pos.y), -(point.z - pos.z), m, v);
    return {v.x, v.y, v.z};
}

// The angle in lo..hi (in steps) with the lowest cost.
float BestOf(float lo, float hi, float step, const std::function<float(float)>& cost) {
    float best = lo, bestCost = 1e30f;
    for (float a = lo; a <= hi; a += step) {
        float c = cost(a);
        if (c < bestCost) bestCost = c, best = a;
    }
    return best;
}

}  // namespace

void LookAt(Vec3 pos, Vec3 target, float& rx, float& ry) {
    // Yaw first, coarse then fine, then pitch at that yaw.
    auto yawCost = [&](float a) {
        Vec3 c = CameraSpace(pos, 0.0f, a, target);
        return c.z <= 0 ? 1e20f : std::fabs(c.x);
    };
    ry = BestOf(-180.0f, 180.0f, 0.5f, yawCost);
    ry = BestOf(ry - 0.5f, ry + 0.5f, 0.005f, yawCost);
    auto pitchCost = [&](float a) {
        Vec3 c = CameraSpace(pos, a, ry, target);
        return c.z <= 0 ? 1e20f : std::fabs(c.y);
    };
    rx = BestOf(-89.0f, 89.0f, 0.5f, pitchCost);
    rx = BestOf(rx - 0.5f, rx + 0.5f, 0.005f, pitchCost);
}
