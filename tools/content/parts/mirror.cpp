// Content of part 8, the mirror (parts/mirror.cpp): the scene that watches
// itself (a chrome globe, the live screen, an ice platform and circling
// shards), the aurora sky of its flashes, the ice and the screen glass its
// meshes wear, and the letterbox bars with the title, with alpha.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/colour.h"
#include "base/noise.h"
#include "tools/content/canvas.h"
#include "tools/content/draw2d.h"
#include "tools/content/environment_maps.h"
#include "tools/content/mesh_builder.h"
#include "tools/content/motion_path.h"
#include "tools/content/scene_writers.h"
#include "tools/content/show.h"
#include "tools/content/vec3.h"
#include "base/fmath.h"

// The values go into Sky by position, so their order has to follow the one Sky expects.
Image MakeAuroraSky() {
    // The flash sky: the aurora night.
    Sky aurora = {ToRgbf(0x0a0420), ToRgbf(0x3a2a78), ToRgbf(0xf0c0ff), ToRgbf(0x040210), ToRgbf(0x1a1040),
                  ToRgbf(0xc0fff0), 0.18f, 0.35f, -0.6f, 1.0f, 23};
    return MakeSkyMap(aurora);
}

// Frosted ice in hexagon-like cells with engraved rings: the platform and
// the crystals of part 8.
Image MakeMirrorIce() {
    Image img = AllocImage(kTextureSize, kTextureSize);
    // The fixed seed puts the 40 cell centres in the same places on every run.
    Lcg rng(0x1ce5);
    float px[40], py[40];
    for (int i = 0; i < 40; i++) px[i] = rng.Unit() * kTextureSize, py[i] = rng.Unit() * kTextureSize;
    for (int y = 0; y < kTextureSize; y++)
        for (int x = 0; x < kTextureSize; x++) {
            // d1 and d2 become the distances to the nearest and second nearest centre. Both start
            // far above any distance in the texture, so the first centres tested replace them.
            float d1 = 1e9f, d2 = 1e9f;
            for (int i = 0; i < 40; i++) {
                float dx = std::fabs(x - px[i]), dy = std::fabs(y - py[i]);
                // Takes the shorter way round the texture's edge, so cells continue on the
                // opposite side: in a 256-pixel texture a distance of 250 counts as 6.
                dx = std::min(dx, kTextureSize - dx);  // tiles
                dy = std::min(dy, kTextureSize - dy);
                float d = std::sqrt(dx * dx + dy * dy);
                // d2 has to take over the old d1 before d1 is overwritten, or the second nearest
                // distance would be lost.
                if (d < d1) d2 = d1, d1 = d;
                else if (d < d2) d2 = d;
            }
            // On the border between two cells both distances are equal and edge is 1; it falls to
            // 0 where they differ by 3 pixels or more.
            float edge = 1.0f - SmoothStep(0.0f, 3.0f, d2 - d1);
            float frost = FractalNoise(x / 18.0f, y / 18.0f, 4, 77);
            float r = std::sqrt((x - 128.0f) * (x - 128.0f) + (y - 128.0f) * (y - 128.0f));
            // Rings peak at radii 16, 48, 80 and so on, where the remainder is 16, with strength
            // 0.5; one pixel to either side it is about 0.26. The centre 128 and the spacing 32
            // are plain pixel values that do not follow kTextureSize.
            float ring = Exp(-Pow(std::fmod(r, 32.0f) - 16.0f, 2.0f) / 1.5f) * 0.5f;
            Rgbf c = Mix(ToRgbf(0x0b2546), ToRgbf(0x3f7fb0), frost);
            c = c + ToRgbf(0xb8f0ff) * (edge * 0.8f + ring);
            img.pixels[y * kTextureSize + x] = PackRgbf(c);
        }
    return img;
}

// The glass of the live screen: averaged with the mirror picture, so it
// tints it ice blue, adds faint scan lines and a bright bezel.
Image MakeScreenGlass() {
    Image img = AllocImage(kTextureSize, kTextureSize);
    for (int y = 0; y < kTextureSize; y++)
        for (int x = 0; x < kTextureSize; x++) {
            // e is the distance to the nearest edge of the texture, 0 on the outermost pixels; it
            // separates frame from glass below.
            float ex = std::min(x, kTextureSize - 1 - x), ey = std::min(y, kTextureSize - 1 - y), e = std::min(ex, ey);
            Rgbf c = ToRgbf(0x4d6d8e);
            if (y % 3 == 0) c = c * 0.82f;
            // A diagonal streak, strongest where x - y is 64 and gone where it is 0 or 128.
            float sheen = Clamp01(1.0f - std::fabs((x - y) / 256.0f - 0.25f) * 4.0f);
            c = c + ToRgbf(0x203040) * sheen;
            // The frame comes last because it replaces the scan lines and the sheen: e from 0 to 6
            // is the bright bezel, 7 to 9 a dark line inside it, and the glass starts at 10.
            if (e < 7.0f) c = Mix(ToRgbf(0xe8fbff), ToRgbf(0x7fb8d8), e / 7.0f);
            else if (e < 10.0f) c = ToRgbf(0x06101c);
            img.pixels[y * kTextureSize + x] = PackRgbf(c);
        }
    return img;
}

Image MakeMirrorOverlay(const LayerSize& s, const ContentFonts& f) {
    const float k = s.h / 480.0f;
    Canvas canvas(s.w, s.h);
    const int bar = Scaled(40, k);
    for (int y = 0; y < s.h; y++) {
        // With s.h = 480 the bars take rows 0 to 39 and 440 to 479, and the thin bright lines rows
        // 40 and 439, just inside the picture.
        bool inBar = y < bar || y >= s.h - bar;
        bool edge = y == bar || y == s.h - bar - 1;
        for (int x = 0; x < s.w; x++) {
            // The line is strongest in the middle, at 0.6, and fades to nothing towards both
            // sides.
            if (inBar) canvas.Over(x, y, ToRgbf(0x01040a), 0.88f);
            else if (edge) canvas.Over(x, y, ToRgbf(0x5fd0ff), 0.6f * (1.0f - std::fabs(2.0f * x / s.w - 1.0f)));
        }
    }
    Mask title = MakeMask(s.w, s.h);
    // The baseline shared by both texts in the lower bar. It lies a little under the bar's middle
    // so that the letters look centred: 480 - 20 + 7 = 467.
    int base = s.h - bar / 2 + (s.small ? 4 : 7);
    RenderText(title, f.bold, s.small ? 11 : 17, Scaled(28, k), base, "TALVREN", s.small ? 4 : 8);
    canvas.PaintMask(title, ToRgbf(0xffffff), 1.0f);
    const char* right = "the scene, watching itself";
    int size = s.small ? 9 : 14, sp = s.small ? 1 : 2;
    Mask sub = MakeMask(s.w, s.h);
    // Right-aligned by starting one text width left of the margin. TextWidth must get the same
    // font, size and spacing as RenderText, or the end of the line drifts off the margin.
    RenderText(sub, f.regular, size, s.w - Scaled(28, k) - TextWidth(f.regular, size, right, sp), base, right, sp);
    canvas.PaintMask(sub, ToRgbf(0x9fdcf4), 1.0f);
    Mask top = MakeMask(s.w, s.h);
    const char* group = "VORMARK";
    int gs = s.small ? 9 : 13, gsp = s.small ? 3 : 6;
    RenderText(top, f.bold, gs, s.w - Scaled(28, k) - TextWidth(f.bold, gs, group, gsp), bar / 2 + gs / 2 - 1, group, gsp);
    canvas.PaintMask(top, ToRgbf(0x6fdcff), 0.9f);
    return canvas.ToImage();
}

// File names tie the parts together: the meshes and motions added to the pack here are referred to
// by the same strings in the scene written at the end, so rename them in both places.
void MakeMirrorScene(ContentPack& pack) {
    MeshBuilder globe("globe", "");
    AddSphere(globe, 5.0f, 16, 24);
    pack.Add("globe.lwo", globe.Write());

    // The screen: a square facing the viewer, texture upright. Mesh
    // coordinates are the camera's: y down, z away from the viewer.
    MeshBuilder screen("screen", "");
    const float half = 6.0f;
    // The corners run round the square from the top left. As y points down, v grows with y, which
    // keeps the picture upright; the two triangles share the diagonal from a to c.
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
    // One point more than there are sides: the last repeats the first, so rim[i + 1] exists for
    // the last triangle too.
    for (int i = 0; i <= sides; i++) {
        float t = 2.0f * kPi * i / sides;
        // The texture coordinates trace the largest circle that fits the texture, so its centre
        // lands on the middle of the disc and its corners are not used.
        rim.push_back(disc.Point({Cos(t) * 13.0f, 0, Sin(t) * 13.0f}, 0.5f + 0.5f * Cos(t), 0.5f + 0.5f * Sin(t)));
    }
    for (int i = 0; i < sides; i++) disc.TriangleFacing(centre, rim[i], rim[i + 1], {0, -1, 0});
    pack.Add("platform.lwo", disc.Write());

    // A single crystal that the five orbiting objects share; only their motions differ.
    MeshBuilder shard("shard8", "envmap10_5.png");
    shard.facets = SlantedFacets(0.08f);
    AddCrystal(shard, {0, 0, 0}, {0, 1, 0}, 0.8f, 1.4f, 1.1f, 0.0f);
    pack.Add("shard8.lwo", shard.Write());

    const float seconds = 24.0f;
    pack.Add("globe.mot", WriteSMOT(MotionPath(seconds, 1.0f, [](float t, SMOTKey& k) {
        Set3(k.position, 0, 0.4f * Sin(t * 0.8f), 0);
        Set3(k.rotation, 15.0f, 25.0f * t, 0);
    })));
    pack.Add("screen.mot", WriteSMOT(MotionPath(seconds, 2.0f, [](float, SMOTKey& k) {
        Set3(k.position, -15.0f, 2.0f, -5.0f);
        Set3(k.rotation, 0, 28.0f, 0);
    })));
    pack.Add("platform.mot", WriteSMOT(MotionPath(seconds, 2.0f, [](float t, SMOTKey& k) {
        // Motions have y pointing up, unlike the meshes, so -7 puts the platform below the globe,
        // whose lowest point is about -5.4 when it bobs down.
        Set3(k.position, 0, -7.0f, 0);
        Set3(k.rotation, 0, 6.0f * t, 0);
    })));
    for (int i = 0; i < 5; i++) {
        std::string name = "orbit" + std::to_string(i) + ".mot";
        pack.Add(name, WriteSMOT(MotionPath(seconds, 0.5f, [i](float t, SMOTKey& k) {
            // The shards start a fifth of a turn apart and circle at the same speed, one round in
            // about 9 s, so they stay evenly spread.
            float a = 2.0f * kPi * i / 5.0f + t * 0.7f;
            // The radius swings between 7.5 and 9.5, which keeps the shards clear of the globe's
            // radius of 5. Adding i to the phase stops them from moving in and out together.
            float r = 8.5f + 1.0f * Sin(t * 0.9f + i);
            Set3(k.position, Cos(a) * r, 2.5f * Sin(t * 1.1f + i * 1.7f), Sin(a) * r);
            Set3(k.rotation, 20.0f * i, 90.0f * t + 40.0f * i, 15.0f);
        })));
    }
    pack.Add("mirrorcam.mot", WriteSMOT(MotionPath(seconds, 1.0f, [](float t, SMOTKey& k) {
        // The camera swings slowly along an arc of radius 31, from a = -0.35 at the start to 0.37
        // after 24 s, passing the middle at about 11.7 s.
        float a = -0.35f + 0.03f * t;
        Vec3 pos = {Sin(a) * 31.0f - 3.0f, 7.0f + 1.5f * Sin(t * 0.3f), Cos(a) * 31.0f};
        float rx, ry;
        // The target lies between the globe at x = 0 and the screen at x = -15, so that both stay
        // in view. LookAt fills in rx and ry, which must happen before the rotation is set.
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
    // The count and the names must match the loop that added orbit0.mot to orbit4.mot above.
    for (int i = 0; i < 5; i++) {
        std::string name = "orbit" + std::to_string(i);
        AddSceneObject(scene, name.c_str(), "shard8", (name + ".mot").c_str());
    }
    scene.Add("camera").Set("motion", "mirrorcam.mot");
    pack.Add("scene07.xml", WriteSceneXML(root));
}
