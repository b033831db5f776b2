// Scenes of parts 1 to 4 (and 9): the chrome crystal emblem of the intro
// with a ring of ice shards, the chrome knot over the face, and the
// crystals drifting beside the description text. Meshes are built as
// geometry and written as LWO2, paths as Kochanek-Bartels keys in SMOT files.
#include <cmath>
#include <string>
#include <vector>

#include "tools/content/parts_first.h"
#include "tools/content/mesh_builder.h"
#include "tools/content/motion_path.h"
#include "tools/content/scene_writers.h"

namespace {

// The intro emblem: a six-armed ice star, a crystal along each arm around a
// flat hexagonal heart, each arm with two small side branches.
std::vector<uint8_t> MakeEmblem() {
    MeshBuilder mb("emblem", "tex3.png");
    AddCrystal(mb, {0, 0, 0}, {0, 0, 1}, 2.6f, 0.45f, 0.9f, 0.0f);
    for (int k = 0; k < 6; k++) {
        float a = kPi / 6.0f + k * kPi / 3.0f;
        Vec3 dir = {std::cos(a), std::sin(a), 0};
        AddCrystal(mb, dir * 5.0f, dir, 0.75f, 2.6f, 1.6f, 0.0f);
        for (int side = -1; side <= 1; side += 2) {
            float b = a + side * 0.75f;
            Vec3 branch = {std::cos(b), std::sin(b), 0};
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
        Vec3 c = {std::cos(a) * r, (rng.Unit() - 0.5f) * 2.0f, std::sin(a) * r};
        Vec3 axis = Normalised({rng.Unit() - 0.5f, 1.0f, rng.Unit() - 0.5f});
        float size = 0.35f + 0.35f * rng.Unit();
        // Each shard maps a patch across the bright horizon band.
        mb.facets = FrontFacets(0.25f, c);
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
        float r = 3.4f + 1.45f * std::cos(3.0f * t);
        return Vec3{r * std::cos(2.0f * t), r * std::sin(2.0f * t), 1.45f * std::sin(3.0f * t)};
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
            Vec3 q = p + normal * (std::cos(a) * tube) + binormal * (std::sin(a) * tube);
            index[(size_t)i * sides + j] = mb.Point(q, (float)i / segments, (float)j / sides);
        }
    }
    for (int i = 0; i < segments; i++)
        for (int j = 0; j < sides; j++) {
            int a = index[(size_t)i * sides + j], b = index[(size_t)((i + 1) % segments) * sides + j];
            int c = index[(size_t)((i + 1) % segments) * sides + (j + 1) % sides];
            int d = index[(size_t)i * sides + (j + 1) % sides];
            // Orient by the outward direction from the tube's centre line.
            Vec3 pa = mb.PointAt(a), pb = mb.PointAt(b), pd = mb.PointAt(d);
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
    mb.facets = FrontFacets(0.1f);
    AddCrystal(mb, {0, 0, 0}, {0, 1, 0}, radius, half, tip, 0.3f);
    return mb.Write();
}

void MakeIntro(ContentPack& pack) {
    pack.Add("emblem.lwo", MakeEmblem());
    pack.Add("shards.lwo", MakeShardRing("envmap.png", 14, 10.0f, 0x5a1du));
    const float seconds = 30.0f;  // longer than the part
    // The emblem wheels round in the picture plane and rocks about its
    // other axes, so it always shows its face and its facets catch the light.
    pack.Add("emblem.mot", WriteSMOT(MotionPath(seconds, 1.0f, [](float t, SMOTKey& k) {
        Set3(k.position, 0, 0.3f * std::sin(t * 0.9f), 0);
        Set3(k.rotation, 28.0f * std::sin(t * 0.7f), 38.0f * std::sin(t * 0.5f), 30.0f * t);
    })));
    pack.Add("shards.mot", WriteSMOT(MotionPath(seconds, 1.0f, [](float t, SMOTKey& k) {
        Set3(k.rotation, 18.0f + 6.0f * std::sin(t * 0.5f), -22.0f * t, 0);
    })));
    // The camera dollies in from far away and settles close to the emblem.
    pack.Add("introcam.mot", WriteSMOT(MotionPath(seconds, 1.5f, [](float t, SMOTKey& k) {
        float z = 17.0f + 13.0f * std::exp(-t / 3.0f);
        Set3(k.position, 1.2f * std::sin(t * 0.4f), 0.8f * std::sin(t * 0.3f), z);
    })));
    XMLNode root{"demo", {}, {}};
    XMLNode& scene = root.Add("scene");
    AddSceneMesh(scene, "emblem", "emblem.lwo");
    AddSceneMesh(scene, "shards", "shards.lwo");
    AddSceneObject(scene, "emblem", "emblem", "emblem.mot");
    AddSceneObject(scene, "shards", "shards", "shards.mot");
    scene.Add("camera").Set("motion", "introcam.mot");
    pack.Add("intro.xml", WriteSceneXML(root));
}

void MakeKnotScene(ContentPack& pack) {
    pack.Add("knot.lwo", MakeKnot());
    const float seconds = 30.0f;
    pack.Add("knot.mot", WriteSMOT(MotionPath(seconds, 1.0f, [](float t, SMOTKey& k) {
        Set3(k.position, 6.4f + 0.5f * std::sin(t * 0.5f), 0.5f * std::sin(t * 0.8f), 0);
        Set3(k.rotation, 30.0f * std::sin(t * 0.6f) + 20.0f, 24.0f * std::sin(t * 0.35f), 15.0f * t);
    })));
    pack.Add("knotcam.mot", WriteSMOT(MotionPath(seconds, 1.5f, [](float t, SMOTKey& k) {
        Set3(k.position, 0.6f * std::sin(t * 0.3f), 0.4f * std::sin(t * 0.25f), 22.0f - 1.5f * std::sin(t * 0.2f));
    })));
    XMLNode root{"demo", {}, {}};
    XMLNode& scene = root.Add("scene");
    AddSceneMesh(scene, "knot", "knot.lwo");
    AddSceneObject(scene, "knot", "knot", "knot.mot");
    scene.Add("camera").Set("motion", "knotcam.mot");
    pack.Add("scene02.xml", WriteSceneXML(root));
}

void MakeCrystalScene(ContentPack& pack) {
    pack.Add("crystal.lwo", MakeSingleCrystal("crystal", "tex3.png", 1.7f, 2.8f, 1.8f));
    pack.Add("shard.lwo", MakeSingleCrystal("shard", "envmap06.png", 1.05f, 1.6f, 1.2f));
    const float seconds = 30.0f;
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
    XMLNode& scene = root.Add("scene");
    AddSceneMesh(scene, "crystal", "crystal.lwo");
    AddSceneMesh(scene, "shard", "shard.lwo");
    for (const Drift& d : drifts) {
        std::string motion = std::string(d.name) + ".mot";
        pack.Add(motion, WriteSMOT(MotionPath(seconds, 1.0f, [&](float t, SMOTKey& k) {
            // Rising, wrapping round the page every 24 s.
            float y = d.y + d.speed * t;
            y = std::fmod(y + 9.0f, 18.0f) - 9.0f;
            Set3(k.position, d.x + 0.8f * std::sin(t * 0.4f + d.phase), y, d.z);
            Set3(k.rotation, 20.0f * std::sin(t * 0.5f + d.phase), d.spin * t, 25.0f + 10.0f * std::sin(t * 0.3f));
        })));
        AddSceneObject(scene, d.name, d.mesh, motion.c_str());
    }
    scene.Add("camera").Set("motion", "crystcam.mot");
    pack.Add("crystcam.mot", WriteSMOT(MotionPath(seconds, 1.5f, [](float t, SMOTKey& k) {
        Set3(k.position, 0.5f * std::sin(t * 0.3f), 0, 26.0f);
    })));
    pack.Add("scene03.xml", WriteSceneXML(root));
}

}  // namespace

void MakeFirstPartsScenes(ContentPack& pack) {
    MakeIntro(pack);
    MakeKnotScene(pack);
    MakeCrystalScene(pack);
}
