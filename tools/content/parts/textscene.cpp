// Content of part 7, the text scene (parts/textscene.cpp): lines about the
// production, with alpha, over a field of ice shards under a slow camera.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/colour.h"
#include "base/noise.h"
#include "tools/content/camera_view.h"
#include "tools/content/canvas.h"
#include "tools/content/draw2d.h"
#include "tools/content/mesh_builder.h"
#include "tools/content/motion_path.h"
#include "tools/content/scene_writers.h"
#include "tools/content/show.h"
#include "tools/content/vec3.h"
#include "base/fmath.h"

Image MakeTextSceneLayer(const LayerSize& s, const ContentFonts& f) {
    const float k = s.h / 480.0f;
    Canvas canvas(s.w, s.h);
    // A navy shade rising from the bottom under the text block, a faint
    // night sky at the top so that it is not a flat black, and a band of
    // night mist over the rows the horizon passes through while the camera
    // flies (it dips as the camera descends and rocks with its roll): the
    // mist is the colour the far ice fades to, so ice and sky meet in it
    // without a line.
    for (int y = 0; y < s.h; y++) {
        float v = (float)y / s.h;
        float a = 0.72f * SmoothStep(0.52f, 0.8f, v);
        float sky = 0.8f * Pow(1.0f - SmoothStep(0.0f, 0.42f, v), 1.5f);
        float mist = 0.8f * (1.0f - SmoothStep(0.07f, 0.14f, std::fabs(v - 0.195f)));
        for (int x = 0; x < s.w; x++) {
            if (sky > 0.0f) canvas.Over(x, y, Mix(ToRgbf(0x0c2448), ToRgbf(0x16305e), (float)x / s.w), sky);
            if (mist > 0.0f) canvas.Over(x, y, ToRgbf(0x091834), mist);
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

namespace {

// The scene is laid out as the camera's motion sees it: x to the right, y up,
// the camera flying towards -z. Mesh coordinates are that space turned half
// round the x axis (y down, z towards the camera's start), so every point
// goes through here on its way into a mesh.
Vec3 ToMesh(float x, float up, float z) { return {x, -up, -z}; }

// The camera flies from z = 26 to about z = -25 near x = 0. The ground fades
// with the distance from that stretch: crisp ice where the shards stand,
// flat dark ice far away, so the field melts into the night instead of
// ending in a line against the sky. The fade runs on the inverse of the
// distance, which is how far below the horizon the ground appears, so it
// spreads over the rows of the picture between the two distances; and it
// rises steeply at first, because a tile's cracks (the bright part of the
// ice) only thin out once its patch of texture has shrunk to a cell or two.
constexpr float kPathNear = 26.0f, kPathFar = -25.0f;
constexpr float kFadeFrom = 50.0f, kFadeTo = 260.0f;

float GroundFade(float x, float z) {
    float along = z > kPathNear ? z - kPathNear : (z < kPathFar ? kPathFar - z : 0.0f);
    float d = std::sqrt(x * x + along * along);
    float t = (1.0f / kFadeFrom - 1.0f / std::fmax(d, kFadeFrom)) / (1.0f / kFadeFrom - 1.0f / kFadeTo);
    return Pow(Clamp01(t), 0.4f);
}

// Where the ice texture is darkest and calmest near its deep-blue bottom
// edge (no crack close by), a few places well apart, as texture
// coordinates: the colours the far ground fades to. Tiles that shrink
// towards different places lose their last cracks at different distances,
// so the cracks thin out instead of stopping along one row.
struct Texel {
    float u, v;
};
std::vector<Texel> DarkCalmTexels(int count) {
    Image ice = MakeIceTexture();
    const int n = kTextureSize, r = 6, apart = 24;
    struct Scored {
        int x, y;
        float cost;  // mean brightness around the texel plus its brightest neighbour
    };
    std::vector<Scored> all;
    for (int y = n * 7 / 8; y < n - r; y++)
        for (int x = r; x < n - r; x++) {
            float sum = 0, peak = 0;
            for (int dy = -r; dy <= r; dy++)
                for (int dx = -r; dx <= r; dx++) {
                    uint32_t c = ice.pixels[(y + dy) * n + x + dx];
                    float b = (float)(ColourR(c) + ColourG(c) + ColourB(c));
                    sum += b;
                    if (b > peak) peak = b;
                }
            all.push_back({x, y, sum / ((2 * r + 1) * (2 * r + 1)) + peak});
        }
    FreeImage(ice);
    std::stable_sort(all.begin(), all.end(), [](const Scored& a, const Scored& b) { return a.cost < b.cost; });
    std::vector<Texel> picked;
    std::vector<Scored> taken;
    for (const Scored& s : all) {
        bool near = false;
        for (const Scored& t : taken) near = near || (std::abs(s.x - t.x) < apart && std::abs(s.y - t.y) < apart);
        if (near) continue;
        taken.push_back(s);
        picked.push_back({(s.x + 0.5f) / n, (s.y + 0.5f) / n});
        if ((int)picked.size() == count) break;
    }
    return picked;
}

// Tile edges across the ground: 6-unit tiles under the shards and the
// camera's path, ever wider ones out to the sides and into the distance,
// far enough that the ground's own edge lies within a few pixels of the
// horizon (and under 500 units from the camera, inside the depth sort).
std::vector<float> GroundColumns() {
    std::vector<float> side;  // outermost first
    for (float e = 370.0f; e > 45.0f; e /= 1.3f) side.push_back(e);
    std::vector<float> x;
    for (float e : side) x.push_back(-e);
    for (int i = -7; i <= 7; i++) x.push_back(6.0f * i);
    for (size_t i = side.size(); i-- > 0;) x.push_back(side[i]);
    return x;
}
std::vector<float> GroundRows() {
    std::vector<float> z;
    for (int i = 0; i <= 20; i++) z.push_back(24.0f - 6.0f * i);
    for (float step = 7.5f; z.back() > -400.0f; step *= 1.25f) z.push_back(z.back() - step);
    return z;
}

// The camera: it flies low over the field from z = 26 towards -z, drifting
// sideways, looking a little down and ahead, rocking slowly about its axis.
constexpr float kFlightSeconds = 26.0f;
// The part fades to black 20 s in and is black from 21 s on (kTextFadeStart
// in parts/textscene.h), so what the camera sees after that never shows.
constexpr float kShownSeconds = 21.5f;
void FieldCamera(float t, SMOTKey& k) {
    Vec3 pos = {-6.0f + 0.5f * t + 2.0f * Sin(t * 0.21f), 7.5f - 0.08f * t, 26.0f - 2.2f * t};
    Vec3 target = {pos.x + 4.0f * Sin(t * 0.13f + 0.4f), 0.5f, pos.z - 22.0f};
    float rx, ry;
    LookAt(pos, target, rx, ry);
    Set3(k.position, pos.x, pos.y, pos.z);
    Set3(k.rotation, rx, ry, 2.0f * Sin(t * 0.3f));
}

}  // namespace

void MakeTextScene(ContentPack& pack) {
    MeshBuilder field("field", "tex3.png");
    field.facets = SlantedFacets(0.012f);
    Lcg rng(0xf1e1d);
    std::vector<size_t> crystals;  // each crystal's first triangle
    for (int i = 0; i < 190; i++) {
        // Denser near the camera's path (x around 0), thinning out sideways.
        float side = rng.Unit() - 0.5f;
        float x = side * std::fabs(side) * 110.0f, z = 22.0f - rng.Unit() * 110.0f;
        float size = 0.4f + 1.15f * rng.Unit() * rng.Unit();
        float lean = rng.Unit(), turn = rng.Unit();
        Vec3 axis = Normalised(ToMesh((lean - 0.5f) * 0.9f, 1.0f, (turn - 0.5f) * 0.9f));
        float half = size * (1.0f + 1.7f * rng.Unit());
        crystals.push_back(field.model.polygons.size());
        AddCrystal(field, ToMesh(x, half * 0.5f - 0.3f, z), axis, size, half, size * 1.4f, rng.Unit() * kPi);
    }
    // Shards the flight never comes near are left out: every frame would
    // transform and cull them for nothing.
    KeepSeenGroups(field, crystals, kShownSeconds, FieldCamera);
    pack.Add("field.lwo", field.Write());

    // The frozen ground: tiles, each wearing a patch of the darker half of
    // the cracked-ice texture (small ones where the shards stand, so that
    // the painter's sort keeps the shards on top); with the distance the
    // patch shrinks towards one of the darkest calm texels, so the far
    // ground turns to flat night-blue ice.
    const std::vector<Texel> dark = DarkCalmTexels(4);
    MeshBuilder ground("ground", "tex3.png");
    const std::vector<float> xs = GroundColumns(), zs = GroundRows();
    Lcg pick(0x9d0u);
    for (size_t tz = 0; tz + 1 < zs.size(); tz++)
        for (size_t tx = 0; tx + 1 < xs.size(); tx++) {
            float u0 = pick.Unit() * 0.5f;  // vary the picture from tile to tile
            const Texel& to = dark[pick.Next() % dark.size()];
            auto corner = [&](size_t cx, size_t cz, float u, float v) {
                float x = xs[cx], z = zs[cz], f = GroundFade(x, z);
                return ground.Point(ToMesh(x, 0, z), u + (to.u - u) * f, v + (to.v - v) * f);
            };
            int a = corner(tx, tz, u0, 0.55f), b = corner(tx + 1, tz, u0 + 0.5f, 0.55f);
            int c = corner(tx + 1, tz + 1, u0 + 0.5f, 1.0f), d = corner(tx, tz + 1, u0, 1.0f);
            ground.TriangleFacing(a, b, c, {0, -1, 0});
            ground.TriangleFacing(a, c, d, {0, -1, 0});
        }
    // Likewise the ice behind the flight's start and far out to its sides,
    // triangle by triangle: the ground wears no environment map, so its
    // normals change no pixel.
    std::vector<size_t> each(ground.model.polygons.size());
    for (size_t i = 0; i < each.size(); i++) each[i] = i;
    KeepSeenGroups(ground, each, kShownSeconds, FieldCamera);
    pack.Add("ground.lwo", ground.Write());
    pack.Add("fieldcam.mot", WriteSMOT(MotionPath(kFlightSeconds, 1.0f, FieldCamera)));
    XMLNode root{"demo", {}, {}};
    XMLNode& scene = root.Add("scene");
    AddSceneMesh(scene, "field", "field.lwo");
    AddSceneMesh(scene, "ground", "ground.lwo");
    scene.Add("object").Set("name", "ground").Set("mesh", "ground");
    scene.Add("object").Set("name", "field").Set("mesh", "field");
    scene.Add("camera").Set("motion", "fieldcam.mot");
    pack.Add("scene06.xml", WriteSceneXML(root));
}
