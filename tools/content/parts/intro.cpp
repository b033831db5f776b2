// Content of parts 1 and 9, the intro scene in flashes (parts/intro.cpp):
// the chrome crystal emblem with a ring of ice shards, the icy texture it
// wears (also worn by the description's and the text scene's crystals) and
// the winter chrome environment it reflects.
#include <cmath>

#include "base/colour.h"
#include "base/noise.h"
#include "tools/content/draw2d.h"
#include "tools/content/environment_maps.h"
#include "tools/content/mesh_builder.h"
#include "tools/content/motion_path.h"
#include "tools/content/scene_writers.h"
#include "tools/content/show.h"
#include "base/fmath.h"

namespace {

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
        mb.facets = FrontFacets(0.25f, c);
        AddCrystal(mb, c, axis, size, size * 1.5f, size * 1.2f, rng.Unit() * kPi);
    }
    return mb.Write();
}

}  // namespace

// Frosted ice: bright at the top, deep blue at the bottom (so it also works
// as a rough environment), crossed by glowing cracks between ice cells.
Image MakeIceTexture() {
    Image img = AllocImage(kTextureSize, kTextureSize);
    const GradientStop grad[] = {{0.0f, Rgb(0xe8f6ff)}, {0.3f, Rgb(0x7cc4ec)}, {0.55f, Rgb(0x2a6aa8)},
                                 {0.8f, Rgb(0x0e2a5a)}, {1.0f, Rgb(0x061028)}};
    for (int y = 0; y < kTextureSize; y++)
        for (int x = 0; x < kTextureSize; x++) {
            float u = (float)x / kTextureSize, v = (float)y / kTextureSize;
            Rgbf c = ToRgbf(GradientAt(grad, 5, v));
            float f1, f2;
            PeriodicCells(u * 6.0f, v * 6.0f, 6, 0x1ce5u, f1, f2);
            float crack = Exp(-(f2 - f1) * (f2 - f1) / 0.0016f);
            float frost = PeriodicNoise(u * 32.0f, v * 32.0f, 32, 0x77u) * 0.6f +
                          PeriodicNoise(u * 64.0f, v * 64.0f, 64, 0x78u) * 0.4f;
            c = c * (0.8f + 0.35f * frost);
            c = c + Rgbf{150, 225, 255} * (crack * 0.8f);
            c = c * (0.85f + 0.3f * f1);
            img.pixels[y * kTextureSize + x] = PackRgbf(c);
        }
    return img;
}

Image MakeChromeEnvironment() {
    // Winter chrome: navy sky, white-cyan horizon, black floor, a hard sun.
    EnvStyle chrome;
    chrome.zenith = {8, 20, 56};
    chrome.sky = {50, 110, 190};
    chrome.horizon = {170, 225, 255};
    chrome.floorNear = {50, 78, 118};
    chrome.floorFar = {4, 6, 16};
    chrome.bandWidth = 0.06f;
    chrome.bandStrength = 1.0f;
    chrome.band = {230, 250, 255};
    chrome.sunAzimuth = -0.7f;
    chrome.sunElevation = 0.6f;
    chrome.sun = {255, 255, 255};
    chrome.aurora = false;
    chrome.seed = 0xc401u;
    return MakeSphereEnvironment(chrome);
}

void MakeIntroScene(ContentPack& pack) {
    pack.Add("emblem.lwo", MakeEmblem());
    pack.Add("shards.lwo", MakeShardRing("envmap.png", 14, 10.0f, 0x5a1du));
    const float seconds = 30.0f;  // longer than the part
    // The emblem wheels round in the picture plane and rocks about its
    // other axes, so it always shows its face and its facets catch the light.
    pack.Add("emblem.mot", WriteSMOT(MotionPath(seconds, 1.0f, [](float t, SMOTKey& k) {
        Set3(k.position, 0, 0.3f * Sin(t * 0.9f), 0);
        Set3(k.rotation, 28.0f * Sin(t * 0.7f), 38.0f * Sin(t * 0.5f), 30.0f * t);
    })));
    pack.Add("shards.mot", WriteSMOT(MotionPath(seconds, 1.0f, [](float t, SMOTKey& k) {
        Set3(k.rotation, 18.0f + 6.0f * Sin(t * 0.5f), -22.0f * t, 0);
    })));
    // The camera dollies in from far away and settles close to the emblem.
    pack.Add("introcam.mot", WriteSMOT(MotionPath(seconds, 1.5f, [](float t, SMOTKey& k) {
        float z = 17.0f + 13.0f * Exp(-t / 3.0f);
        Set3(k.position, 1.2f * Sin(t * 0.4f), 0.8f * Sin(t * 0.3f), z);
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
