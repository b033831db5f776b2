// Content of part 6, the wobble (parts/wobble.cpp): the chrome blob with a
// ring of ice shards, the two skies it reflects (the day sky also backs the
// mirror part), the tunnel backdrop behind it and the credits rising over
// it, with alpha, 640x960 (320x480): they rise two screen heights, and the
// last line leaves the top after 15 s, as the part ends.
#include <algorithm>
#include <cmath>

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

namespace {

struct CreditLine {
    float baseline;  // 640x960 units
    int large, small, spacingLarge, spacingSmall;
    bool bold;
    uint32_t colour;
    const char* text;
};

const CreditLine kCredits[] = {
    {52, 54, 28, 10, 5, true, 0xe8f8ff, "VORMARK"},
    {92, 17, 11, 5, 3, false, 0xa8c8e4, "presents"},
    {194, 74, 38, 12, 6, true, 0xffb347, "TALVREN"},
    {232, 15, 10, 4, 2, false, 0xffd9a0, "a winter demo in software"},
    {312, 15, 10, 7, 4, true, 0xffb347, "CODE"},
    {348, 30, 17, 2, 1, true, 0xffffff, "Vormark"},
    {418, 15, 10, 7, 4, true, 0xffb347, "GRAPHICS"},
    {454, 30, 17, 2, 1, true, 0xffffff, "Vormark"},
    {524, 15, 10, 7, 4, true, 0xffb347, "MUSIC"},
    {560, 30, 17, 2, 1, true, 0xffffff, "Vormark"},
};

}  // namespace

Image MakeDaySky() {
    // Winter day on chrome: navy zenith, ice-blue sky, white horizon, dark floor.
    Sky day = {ToRgbf(0x1a3f7a), ToRgbf(0x8fc8f0), ToRgbf(0xd8f8ff), ToRgbf(0x0c1a30), ToRgbf(0x2a5080),
               ToRgbf(0xffffff), 0.12f, -0.42f, -0.55f, 0.0f, 11};
    return MakeSkyMap(day);
}

Image MakeBrightSky() {
    // Part 6's reflection layer: bright, so that modulating keeps the colours.
    Sky bright = {ToRgbf(0xb0c8e8), ToRgbf(0xe8f4ff), ToRgbf(0x606060), ToRgbf(0x405070), ToRgbf(0x8098b8),
                  ToRgbf(0x505050), 0.1f, -0.45f, -0.5f, 0.0f, 31};
    return MakeSkyMap(bright);
}

Image MakeTunnelBackdrop(const LayerSize& s) {
    Image img = AllocImage(s.w, s.h);
    const float cx = s.w * 0.5f, cy = s.h * 0.5f, unit = s.h * 0.5f;
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++) {
            float dx = (x + 0.5f - cx) / unit, dy = (y + 0.5f - cy) / unit;
            float r = std::sqrt(dx * dx + dy * dy), a = Atan2(dy, dx);
            float z = 1.0f / (r + 0.06f);
            float u = (a / (2.0f * kPi) + 0.5f) * 24.0f;
            float ribs = Pow(0.5f + 0.5f * Cos(z * 2.0f * kPi * 0.9f), 6.0f);
            float panel = FractalNoise(u, z * 3.0f, 4, 71);
            float seam = Pow(std::fabs(Cos(u * kPi)), 40.0f);
            float fog = Exp(-z * 0.16f);
            Rgbf c = Mix(ToRgbf(0x04102a), ToRgbf(0x2a6fa8), panel * 0.8f) * fog;
            c = c + ToRgbf(0x8fe8ff) * ((ribs * 0.55f + seam * 0.3f) * fog);
            c = c + ToRgbf(0xd8f8ff) * (Exp(-r * r / 0.012f) * 1.1f + 0.35f * Exp(-r * r / 0.08f));
            float vignette = 1.0f - 0.55f * SmoothStep(0.8f, 1.6f, r);
            img.pixels[y * s.w + x] = PackRgbf(c * vignette);
        }
    return img;
}

Image MakeCreditsLayer(const LayerSize& s, const ContentFonts& f) {
    const float k = s.h / 480.0f;
    const int w = s.w, h = s.h * 2;
    Canvas canvas(w, h);
    Mask text = MakeMask(w, h), amber = MakeMask(w, h);
    for (const CreditLine& l : kCredits) {
        const TextFont& font = l.bold ? f.bold : f.regular;
        int size = s.small ? l.small : l.large, sp = s.small ? l.spacingSmall : l.spacingLarge;
        int tw = TextWidth(font, size, l.text, sp);
        Mask& m = (l.colour & 0xFF) < 0x80 ? amber : text;
        RenderText(m, font, size, (w - tw) / 2, Scaled(l.baseline, k), l.text, sp);
    }
    // A dark halo under all the words keeps them readable over the bright
    // tunnel core and the chrome.
    Mask halo = text;
    for (size_t i = 0; i < halo.cover.size(); i++) halo.cover[i] = std::max(halo.cover[i], amber.cover[i]);
    BlurMask(halo, Scaled(9, k) + 1, 3);
    for (auto& v : halo.cover) v = (uint8_t)std::min(255, v * 3);
    canvas.PaintMask(halo, ToRgbf(0x01040c), 0.8f);
    Mask glow = amber;
    BlurMask(glow, Scaled(7, k) + 1, 3);
    canvas.PaintMask(glow, ToRgbf(0xff8a20), 0.55f);
    // A thin amber rule under the production's name.
    Mask rule = MakeMask(w, h);
    int ry = Scaled(252, k), half = Scaled(80, k);
    for (int x = w / 2 - half; x < w / 2 + half; x++) {
        float fade = 1.0f - std::fabs((float)(x - w / 2) / half);
        rule.cover[(size_t)ry * w + x] = (uint8_t)(255 * std::min(1.0f, fade * 2.0f));
    }
    canvas.PaintMask(rule, ToRgbf(0xffb347), 0.9f);
    // Words in their own colours.
    for (const CreditLine& l : kCredits) {
        const TextFont& font = l.bold ? f.bold : f.regular;
        int size = s.small ? l.small : l.large, sp = s.small ? l.spacingSmall : l.spacingLarge;
        int tw = TextWidth(font, size, l.text, sp);
        Mask m = MakeMask(w, h);
        RenderText(m, font, size, (w - tw) / 2, Scaled(l.baseline, k), l.text, sp);
        canvas.PaintMask(m, ToRgbf(l.colour), 1.0f);
    }
    return canvas.ToImage();
}

void MakeWobbleScene(ContentPack& pack) {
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
        Vec3 c = {Cos(a) * 9.5f, (rng.Unit() - 0.5f) * 1.5f, Sin(a) * 9.5f};
        Vec3 axis = Normalised({Cos(a), 0.6f, Sin(a)});
        float size = 0.45f + 0.3f * rng.Unit();
        AddCrystal(ring, c, axis, size, size * 1.4f, size * 1.3f, rng.Unit() * kPi);
    }
    pack.Add("icering.lwo", ring.Write());
    const float seconds = 20.0f;
    pack.Add("blob.mot", WriteSMOT(MotionPath(seconds, 1.0f, [](float t, SMOTKey& k) {
        Set3(k.rotation, 20.0f * Sin(t * 0.5f), 30.0f * t, 8.0f * Sin(t * 0.3f));
    })));
    pack.Add("icering.mot", WriteSMOT(MotionPath(seconds, 1.0f, [](float t, SMOTKey& k) {
        Set3(k.rotation, 24.0f + 8.0f * Sin(t * 0.4f), -40.0f * t, 10.0f);
    })));
    pack.Add("blobcam.mot", WriteSMOT(MotionPath(seconds, 1.5f, [](float t, SMOTKey& k) {
        Set3(k.position, 0.8f * Sin(t * 0.35f), 0.6f * Sin(t * 0.27f), 29.0f - 2.0f * Sin(t * 0.2f));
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
