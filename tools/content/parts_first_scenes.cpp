// Scenes of parts 1 to 4 (and 9): the chrome crystal emblem of the intro
// with a ring of ice shards, the chrome knot over the face, and the
// crystals drifting beside the description text. Meshes are built as
// geometry and written as LWO2, paths as Kochanek-Bartels keys in SMOT files.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/fmath.h"
#include "tools/content/parts_first.h"
#include "tools/content/scene_writers.h"
#include "tools/content/vec3.h"

using namespace first;

namespace {

constexpr float kPi = 3.14159265f;

// Builds an LWO2 model with one surface and two UV maps: the texture map
// "uv" and the "Lightmap" map (the same coordinates), for meshes that
// wear a second layer.
struct MeshBuilder {
    LWO2Model model;
    LWO2UVMap uv{"uv", {}};
    LWO2UVMap light{"Lightmap", {}};
    // Facets take planar texture coordinates around this centre.
    Vec3 uvCentre{0, 0, 0};
    float uvScale = 0.06f;

    MeshBuilder(const std::string& surface, const std::string& image) {
        model.surfaces.push_back({surface, "uv", image});
    }
    int Point(Vec3 p, float u, float v) {
        int index = (int)model.points.size();
        model.points.push_back({p.x, p.y, p.z});
        uv.entries.push_back({index, u, v});
        light.entries.push_back({index, u, v});
        return index;
    }
    // Corners in the order that faces the viewer when the outward side does.
    void Triangle(int a, int b, int c) { model.polygons.push_back({{a, b, c}, 0}); }
    // A flat facet with its own corners, so that it shades as one plane.
    // Winding is fixed from the outward direction `out`.
    void Facet(Vec3 a, Vec3 b, Vec3 c, Vec3 out) {
        if (Dot(Cross(b - a, c - a), out) > 0) std::swap(b, c);
        auto uvOf = [this](Vec3 p) {
            auto clamp = [](float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; };
            return std::make_pair(clamp(0.5f + (p.x - uvCentre.x) * uvScale),
                                  clamp(0.5f + (p.y - uvCentre.y) * uvScale));
        };
        auto ua = uvOf(a), ub = uvOf(b), uc = uvOf(c);
        int ia = Point(a, ua.first, ua.second), ib = Point(b, ub.first, ub.second),
            ic = Point(c, uc.first, uc.second);
        Triangle(ia, ib, ic);
    }
    std::vector<uint8_t> Write() {
        model.uvMaps = {uv, light};
        return WriteLWO2(model);
    }
};

// A crystal: a hexagonal prism capped by two pyramids, along the y axis,
// every face flat.
void AddCrystal(MeshBuilder& mb, Vec3 centre, Vec3 axis, float radius, float half, float tip,
                float twist) {
    axis = Normalised(axis);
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
        Vec3 mid = (ringTop[i] + ringTop[j] + ringBottom[i] + ringBottom[j]) * 0.25f;
        Vec3 out = mid - centre;
        mb.Facet(ringTop[i], ringBottom[i], ringBottom[j], out);
        mb.Facet(ringTop[i], ringBottom[j], ringTop[j], out);
        Vec3 capTop = (ringTop[i] + ringTop[j] + top) * (1.0f / 3.0f);
        mb.Facet(ringTop[i], ringTop[j], top, capTop - centre);
        Vec3 capBottom = (ringBottom[i] + ringBottom[j] + bottom) * (1.0f / 3.0f);
        mb.Facet(ringBottom[i], ringBottom[j], bottom, capBottom - centre);
    }
}

// The intro emblem: a six-armed ice star, a crystal along each arm around a
// flat hexagonal heart, each arm with two small side branches.
std::vector<uint8_t> MakeEmblem() {
    MeshBuilder mb("emblem", "tex3.png");
    AddCrystal(mb, {0, 0, 0}, {0, 0, 1}, 2.6f, 0.45f, 0.9f, 0.0f);
    for (int k = 0; k < 6; k++) {
        float a = kPi / 6.0f + k * kPi / 3.0f;
        Vec3 dir = {Cos(a), Sin(a), 0};
        AddCrystal(mb, dir * 5.0f, dir, 0.75f, 2.6f, 1.6f, 0.0f);
        for (int side = -1; side <= 1; side += 2) {
            float b = a + side * 0.75f;
            Vec3 branch = {Cos(b), Sin(b), 0};
            AddCrystal(mb, dir * 5.6f + branch * 1.4f, branch, 0.38f, 0.9f, 0.7f, 0.0f);
        }
    }
    return mb.Write();
}

// A ring of small shards around the emblem, in the x-z plane.
std::vector<uint8_t> MakeShardRing(const char* image, int count, float radius, uint32_t seed) {
    MeshBuilder mb("shards", image);
    Lcg rng(seed);
    for (int i = 0; i < count; i++) {
        float a = 2.0f * kPi * i / count + rng.Unit() * 0.2f;
        float r = radius * (0.9f + 0.2f * rng.Unit());
        Vec3 c = {Cos(a) * r, (rng.Unit() - 0.5f) * 2.0f, Sin(a) * r};
        Vec3 axis = Normalised({rng.Unit() - 0.5f, 1.0f, rng.Unit() - 0.5f});
        float size = 0.35f + 0.35f * rng.Unit();
        // Each shard maps a patch across the bright horizon band.
        mb.uvCentre = c;
        mb.uvScale = 0.25f;
        AddCrystal(mb, c, axis, size, size * 1.5f, size * 1.2f, rng.Unit() * kPi);
    }
    return mb.Write();
}

// A (2, 3) torus knot: a smooth tube, shared vertices, 120 x 10 quads.
std::vector<uint8_t> MakeKnot() {
    MeshBuilder mb("knot", "envmap06.png");
    const int segments = 120, sides = 10;
    const float tube = 1.0f;
    auto curve = [](float t) {
        float r = 3.4f + 1.45f * Cos(3.0f * t);
        return Vec3{r * Cos(2.0f * t), r * Sin(2.0f * t), 1.45f * Sin(3.0f * t)};
    };
    std::vector<int> index((size_t)segments * sides);
    for (int i = 0; i < segments; i++) {
        float t = 2.0f * kPi * i / segments;
        Vec3 p = curve(t), next = curve(t + 0.001f);
        Vec3 tangent = Normalised(next - p);
        Vec3 normal = Normalised(Cross(tangent, {0, 0, 1}));
        Vec3 binormal = Cross(tangent, normal);
        for (int j = 0; j < sides; j++) {
            float a = 2.0f * kPi * j / sides;
            Vec3 q = p + normal * (Cos(a) * tube) + binormal * (Sin(a) * tube);
            index[(size_t)i * sides + j] = mb.Point(q, (float)i / segments, (float)j / sides);
        }
    }
    for (int i = 0; i < segments; i++)
        for (int j = 0; j < sides; j++) {
            int a = index[(size_t)i * sides + j], b = index[(size_t)((i + 1) % segments) * sides + j];
            int c = index[(size_t)((i + 1) % segments) * sides + (j + 1) % sides];
            int d = index[(size_t)i * sides + (j + 1) % sides];
            // Orient by the outward direction from the tube's centre line.
            Vec3 pa{mb.model.points[a][0], mb.model.points[a][1], mb.model.points[a][2]};
            Vec3 pb{mb.model.points[b][0], mb.model.points[b][1], mb.model.points[b][2]};
            Vec3 pd{mb.model.points[d][0], mb.model.points[d][1], mb.model.points[d][2]};
            Vec3 centre = curve(2.0f * kPi * i / segments);
            if (Dot(Cross(pb - pa, pd - pa), pa - centre) > 0) {
                mb.Triangle(a, d, c);
                mb.Triangle(a, c, b);
            } else {
                mb.Triangle(a, b, c);
                mb.Triangle(a, c, d);
            }
        }
    return mb.Write();
}

std::vector<uint8_t> MakeSingleCrystal(const char* surface, const char* image, float radius,
                                       float half, float tip) {
    MeshBuilder mb(surface, image);
    mb.uvScale = 0.1f;
    AddCrystal(mb, {0, 0, 0}, {0, 1, 0}, radius, half, tip, 0.3f);
    return mb.Write();
}

// Keys every `step` frames from a function of the key's frame.
std::vector<SMOTKey> Path(int frames, int step, const std::function<void(float, SMOTKey&)>& at) {
    std::vector<SMOTKey> keys;
    for (int f = 0; f <= frames; f += step) {
        SMOTKey k;
        k.time = f;
        at((float)f, k);
        keys.push_back(k);
    }
    return keys;
}

void SetV(float* v, float x, float y, float z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

XMLNode& Scene(XMLNode& root) { return root.Add("scene"); }

void AddMesh(XMLNode& scene, const char* name, const char* file) {
    scene.Add("loadlwo").Set("name", name).Set("filename", file);
}

void AddObject(XMLNode& scene, const char* name, const char* mesh, const char* motion) {
    scene.Add("object").Set("name", name).Set("mesh", mesh).Set("motion", motion);
}

void MakeIntro(ContentPack& pack) {
    pack.Add("emblem.lwo", MakeEmblem());
    pack.Add("shards.lwo", MakeShardRing("envmap.png", 14, 10.0f, 0x5a1du));
    const int frames = 900;  // 30 s: longer than the part
    // The emblem wheels round in the picture plane and rocks about its
    // other axes, so it always shows its face and its facets catch the light.
    pack.Add("emblem.mot", WriteSMOT(Path(frames, 30, [](float f, SMOTKey& k) {
        float t = f / 30.0f;
        SetV(k.position, 0, 0.3f * Sin(t * 0.9f), 0);
        SetV(k.rotation, 28.0f * Sin(t * 0.7f), 38.0f * Sin(t * 0.5f), 30.0f * t);
    })));
    pack.Add("shards.mot", WriteSMOT(Path(frames, 30, [](float f, SMOTKey& k) {
        float t = f / 30.0f;
        SetV(k.rotation, 18.0f + 6.0f * Sin(t * 0.5f), -22.0f * t, 0);
    })));
    // The camera dollies in from far away and settles close to the emblem.
    pack.Add("introcam.mot", WriteSMOT(Path(frames, 45, [](float f, SMOTKey& k) {
        float t = f / 30.0f;
        float z = 17.0f + 13.0f * Exp(-t / 3.0f);
        SetV(k.position, 1.2f * Sin(t * 0.4f), 0.8f * Sin(t * 0.3f), z);
    })));
    XMLNode root{"demo", {}, {}};
    XMLNode& scene = Scene(root);
    AddMesh(scene, "emblem", "emblem.lwo");
    AddMesh(scene, "shards", "shards.lwo");
    AddObject(scene, "emblem", "emblem", "emblem.mot");
    AddObject(scene, "shards", "shards", "shards.mot");
    scene.Add("camera").Set("motion", "introcam.mot");
    pack.Add("intro.xml", WriteSceneXML(root));
}

void MakeKnotScene(ContentPack& pack) {
    pack.Add("knot.lwo", MakeKnot());
    const int frames = 900;
    pack.Add("knot.mot", WriteSMOT(Path(frames, 30, [](float f, SMOTKey& k) {
        float t = f / 30.0f;
        SetV(k.position, 6.4f + 0.5f * Sin(t * 0.5f), 0.5f * Sin(t * 0.8f), 0);
        SetV(k.rotation, 30.0f * Sin(t * 0.6f) + 20.0f, 24.0f * Sin(t * 0.35f), 15.0f * t);
    })));
    pack.Add("knotcam.mot", WriteSMOT(Path(frames, 45, [](float f, SMOTKey& k) {
        float t = f / 30.0f;
        SetV(k.position, 0.6f * Sin(t * 0.3f), 0.4f * Sin(t * 0.25f), 22.0f - 1.5f * Sin(t * 0.2f));
    })));
    XMLNode root{"demo", {}, {}};
    XMLNode& scene = Scene(root);
    AddMesh(scene, "knot", "knot.lwo");
    AddObject(scene, "knot", "knot", "knot.mot");
    scene.Add("camera").Set("motion", "knotcam.mot");
    pack.Add("scene02.xml", WriteSceneXML(root));
}

void MakeCrystalScene(ContentPack& pack) {
    pack.Add("crystal.lwo", MakeSingleCrystal("crystal", "tex3.png", 1.7f, 2.8f, 1.8f));
    pack.Add("shard.lwo", MakeSingleCrystal("shard", "envmap06.png", 1.05f, 1.6f, 1.2f));
    const int frames = 900;
    struct Drift {
        const char* name;
        const char* mesh;
        float x, y, z, speed, phase, spin;
    };
    // Crystals rise slowly through the right-hand side of the page.
    const Drift drifts[] = {
        {"crystal1", "crystal", 7.5f, -2.0f, 0.0f, 0.55f, 0.0f, 40.0f},
        {"crystal2", "crystal", 12.5f, 7.0f, -8.0f, 0.4f, 2.0f, -30.0f},
        {"shard1", "shard", 5.5f, 5.0f, 3.0f, 0.6f, 1.0f, 55.0f},
        {"shard2", "shard", 11.0f, -5.0f, -3.0f, 0.5f, 3.5f, -45.0f},
        {"shard3", "shard", 8.5f, 0.0f, 5.0f, 0.7f, 5.0f, 70.0f},
    };
    XMLNode root{"demo", {}, {}};
    XMLNode& scene = Scene(root);
    AddMesh(scene, "crystal", "crystal.lwo");
    AddMesh(scene, "shard", "shard.lwo");
    for (const Drift& d : drifts) {
        std::string motion = std::string(d.name) + ".mot";
        pack.Add(motion, WriteSMOT(Path(frames, 30, [&](float f, SMOTKey& k) {
            float t = f / 30.0f;
            // Rising, wrapping round the page every 24 s.
            float y = d.y + d.speed * t;
            y = std::fmod(y + 9.0f, 18.0f) - 9.0f;
            SetV(k.position, d.x + 0.8f * Sin(t * 0.4f + d.phase), y, d.z);
            SetV(k.rotation, 20.0f * Sin(t * 0.5f + d.phase), d.spin * t, 25.0f + 10.0f * Sin(t * 0.3f));
        })));
        AddObject(scene, d.name, d.mesh, motion.c_str());
    }
    scene.Add("camera").Set("motion", "crystcam.mot");
    pack.Add("crystcam.mot", WriteSMOT(Path(frames, 45, [](float f, SMOTKey& k) {
        float t = f / 30.0f;
        SetV(k.position, 0.5f * Sin(t * 0.3f), 0, 26.0f);
    })));
    pack.Add("scene03.xml", WriteSceneXML(root));
}

}  // namespace

void MakeFirstPartsScenes(ContentPack& pack) {
    MakeIntro(pack);
    MakeKnotScene(pack);
    MakeCrystalScene(pack);
}
