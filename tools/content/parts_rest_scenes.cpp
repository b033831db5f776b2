// Scenes of parts 6 to 8, built as geometry and written as LWO2, paths as
// Kochanek-Bartels keys in SMOT files:
// - "scene05.xml": a chrome blob (a UV sphere, the mesh part 6 bulges) with
//   a ring of ice shards turning around it;
// - "scene06.xml": a field of ice shards under a slow camera;
// - "scene07.xml": a chrome globe (first mesh), the live screen (second mesh,
//   worn by the second object), an ice platform (third object, hidden from
//   the fixed camera below it) and shards circling the globe.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/fmath.h"
#include "render3d/renderer.h"
#include "tools/content/parts_rest.h"
#include "tools/content/scene_writers.h"
#include "tools/content/vec3.h"

using namespace rest;

namespace {

// One surface with a texture UV map and a "Lightmap" map of the same
// coordinates. Triangles are wound so that the side facing `out` is drawn.
struct Builder {
    LWO2Model model;
    LWO2UVMap uv{"uv", {}};
    LWO2UVMap light{"Lightmap", {}};
    Builder(const std::string& surface, const std::string& image) {
        model.surfaces.push_back({surface, "uv", image});
    }
    int Point(Vec3 p, float u, float v) {
        int index = (int)model.points.size();
        model.points.push_back({p.x, p.y, p.z});
        uv.entries.push_back({index, u, v});
        light.entries.push_back({index, u, v});
        return index;
    }
    void Triangle(int a, int b, int c, Vec3 out) {
        const auto& P = model.points;
        Vec3 pa = {P[a][0], P[a][1], P[a][2]}, pb = {P[b][0], P[b][1], P[b][2]}, pc = {P[c][0], P[c][1], P[c][2]};
        if (Dot(Cross(pb - pa, pc - pa), out) > 0) std::swap(b, c);
        model.polygons.push_back({{a, b, c}, 0});
    }
    std::vector<uint8_t> Write() {
        model.uvMaps = {uv, light};
        return WriteLWO2(model);
    }
};

// A UV sphere with shared vertices (smooth normals), seams duplicated. Its
// texture rows run from vTop at the top pole to vBottom at the bottom.
void AddSphere(Builder& b, float radius, int rings, int segments, float vTop = 0.0f, float vBottom = 1.0f) {
    int base = (int)b.model.points.size();
    for (int r = 0; r <= rings; r++) {
        float v = (float)r / rings, phi = v * kPi;
        for (int s = 0; s <= segments; s++) {
            float u = (float)s / segments, th = u * 2.0f * kPi;
            Vec3 p = {Sin(phi) * Cos(th) * radius, Cos(phi) * radius, Sin(phi) * Sin(th) * radius};
            b.Point(p, u, vTop + (vBottom - vTop) * v);
        }
    }
    auto at = [&](int r, int s) { return base + r * (segments + 1) + s; };
    for (int r = 0; r < rings; r++)
        for (int s = 0; s < segments; s++) {
            int a = at(r, s), c = at(r + 1, s), d = at(r + 1, s + 1), e = at(r, s + 1);
            const auto& P = b.model.points;
            Vec3 mid = {(P[a][0] + P[d][0]) * 0.5f, (P[a][1] + P[d][1]) * 0.5f, (P[a][2] + P[d][2]) * 0.5f};
            if (r < rings - 1) b.Triangle(a, c, d, mid);  // the rest meet at a pole
            if (r > 0) b.Triangle(a, d, e, mid);
        }
}

// A crystal: a hexagonal prism capped by two pyramids, every face flat.
void AddCrystal(Builder& b, Vec3 centre, Vec3 axis, float radius, float half, float tip, float twist,
                float uvScale) {
    axis = Normalised(axis);
    Vec3 side = Normalised(std::fabs(axis.y) < 0.9f ? Cross(axis, {0, 1, 0}) : Cross(axis, {1, 0, 0}));
    Vec3 other = Cross(axis, side);
    Vec3 top = centre + axis * (half + tip), bottom = centre - axis * (half + tip);
    auto facet = [&](Vec3 p, Vec3 q, Vec3 r, Vec3 out) {
        auto uvOf = [&](Vec3 v) { return std::make_pair(0.5f + v.x * uvScale, 0.5f + v.z * uvScale + v.y * uvScale * 0.5f); };
        auto a = uvOf(p), c = uvOf(q), d = uvOf(r);
        int ia = b.Point(p, a.first, a.second), ib = b.Point(q, c.first, c.second), ic = b.Point(r, d.first, d.second);
        b.Triangle(ia, ib, ic, out);
    };
    Vec3 ringTop[6], ringBottom[6];
    for (int i = 0; i < 6; i++) {
        float a = twist + i * kPi / 3.0f;
        Vec3 r = side * (Cos(a) * radius) + other * (Sin(a) * radius);
        ringTop[i] = centre + axis * half + r;
        ringBottom[i] = centre - axis * half + r;
    }
    for (int i = 0; i < 6; i++) {
        int j = (i + 1) % 6;
        Vec3 out = (ringTop[i] + ringTop[j] + ringBottom[i] + ringBottom[j]) * 0.25f - centre;
        facet(ringTop[i], ringBottom[i], ringBottom[j], out);
        facet(ringTop[i], ringBottom[j], ringTop[j], out);
        facet(ringTop[i], ringTop[j], top, (ringTop[i] + ringTop[j] + top) * (1.0f / 3.0f) - centre);
        facet(ringBottom[i], ringBottom[j], bottom, (ringBottom[i] + ringBottom[j] + bottom) * (1.0f / 3.0f) - centre);
    }
}

// Keys every `step` frames from a function of the frame.
std::vector<SMOTKey> Path(int frames, int step, const std::function<void(float t, SMOTKey&)>& at) {
    std::vector<SMOTKey> keys;
    for (int f = 0; f <= frames; f += step) {
        SMOTKey k;
        k.time = f;
        at((float)f / 30.0f, k);
        keys.push_back(k);
    }
    return keys;
}

void Set3(float* v, float x, float y, float z) { v[0] = x, v[1] = y, v[2] = z; }

// Where a point lands in camera space, through the same matrices the scene
// renderer builds for a camera at `pos` turned by `rot`.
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

// Camera angles (degrees) that put `target` in the middle of the picture,
// found by search so that they agree with the renderer whatever its sign
// conventions.
void LookAt(Vec3 pos, Vec3 target, float& rx, float& ry) {
    auto bestOf = [](float lo, float hi, float step, const std::function<float(float)>& cost) {
        float best = lo, bestCost = 1e30f;
        for (float a = lo; a <= hi; a += step) {
            float c = cost(a);
            if (c < bestCost) bestCost = c, best = a;
        }
        return best;
    };
    auto yawCost = [&](float a) {
        Vec3 c = CameraSpace(pos, 0.0f, a, target);
        return c.z <= 0 ? 1e20f : std::fabs(c.x);
    };
    ry = bestOf(-180.0f, 180.0f, 0.5f, yawCost);
    ry = bestOf(ry - 0.5f, ry + 0.5f, 0.005f, yawCost);
    auto pitchCost = [&](float a) {
        Vec3 c = CameraSpace(pos, a, ry, target);
        return c.z <= 0 ? 1e20f : std::fabs(c.y);
    };
    rx = bestOf(-89.0f, 89.0f, 0.5f, pitchCost);
    rx = bestOf(rx - 0.5f, rx + 0.5f, 0.005f, pitchCost);
}

XMLNode& NewScene(XMLNode& root) { return root.Add("scene"); }
void AddMesh(XMLNode& scene, const char* name, const char* file) {
    scene.Add("loadlwo").Set("name", name).Set("filename", file);
}
void AddObject(XMLNode& scene, const char* name, const char* mesh, const char* motion) {
    scene.Add("object").Set("name", name).Set("mesh", mesh).Set("motion", motion);
}

// ---- Part 6 ----

void MakeBlobScene(ContentPack& pack) {
    Builder blob("blob", "envmap02.png");
    // The blob wears the bright band of the sky picture around the horizon,
    // so that it reads as polished ice rather than as a dark hole.
    AddSphere(blob, 3.9f, 18, 28, 0.36f, 0.74f);
    pack.Add("blob.lwo", blob.Write());
    Builder ring("icering", "envmap208.png");
    Lcg rng(0xb10b);
    for (int i = 0; i < 10; i++) {
        float a = 2.0f * kPi * i / 10.0f;
        Vec3 c = {Cos(a) * 9.5f, (rng.Unit() - 0.5f) * 1.5f, Sin(a) * 9.5f};
        Vec3 axis = Normalised({Cos(a), 0.6f, Sin(a)});
        float size = 0.45f + 0.3f * rng.Unit();
        AddCrystal(ring, c, axis, size, size * 1.4f, size * 1.3f, rng.Unit() * kPi, 0.04f);
    }
    pack.Add("icering.lwo", ring.Write());
    const int frames = 600;
    pack.Add("blob.mot", WriteSMOT(Path(frames, 30, [](float t, SMOTKey& k) {
        Set3(k.rotation, 20.0f * Sin(t * 0.5f), 30.0f * t, 8.0f * Sin(t * 0.3f));
    })));
    pack.Add("icering.mot", WriteSMOT(Path(frames, 30, [](float t, SMOTKey& k) {
        Set3(k.rotation, 24.0f + 8.0f * Sin(t * 0.4f), -40.0f * t, 10.0f);
    })));
    pack.Add("blobcam.mot", WriteSMOT(Path(frames, 45, [](float t, SMOTKey& k) {
        Set3(k.position, 0.8f * Sin(t * 0.35f), 0.6f * Sin(t * 0.27f), 29.0f - 2.0f * Sin(t * 0.2f));
    })));
    XMLNode root{"demo", {}, {}};
    XMLNode& scene = NewScene(root);
    AddMesh(scene, "blob", "blob.lwo");
    AddMesh(scene, "icering", "icering.lwo");
    AddObject(scene, "blob", "blob", "blob.mot");
    AddObject(scene, "icering", "icering", "icering.mot");
    scene.Add("camera").Set("motion", "blobcam.mot");
    pack.Add("scene05.xml", WriteSceneXML(root));
}

// ---- Part 7 ----

void MakeFieldScene(ContentPack& pack) {
    Builder field("field", "tex3.png");
    Lcg rng(0xf1e1d);
    for (int i = 0; i < 190; i++) {
        // Denser near the camera's path (x around 0), thinning out sideways.
        float side = rng.Unit() - 0.5f;
        float x = side * std::fabs(side) * 110.0f, z = 22.0f - rng.Unit() * 110.0f;
        float size = 0.4f + 1.15f * rng.Unit() * rng.Unit();
        // Mesh y points down: the shards grow upwards out of the ice.
        Vec3 axis = Normalised({(rng.Unit() - 0.5f) * 0.9f, -1.0f, (rng.Unit() - 0.5f) * 0.9f});
        float half = size * (1.0f + 1.7f * rng.Unit());
        AddCrystal(field, {x, 0.3f - half * 0.5f, z}, axis, size, half, size * 1.4f, rng.Unit() * kPi, 0.012f);
    }
    pack.Add("field.lwo", field.Write());

    // The frozen ground: small tiles, each wearing the darker half of the
    // cracked-ice texture, so that the painter's sort keeps the shards on top.
    Builder ground("ground", "tex3.png");
    const float tile = 6.0f;
    for (int tz = 0; tz < 20; tz++)
        for (int tx = 0; tx < 14; tx++) {
            float x0 = -42.0f + tx * tile, z0 = 24.0f - tz * tile;
            float u0 = ((tx * 7 + tz * 3) % 2) * 0.5f;  // vary the picture from tile to tile
            int a = ground.Point({x0, 0, z0}, u0, 0.55f), b = ground.Point({x0 + tile, 0, z0}, u0 + 0.5f, 0.55f);
            int c = ground.Point({x0 + tile, 0, z0 - tile}, u0 + 0.5f, 1.0f), d = ground.Point({x0, 0, z0 - tile}, u0, 1.0f);
            ground.Triangle(a, b, c, {0, -1, 0});
            ground.Triangle(a, c, d, {0, -1, 0});
        }
    pack.Add("ground.lwo", ground.Write());
    const int frames = 30 * 26;
    pack.Add("fieldcam.mot", WriteSMOT(Path(frames, 30, [](float t, SMOTKey& k) {
        Vec3 pos = {-6.0f + 0.5f * t + 2.0f * Sin(t * 0.21f), 7.5f - 0.08f * t, 26.0f - 2.2f * t};
        Vec3 target = {pos.x + 4.0f * Sin(t * 0.13f + 0.4f), 0.5f, pos.z - 22.0f};
        float rx, ry;
        LookAt(pos, target, rx, ry);
        Set3(k.position, pos.x, pos.y, pos.z);
        Set3(k.rotation, rx, ry, 2.0f * Sin(t * 0.3f));
    })));
    XMLNode root{"demo", {}, {}};
    XMLNode& scene = NewScene(root);
    AddMesh(scene, "field", "field.lwo");
    AddMesh(scene, "ground", "ground.lwo");
    scene.Add("object").Set("name", "ground").Set("mesh", "ground");
    scene.Add("object").Set("name", "field").Set("mesh", "field");
    scene.Add("camera").Set("motion", "fieldcam.mot");
    pack.Add("scene06.xml", WriteSceneXML(root));
}

// ---- Part 8 ----

void MakeMirrorScene(ContentPack& pack) {
    Builder globe("globe", "");
    AddSphere(globe, 5.0f, 16, 24);
    pack.Add("globe.lwo", globe.Write());

    // The screen: a square facing the viewer, texture upright. Mesh
    // coordinates are the camera's: y down, z away from the viewer.
    Builder screen("screen", "");
    const float half = 6.0f;
    int a = screen.Point({-half, -half, 0}, 0, 0), b = screen.Point({half, -half, 0}, 1, 0);
    int c = screen.Point({half, half, 0}, 1, 1), d = screen.Point({-half, half, 0}, 0, 1);
    screen.Triangle(a, b, c, {0, 0, -1});
    screen.Triangle(a, c, d, {0, 0, -1});
    pack.Add("screen.lwo", screen.Write());

    // The platform: a disc of ice seen from above (mesh y points down).
    Builder disc("platform", "");
    const int sides = 32;
    int centre = disc.Point({0, 0, 0}, 0.5f, 0.5f);
    std::vector<int> rim;
    for (int i = 0; i <= sides; i++) {
        float t = 2.0f * kPi * i / sides;
        rim.push_back(disc.Point({Cos(t) * 13.0f, 0, Sin(t) * 13.0f}, 0.5f + 0.5f * Cos(t), 0.5f + 0.5f * Sin(t)));
    }
    for (int i = 0; i < sides; i++) disc.Triangle(centre, rim[i], rim[i + 1], {0, -1, 0});
    pack.Add("platform.lwo", disc.Write());

    Builder shard("shard8", "envmap10_5.png");
    AddCrystal(shard, {0, 0, 0}, {0, 1, 0}, 0.8f, 1.4f, 1.1f, 0.0f, 0.08f);
    pack.Add("shard8.lwo", shard.Write());

    const int frames = 30 * 24;
    pack.Add("globe.mot", WriteSMOT(Path(frames, 30, [](float t, SMOTKey& k) {
        Set3(k.position, 0, 0.4f * Sin(t * 0.8f), 0);
        Set3(k.rotation, 15.0f, 25.0f * t, 0);
    })));
    pack.Add("screen.mot", WriteSMOT(Path(frames, 60, [](float, SMOTKey& k) {
        Set3(k.position, -15.0f, 2.0f, -5.0f);
        Set3(k.rotation, 0, 28.0f, 0);
    })));
    pack.Add("platform.mot", WriteSMOT(Path(frames, 60, [](float t, SMOTKey& k) {
        Set3(k.position, 0, -7.0f, 0);
        Set3(k.rotation, 0, 6.0f * t, 0);
    })));
    for (int i = 0; i < 5; i++) {
        std::string name = "orbit" + std::to_string(i) + ".mot";
        pack.Add(name, WriteSMOT(Path(frames, 15, [i](float t, SMOTKey& k) {
            float a = 2.0f * kPi * i / 5.0f + t * 0.7f;
            float r = 8.5f + 1.0f * Sin(t * 0.9f + i);
            Set3(k.position, Cos(a) * r, 2.5f * Sin(t * 1.1f + i * 1.7f), Sin(a) * r);
            Set3(k.rotation, 20.0f * i, 90.0f * t + 40.0f * i, 15.0f);
        })));
    }
    pack.Add("mirrorcam.mot", WriteSMOT(Path(frames, 30, [](float t, SMOTKey& k) {
        float a = -0.35f + 0.03f * t;
        Vec3 pos = {Sin(a) * 31.0f - 3.0f, 7.0f + 1.5f * Sin(t * 0.3f), Cos(a) * 31.0f};
        float rx, ry;
        LookAt(pos, {-5.0f, 0.0f, -1.0f}, rx, ry);
        Set3(k.position, pos.x, pos.y, pos.z);
        Set3(k.rotation, rx, ry, 0);
    })));
    XMLNode root{"demo", {}, {}};
    XMLNode& scene = NewScene(root);
    AddMesh(scene, "globe", "globe.lwo");
    AddMesh(scene, "screen", "screen.lwo");
    AddMesh(scene, "platform", "platform.lwo");
    AddMesh(scene, "shard8", "shard8.lwo");
    AddObject(scene, "globe", "globe", "globe.mot");
    AddObject(scene, "screen", "screen", "screen.mot");
    AddObject(scene, "platform", "platform", "platform.mot");
    for (int i = 0; i < 5; i++) {
        std::string name = "orbit" + std::to_string(i);
        AddObject(scene, name.c_str(), "shard8", (name + ".mot").c_str());
    }
    scene.Add("camera").Set("motion", "mirrorcam.mot");
    pack.Add("scene07.xml", WriteSceneXML(root));
}

}  // namespace

void MakeRestScenes(ContentPack& pack) {
    MakeBlobScene(pack);
    MakeFieldScene(pack);
    MakeMirrorScene(pack);
}
