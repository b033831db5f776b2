// Content of part 7, the text scene (parts/textscene.cpp): lines about the
// production, with alpha, over a field of ice shards under a slow camera.
#include <cmath>

#include "base/colour.h"
#include "base/noise.h"
#include "tools/content/canvas.h"
#include "tools/content/draw2d.h"
#include "tools/content/mesh_builder.h"
#include "tools/content/motion_path.h"
#include "tools/content/scene_writers.h"
#include "tools/content/show.h"
#include "tools/content/vec3.h"

Image MakeTextSceneLayer(const LayerSize& s, const ContentFonts& f) {
    const float k = s.h / 480.0f;
    Canvas canvas(s.w, s.h);
    // A navy shade rising from the bottom under the text block, and a faint
    // night sky over the horizon so that the top is not a flat black.
    for (int y = 0; y < s.h; y++) {
        float v = (float)y / s.h;
        float a = 0.72f * SmoothStep(0.52f, 0.8f, v);
        float sky = 0.8f * std::pow(1.0f - SmoothStep(0.0f, 0.42f, v), 1.5f);
        for (int x = 0; x < s.w; x++) {
            if (sky > 0.0f) canvas.Over(x, y, Mix(ToRgbf(0x0c2448), ToRgbf(0x16305e), (float)x / s.w), sky);
            canvas.Over(x, y, ToRgbf(0x020814), a);
        }
    }
    const int left = Scaled(44, k);
    Mask label = MakeMask(s.w, s.h);
    RenderText(label, f.mono, s.small ? 9 : 13, left, Scaled(46, k), "VORMARK  \xC2\xB7  TALVREN", s.small ? 1 : 3);
    canvas.PaintMask(label, ToRgbf(0x9fdcf4), 0.85f);
    Mask heading = MakeMask(s.w, s.h);
    RenderText(heading, f.bold, s.small ? 9 : 14, left, Scaled(338, k), "ABOUT THIS PRODUCTION", s.small ? 2 : 5);
    canvas.PaintMask(heading, ToRgbf(0x6fdcff), 1.0f);
    Mask rule = MakeMask(s.w, s.h);
    for (int x = left; x < left + Scaled(56, k); x++) rule.cover[(size_t)Scaled(350, k) * s.w + x] = 255;
    canvas.PaintMask(rule, ToRgbf(0x6fdcff), 1.0f);
    const char* lines[] = {"Every pixel here is drawn in software,", "one frame at a time, with no 3D card.",
                           "The meshes are code, the snow is noise,", "the music synthesised note by note."};
    Mask body = MakeMask(s.w, s.h);
    for (int i = 0; i < 4; i++)
        RenderText(body, f.regular, s.small ? 11 : 20, left, Scaled(384 + 28 * i, k), lines[i], s.small ? 0 : 1);
    Mask shadow = body;
    BlurMask(shadow, Scaled(3, k) + 1, 2);
    canvas.PaintMask(shadow, ToRgbf(0x000000), 0.7f);
    canvas.PaintMask(body, ToRgbf(0xf2f9ff), 1.0f);
    return canvas.ToImage();
}

void MakeTextScene(ContentPack& pack) {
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
