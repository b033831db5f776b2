// Scenes of parts 6 to 8, built as geometry and written as LWO2, paths as
// Kochanek-Bartels keys in SMOT files:
// - "scene05.xml": a chrome blob (a UV sphere, the mesh part 6 bulges) with
//   a ring of ice shards turning around it;
// - "scene06.xml": a field of ice shards under a slow camera;
// - "scene07.xml": a chrome globe (first mesh), the live screen (second mesh,
//   worn by the second object), an ice platform (third object, hidden from
//   the fixed camera below it) and shards circling the globe.
#include <cmath>
#include <string>
#include <vector>

#include "tools/content/parts_rest.h"
#include "tools/content/mesh_builder.h"
#include "tools/content/motion_path.h"
#include "tools/content/scene_writers.h"

using namespace rest;

namespace {

// ---- Part 6 ----

void MakeBlobScene(ContentPack& pack) {
    MeshBuilder blob("blob", "envmap02.png");
    // The blob wears the bright band of the sky picture around the horizon,
    // so that it reads as polished ice rather than as a dark hole.
    AddSphere(blob, 3.9f, 18, 28, 0.36f, 0.74f);
    pack.Add("blob.lwo", blob.Write());
    MeshBuilder ring("icering", "envmap208.png");
    ring.facets = SlantedFacets(0.04f);
    Lcg rng(0xb10b);
    for (int i = 0; i < 10; i++) {
        float a = 2.0f * kPi * i / 10.0f;
        Vec3 c = {std::cos(a) * 9.5f, (rng.Unit() - 0.5f) * 1.5f, std::sin(a) * 9.5f};
        Vec3 axis = Normalised({std::cos(a), 0.6f, std::sin(a)});
        float size = 0.45f + 0.3f * rng.Unit();
        AddCrystal(ring, c, axis, size, size * 1.4f, size * 1.3f, rng.Unit() * kPi);
    }
    pack.Add("icering.lwo", ring.Write());
    const float seconds = 20.0f;
    pack.Add("blob.mot", WriteSMOT(MotionPath(seconds, 1.0f, [](float t, SMOTKey& k) {
        Set3(k.rotation, 20.0f * std::sin(t * 0.5f), 30.0f * t, 8.0f * std::sin(t * 0.3f));
    })));
    pack.Add("icering.mot", WriteSMOT(MotionPath(seconds, 1.0f, [](float t, SMOTKey& k) {
        Set3(k.rotation, 24.0f + 8.0f * std::sin(t * 0.4f), -40.0f * t, 10.0f);
    })));
    pack.Add("blobcam.mot", WriteSMOT(MotionPath(seconds, 1.5f, [](float t, SMOTKey& k) {
        Set3(k.position, 0.8f * std::sin(t * 0.35f), 0.6f * std::sin(t * 0.27f), 29.0f - 2.0f * std::sin(t * 0.2f));
    })));
    XMLNode root{"demo", {}, {}};
    XMLNode& scene = root.Add("scene");
    AddSceneMesh(scene, "blob", "blob.lwo");
    AddSceneMesh(scene, "icering", "icering.lwo");
    AddSceneObject(scene, "blob", "blob", "blob.mot");
    AddSceneObject(scene, "icering", "icering", "icering.mot");
    scene.Add("camera").Set("motion", "blobcam.mot");
    pack.Add("scene05.xml", WriteSceneXML(root));
}

// ---- Part 7 ----

void MakeFieldScene(ContentPack& pack) {
    MeshBuilder field("field", "tex3.png");
    field.facets = SlantedFacets(0.012f);
    Lcg rng(0xf1e1d);
    for (int i = 0; i < 190; i++) {
        // Denser near the camera's path (x around 0), thinning out sideways.
        float side = rng.Unit() - 0.5f;
        float x = side * std::fabs(side) * 110.0f, z = 22.0f - rng.Unit() * 110.0f;
        float size = 0.4f + 1.15f * rng.Unit() * rng.Unit();
        // Mesh y points down: the shards grow upwards out of the ice.
        Vec3 axis = Normalised({(rng.Unit() - 0.5f) * 0.9f, -1.0f, (rng.Unit() - 0.5f) * 0.9f});
        float half = size * (1.0f + 1.7f * rng.Unit());
        AddCrystal(field, {x, 0.3f - half * 0.5f, z}, axis, size, half, size * 1.4f, rng.Unit() * kPi);
    }
    pack.Add("field.lwo", field.Write());

    // The frozen ground: small tiles, each wearing the darker half of the
    // cracked-ice texture, so that the painter's sort keeps the shards on top.
    MeshBuilder ground("ground", "tex3.png");
    const float tile = 6.0f;
    for (int tz = 0; tz < 20; tz++)
        for (int tx = 0; tx < 14; tx++) {
            float x0 = -42.0f + tx * tile, z0 = 24.0f - tz * tile;
            float u0 = ((tx * 7 + tz * 3) % 2) * 0.5f;  // vary the picture from tile to tile
            int a = ground.Point({x0, 0, z0}, u0, 0.55f), b = ground.Point({x0 + tile, 0, z0}, u0 + 0.5f, 0.55f);
            int c = ground.Point({x0 + tile, 0, z0 - tile}, u0 + 0.5f, 1.0f), d = ground.Point({x0, 0, z0 - tile}, u0, 1.0f);
            ground.TriangleFacing(a, b, c, {0, -1, 0});
            ground.TriangleFacing(a, c, d, {0, -1, 0});
        }
    pack.Add("ground.lwo", ground.Write());
    const float seconds = 26.0f;
    pack.Add("fieldcam.mot", WriteSMOT(MotionPath(seconds, 1.0f, [](float t, SMOTKey& k) {
        Vec3 pos = {-6.0f + 0.5f * t + 2.0f * std::sin(t * 0.21f), 7.5f - 0.08f * t, 26.0f - 2.2f * t};
        Vec3 target = {pos.x + 4.0f * std::sin(t * 0.13f + 0.4f), 0.5f, pos.z - 22.0f};
        float rx, ry;
        LookAt(pos, target, rx, ry);
        Set3(k.position, pos.x, pos.y, pos.z);
        Set3(k.rotation, rx, ry, 2.0f * std::sin(t * 0.3f));
    })));
    XMLNode root{"demo", {}, {}};
    XMLNode& scene = root.Add("scene");
    AddSceneMesh(scene, "field", "field.lwo");
    AddSceneMesh(scene, "ground", "ground.lwo");
    scene.Add("object").Set("name", "ground").Set("mesh", "ground");
    scene.Add("object").Set("name", "field").Set("mesh", "field");
    scene.Add("camera").Set("motion", "fieldcam.mot");
    pack.Add("scene06.xml", WriteSceneXML(root));
}

// ---- Part 8 ----

void MakeMirrorScene(ContentPack& pack) {
    MeshBuilder globe("globe", "");
    AddSphere(globe, 5.0f, 16, 24);
    pack.Add("globe.lwo", globe.Write());

    // The screen: a square facing the viewer, texture upright. Mesh
    // coordinates are the camera's: y down, z away from the viewer.
    MeshBuilder screen("screen", "");
    const float half = 6.0f;
    int a = screen.Point({-half, -half, 0}, 0, 0), b = screen.Point({half, -half, 0}, 1, 0);
    int c = screen.Point({half, half, 0}, 1, 1), d = screen.Point({-half, half, 0}, 0, 1);
    screen.TriangleFacing(a, b, c, {0, 0, -1});
    screen.TriangleFacing(a, c, d, {0, 0, -1});
    pack.Add("screen.lwo", screen.Write());

    // The platform: a disc of ice seen from above (mesh y points down).
    MeshBuilder disc("platform", "");
    const int sides = 32;
    int centre = disc.Point({0, 0, 0}, 0.5f, 0.5f);
    std::vector<int> rim;
    for (int i = 0; i <= sides; i++) {
        float t = 2.0f * kPi * i / sides;
        rim.push_back(disc.Point({std::cos(t) * 13.0f, 0, std::sin(t) * 13.0f}, 0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)));
    }
    for (int i = 0; i < sides; i++) disc.TriangleFacing(centre, rim[i], rim[i + 1], {0, -1, 0});
    pack.Add("platform.lwo", disc.Write());

    MeshBuilder shard("shard8", "envmap10_5.png");
    shard.facets = SlantedFacets(0.08f);
    AddCrystal(shard, {0, 0, 0}, {0, 1, 0}, 0.8f, 1.4f, 1.1f, 0.0f);
    pack.Add("shard8.lwo", shard.Write());

    const float seconds = 24.0f;
    pack.Add("globe.mot", WriteSMOT(MotionPath(seconds, 1.0f, [](float t, SMOTKey& k) {
        Set3(k.position, 0, 0.4f * std::sin(t * 0.8f), 0);
        Set3(k.rotation, 15.0f, 25.0f * t, 0);
    })));
    pack.Add("screen.mot", WriteSMOT(MotionPath(seconds, 2.0f, [](float, SMOTKey& k) {
        Set3(k.position, -15.0f, 2.0f, -5.0f);
        Set3(k.rotation, 0, 28.0f, 0);
    })));
    pack.Add("platform.mot", WriteSMOT(MotionPath(seconds, 2.0f, [](float t, SMOTKey& k) {
        Set3(k.position, 0, -7.0f, 0);
        Set3(k.rotation, 0, 6.0f * t, 0);
    })));
    for (int i = 0; i < 5; i++) {
        std::string name = "orbit" + std::to_string(i) + ".mot";
        pack.Add(name, WriteSMOT(MotionPath(seconds, 0.5f, [i](float t, SMOTKey& k) {
            float a = 2.0f * kPi * i / 5.0f + t * 0.7f;
            float r = 8.5f + 1.0f * std::sin(t * 0.9f + i);
            Set3(k.position, std::cos(a) * r, 2.5f * std::sin(t * 1.1f + i * 1.7f), std::sin(a) * r);
            Set3(k.rotation, 20.0f * i, 90.0f * t + 40.0f * i, 15.0f);
        })));
    }
    pack.Add("mirrorcam.mot", WriteSMOT(MotionPath(seconds, 1.0f, [](float t, SMOTKey& k) {
        float a = -0.35f + 0.03f * t;
        Vec3 pos = {std::sin(a) * 31.0f - 3.0f, 7.0f + 1.5f * std::sin(t * 0.3f), std::cos(a) * 31.0f};
        float rx, ry;
        LookAt(pos, {-5.0f, 0.0f, -1.0f}, rx, ry);
        Set3(k.position, pos.x, pos.y, pos.z);
        Set3(k.rotation, rx, ry, 0);
    })));
    XMLNode root{"demo", {}, {}};
    XMLNode& scene = root.Add("scene");
    AddSceneMesh(scene, "globe", "globe.lwo");
    AddSceneMesh(scene, "screen", "screen.lwo");
    AddSceneMesh(scene, "platform", "platform.lwo");
    AddSceneMesh(scene, "shard8", "shard8.lwo");
    AddSceneObject(scene, "globe", "globe", "globe.mot");
    AddSceneObject(scene, "screen", "screen", "screen.mot");
    AddSceneObject(scene, "platform", "platform", "platform.mot");
    for (int i = 0; i < 5; i++) {
        std::string name = "orbit" + std::to_string(i);
        AddSceneObject(scene, name.c_str(), "shard8", (name + ".mot").c_str());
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
