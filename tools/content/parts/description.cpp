// Content of part 4, the description (parts/description.cpp): the page
// about the production and the crystals drifting up beside it.
#include <cmath>
#include <string>

#include "base/colour.h"
#include "base/noise.h"
#include "tools/content/draw2d.h"
#include "tools/content/mesh_builder.h"
#include "tools/content/motion_path.h"
#include "tools/content/scene_writers.h"
#include "tools/content/show.h"
#include "base/fmath.h"

namespace {

const char* const kDescription[] = {
    "Cold light on chrome and ice,",
    "long nights, a city far away.",
    "",
    "Every pixel is drawn in software:",
    "ray-cast tunnels, chrome meshes,",
    "zoom blurs and fades, all paced",
    "by the music.",
    "",
    "Pictures, meshes, motion and music",
    "are made by our own code.",
};

std::vector<uint8_t> MakeSingleCrystal(const char* surface, const char* image, float radius,
                                       float half, float tip) {
    // With a scale of 0.1 the larger crystal, 2.8 + 1.8 = 4.6 from centre to tip, maps v to
    // 0.04..0.96, so the clamp in the facet style does not flatten its tips.
    MeshBuilder mb(surface, image);
    mb.facets = FrontFacets(0.1f);
    AddCrystal(mb, {0, 0, 0}, {0, 1, 0}, radius, half, tip, 0.3f);
    return mb.Write();
}

}  // namespace

Image MakeDescriptionLayer(const LayerSize& size, const ContentFonts& f) {
    const int w = size.w, h = size.h;
    // Positions scale with the width from a 640-pixel layout, while the text sizes below are
    // picked by the small flag.
    float s = (float)w / 640.0f;
    bool small = size.small;
    Image img = AllocImage(w, h);
    const GradientStop sky[] = {{0.0f, Rgb(0x0a0c30)}, {0.35f, Rgb(0x07122e)}, {1.0f, Rgb(0x02050e)}};
    FillVerticalGradient(img, sky, 3);
    // A faint aurora along the top and a frosted floor glow.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            // The aurora's lower edge waves between 0.12 and 0.20 of the height.
            float edge = 0.16f + 0.04f * Sin(u * 6.0f + 1.0f);
            float d = v - edge;
            // Below the edge the light drops quickly (d = 0.04 leaves about 0.14), above it slowly
            // (d = -0.1 still leaves about 0.37), which gives a sharp hem with a long upward fade.
            float body = d > 0 ? Exp(-d * d / 0.0008f) : Exp(d / 0.1f);
            // The noise runs 60 times faster across than down, so it forms upright rays.
            float rays = FractalNoise(u * 30.0f, v * 0.5f, 3, 0x3d1u);
            float k = body * (0.2f + rays * rays) * 0.35f;
            Rgbf c = Mix(Rgbf{40, 240, 160}, Rgbf{150, 70, 240}, Clamp01(-d / 0.1f));
            uint32_t& p = img.pixels[(size_t)y * w + x];
            // The glow starts three quarters of the way down and reaches a quarter of its colour
            // at the bottom edge.
            float floor = SmoothStep(0.75f, 1.0f, v) * 0.25f;
            p = PackRgbf(ToRgbf(p) + c * k + Rgbf{40, 110, 170} * floor);
        }
    int left = (int)std::lround(40 * s);
    int titleSize = small ? 26 : 50, titleSpacing = small ? 4 : 9;
    int titleBase = (int)std::lround(104 * s);
    Mask title = MakeMask(w, h);
    RenderText(title, f.bold, titleSize, left, titleBase, "TALVREN", titleSpacing);
    // The halo goes on first so that the crisp letters blended after it stay on top.
    Mask glow = title;
    BlurMask(glow, small ? 3 : 6, 3);
    AddMask(img, glow, Rgb(0x2a90ff), 200);
    BlendMask(img, title, Rgb(0xf2faff), 255);
    int subSize = small ? 10 : 14;
    int subBase = titleBase + (small ? 16 : 30);
    DrawText(img, f.regular, subSize, left + 2, subBase, "a winter production", Rgb(0x7fd4f4), small ? 2 : 5);
    // A rule under the subtitle.
    int ruleY = subBase + (small ? 8 : 14);
    int ruleLen = (int)std::lround(230 * s);
    for (int x = 0; x < ruleLen; x++) {
        // Fades from 230 at the left to almost nothing at the right; halfway along it is 115.
        int a = (int)(230 * (1.0f - (float)x / ruleLen));
        BlendPixel(img, left + x, ruleY, Rgb(0x9fdcff), a);
    }
    int bodySize = small ? 11 : 17, lineHeight = small ? 13 : 25;
    int y = ruleY + (small ? 18 : 34);
    for (const char* line : kDescription) {
        if (*line) DrawText(img, f.regular, bodySize, left, y, line, Rgb(0xd6ecfa), 0);
        // A line with no characters draws nothing and moves down two thirds of a line: 16 pixels
        // of 25, or 8 of 13 in the small layout.
        y += *line ? lineHeight : lineHeight * 2 / 3;
    }
    return img;
}

void MakeDescriptionScene(ContentPack& pack) {
    pack.Add("crystal.lwo", MakeSingleCrystal("crystal", "tex3.png", 1.7f, 2.8f, 1.8f));
    pack.Add("shard.lwo", MakeSingleCrystal("shard", "envmap06.png", 1.05f, 1.6f, 1.2f));
    const float seconds = 30.0f;
    // Speed and spin are amounts per second; phase shifts the sway so that the crystals do not
    // move in step.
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
    // The mesh names given here are the ones the drifts refer to, and the file names must match
    // those packed above.
    AddSceneMesh(scene, "crystal", "crystal.lwo");
    AddSceneMesh(scene, "shard", "shard.lwo");
    for (const Drift& d : drifts) {
        std::string motion = std::string(d.name) + ".mot";
        pack.Add(motion, WriteSMOT(MotionPath(seconds, 1.0f, [&](float t, SMOTKey& k) {
            // Rising, wrapping round the page every 24 s.
            float y = d.y + d.speed * t;
            // Keeps y in -9..9. The crystal starting at 7 with speed 0.4 reaches 9 after about 5 s
            // and comes back in at -9. The sum must not be negative, as fmod keeps the sign: the
            // lowest start, -5, gives 4, and speeds are positive.
            y = std::fmod(y + 9.0f, 18.0f) - 9.0f;
            Set3(k.position, d.x + 0.8f * Sin(t * 0.4f + d.phase), y, d.z);
            Set3(k.rotation, 20.0f * Sin(t * 0.5f + d.phase), d.spin * t, 25.0f + 10.0f * Sin(t * 0.3f));
        })));
        AddSceneObject(scene, d.name, d.mesh, motion.c_str());
    }
    scene.Add("camera").Set("motion", "crystcam.mot");
    // A key every 45 frames over 900 gives 21 keys; they set only the position.
    pack.Add("crystcam.mot", WriteSMOT(MotionPath(seconds, 1.5f, [](float t, SMOTKey& k) {
        Set3(k.position, 0.5f * Sin(t * 0.3f), 0, 26.0f);
    })));
    pack.Add("scene03.xml", WriteSceneXML(root));
}
