// Content of part 3, the face (parts/face.cpp): the backdrop of a woman's
// profile with aurora hair under falling snow, the chrome knot turning over
// it and the aurora glass environment the knot reflects (also worn by the
// description's and the text scene's shards).
#include <algorithm>
#include <cmath>
#include <vector>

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

// Catmull-Rom through the control points (a closed loop), `steps` samples
// per segment, scaled by s.
std::vector<Point2> SmoothLoop(const std::vector<Point2>& c, int steps, float s) {
    // Gives steps points for each control point, and the first sample of a segment is its control
    // point itself. The end is not repeated, so users of the loop join the last point to the first
    // themselves.
    std::vector<Point2> out;
    int n = (int)c.size();
    for (int i = 0; i < n; i++) {
        // Adding n before taking the remainder keeps the index from going negative at i = 0.
        Point2 p0 = c[(i + n - 1) % n], p1 = c[i], p2 = c[(i + 1) % n], p3 = c[(i + 2) % n];
        for (int k = 0; k < steps; k++) {
            float t = (float)k / steps, t2 = t * t, t3 = t2 * t;
            auto cr = [&](float a, float b, float cc, float d) {
                // The curve runs from b at t = 0 towards cc at t = 1, with a and d shaping the
                // slopes. At t = 0.5 it gives (-a + 9b + 9cc - d) / 16, so the values 0, 0, 10, 10
                // give 5.
                return 0.5f * (2 * b + (-a + cc) * t + (2 * a - 5 * b + 4 * cc - d) * t2 +
                               (-a + 3 * b - 3 * cc + d) * t3);
            };
            out.push_back({cr(p0.x, p1.x, p2.x, p3.x) * s, cr(p0.y, p1.y, p2.y, p3.y) * s});
        }
    }
    return out;
}

// Even-odd polygon coverage with 4x4 supersampling.
void FillPolygon(Mask& mask, const std::vector<Point2>& poly) {
    int n = (int)poly.size();
    std::vector<float> xs;
    for (int y = 0; y < mask.height; y++) {
        // One sum for each column, cleared for every row; the mask may be at most 4096 pixels
        // wide.
        float rowCover[4096] = {};
        for (int sy = 0; sy < 4; sy++) {
            float fy = (float)y + (sy + 0.5f) / 4.0f;
            xs.clear();
            for (int i = 0; i < n; i++) {
                Point2 a = poly[i], b = poly[(i + 1) % n];
                // Each edge includes its upper end but not its lower one, so a corner lying on the
                // sample line is not counted twice where the outline passes through it. Level
                // edges never match, which also keeps the division below away from zero.
                if ((a.y <= fy && b.y > fy) || (b.y <= fy && a.y > fy))
                    xs.push_back(a.x + (fy - a.y) * (b.x - a.x) / (b.y - a.y));
            }
            std::sort(xs.begin(), xs.end());
            // Sorted crossings pair up as entry and exit, which is the even-odd rule.
            for (size_t i = 0; i + 1 < xs.size(); i += 2)
                for (int sx = 0; sx < 4 * mask.width; sx++) {
                    float fx = (sx + 0.5f) / 4.0f;
                    // Sixteen samples make a fully covered pixel; eight of them give 0.5, stored
                    // as 128.
                    if (fx >= xs[i] && fx < xs[i + 1]) rowCover[sx / 4] += 1.0f / 16.0f;
                }
        }
        for (int x = 0; x < mask.width; x++) {
            int v = (int)std::lround(Clamp01(rowCover[x]) * 255.0f);
            uint8_t& m = mask.cover[(size_t)y * mask.width + x];
            // Keeps the larger cover, so filling over an earlier shape does not lessen it.
            if (v > m) m = (uint8_t)v;
        }
    }
}

void StrokePath(Mask& mask, const std::vector<Point2>& path, float w, int strength) {
    // The path stays open: its last point is not joined to the first, and fewer than two points
    // draw nothing.
    for (size_t i = 0; i + 1 < path.size(); i++) StrokeLine(mask, path[i], path[i + 1], w, strength);
}

// A woman's profile facing right, in 640x480 units.
const std::vector<Point2> kProfile = {
    {268, 480}, {266, 420}, {268, 360}, {274, 326}, {296, 314}, {318, 304}, {326, 288}, {318, 276},
    {330, 268}, {332, 258}, {322, 250}, {330, 240}, {346, 226}, {346, 216}, {330, 196}, {322, 176},
    {318, 150}, {316, 124}, {306, 96},  {286, 70},  {254, 54},  {214, 52},  {176, 64},  {148, 94},
    {134, 136}, {136, 184}, {150, 230}, {168, 270}, {188, 310}, {200, 380}, {204, 480},
};

// The hair: aurora curtains streaming from the back of the head to the
// upper left, two strands of vertical rays, green near the head and violet
// at the far end.
void Hair(Image& img, float s) {
    int w = img.width, h = img.height;
    struct Strand {
        float ox, oy, dx, dy, width, strength, bend;
        uint32_t seed;
    };
    const Strand strands[] = {
        {200, 150, -0.86f, -0.5f, 60, 1.0f, 40, 0x4a1u},
        {190, 210, -0.97f, -0.25f, 46, 0.7f, -30, 0x4a2u},
    };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Back to the 640x480 units of the strands, so the hair has the same shape at every
            // picture size.
            float px = (x + 0.5f) / s, py = (y + 0.5f) / s;
            Rgbf add{0, 0, 0};
            for (const Strand& st : strands) {
                float ax = px - st.ox, ay = py - st.oy;
                // Splits the offset from the strand's root into a distance along its direction and
                // one across it; the direction vectors are close to unit length, so both stay in
                // layout units.
                float along = ax * st.dx + ay * st.dy;
                float across = -ax * st.dy + ay * st.dx;
                // The fade below is already zero here, so skipping changes nothing. It also keeps
                // the width positive: the narrower strand is still 46 - 24 = 22 wide at -80.
                if (along < -80) continue;
                float wave = across - st.bend * Sin(along * 0.011f) - 12 * Sin(along * 0.035f + 1.0f);
                // The strand spreads as it goes: 60 at its root becomes 150 at 300 units along.
                float width = st.width + along * 0.3f;
                float body = Exp(-(wave * wave) / (width * width));
                // The noise changes much faster across the strand than along it, which draws it
                // out into rays following the strand.
                float rays = FractalNoise(across * 0.06f + along * 0.003f, along * 0.002f, 3, st.seed);
                rays = 0.25f + 1.4f * rays * rays;
                // Comes in between -80 and 10, stays full up to 300 and is gone by 620.
                float fade = SmoothStep(-80, 10, along) * (1.0f - SmoothStep(300, 620, along));
                float t = Clamp01(along / 380.0f);
                Rgbf c = Mix(Rgbf{40, 255, 170}, Rgbf{180, 70, 255}, t);
                add = add + c * (body * rays * fade * st.strength);
            }
            uint32_t& p = img.pixels[(size_t)y * w + x];
            p = PackRgbf(ToRgbf(p) + add);
        }
}

// A (2, 3) torus knot: a smooth tube, shared vertices, 120 x 10 quads.
std::vector<uint8_t> MakeKnot() {
    MeshBuilder mb("knot", "envmap06.png");
    const int segments = 120, sides = 10;
    const float tube = 1.0f;
    auto curve = [](float t) {
        // The distance from the axis stays between 1.95 and 4.85 while the angle advances
        // steadily, so the curve never runs straight along z. The tube's frame below relies on
        // that, because its cross product with z would vanish there.
        float r = 3.4f + 1.45f * Cos(3.0f * t);
        return Vec3{r * Cos(2.0f * t), r * Sin(2.0f * t), 1.45f * Sin(3.0f * t)};
    };
    std::vector<int> index((size_t)segments * sides);
    for (int i = 0; i < segments; i++) {
        float t = 2.0f * kPi * i / segments;
        Vec3 p = curve(t), next = curve(t + 0.001f);
        // The direction comes from a second point slightly further along the curve; only its
        // direction matters, so the small step is normalised away.
        Vec3 tangent = Normalised(next - p);
        Vec3 normal = Normalised(Cross(tangent, {0, 0, 1}));
        Vec3 binormal = Cross(tangent, normal);
        for (int j = 0; j < sides; j++) {
            float a = 2.0f * kPi * j / sides;
            Vec3 q = p + normal * (Cos(a) * tube) + binormal * (Sin(a) * tube);
            // Remembers each point's number so that neighbouring quads share points; the
            // remainders below close the tube both around its section and along the knot.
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
            // The same winding rule as TriangleFacing, tested once for the whole quad: if the
            // cross product points out of the tube, both triangles are reversed. Both must use the
            // same diagonal from a to c, or the quad would overlap itself and leave a gap.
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

}  // namespace

Image MakeGlassEnvironment() {
    // Aurora glass: violet and green curtains over a cyan horizon.
    EnvStyle glass;
    glass.zenith = {8, 2, 26};
    glass.sky = {30, 16, 80};
    glass.horizon = {60, 170, 210};
    // A lifted violet floor: glass over a backdrop never turns to holes.
    glass.floorNear = {70, 60, 150};
    glass.floorFar = {26, 18, 64};
    glass.bandWidth = 0.05f;
    glass.bandStrength = 0.8f;
    glass.band = {160, 255, 240};
    glass.sunAzimuth = 0.8f;
    glass.sunElevation = 0.75f;
    glass.sun = {235, 220, 255};
    glass.aurora = true;
    glass.seed = 0xa550u;
    return MakeSphereEnvironment(glass);
}

Image MakeFaceLayer(const LayerSize& size) {
    const int w = size.w, h = size.h;
    // Shapes are laid out in units of a picture 640 wide. The painting order matters: the head
    // covers the stars, the hair's light is added over the head, and the snow comes last.
    float s = (float)w / 640.0f;
    Image img = AllocImage(w, h);
    const GradientStop sky[] = {{0.0f, Rgb(0x030414)}, {0.5f, Rgb(0x0a0e34)}, {1.0f, Rgb(0x101a48)}};
    FillVerticalGradient(img, sky, 3);
    // One generator with a fixed seed serves the stars and later the snow. Each star takes three
    // numbers, so changing the star count or the draws for each star also moves every snowflake.
    Lcg rng(0x5eed5u);
    for (int i = 0; i < 180; i++) {
        float x = rng.Unit() * w, y = rng.Unit() * h, b = rng.Unit();
        // Squaring b keeps most stars dim: 0.5 gives a strength of 90, while values near 1
        // approach 240.
        AddGlowSpot(img, x, y, b > 0.8f ? 2.5f * s + 0.6f : 1.0f, Rgb(0xd8ecff), 40 + (int)(b * b * 200));
    }
    // The head: a violet-to-teal body, darker towards the back, a hard cyan rim
    // along the face.
    std::vector<Point2> outline = SmoothLoop(kProfile, 8, s);
    Mask head = MakeMask(w, h);
    FillPolygon(head, outline);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int cover = head.cover[(size_t)y * w + x];
            if (!cover) continue;
            float px = (x + 0.5f) / s, py = (y + 0.5f) / s;
            // Runs from 0 at x = 140 to 1 at x = 340; squared in the mix, it holds the back of the
            // head dark, with only a quarter of the lighter violet at x = 240.
            float front = Clamp01((px - 140) / 200);
            Rgbf c = Mix(Rgbf{26, 10, 70}, Rgbf{120, 40, 170}, front * front);
            c = Mix(c, Rgbf{20, 120, 150}, Clamp01((py - 250) / 230) * 0.6f);
            float sheen = FractalNoise(px * 0.02f, py * 0.02f, 3, 0x9au);
            c = c * (0.8f + 0.4f * sheen);
            uint32_t& p = img.pixels[(size_t)y * w + x];
            // Partial cover mixes in the sky behind, which keeps the outline smooth.
            p = PackRgbf(Mix(ToRgbf(p), c, cover / 255.0f));
        }
    Hair(img, s);
    // The rim: the front edge of the profile, glowing.
    std::vector<Point2> rim;
    // Keeps the face and throat and drops the crown, the back of the head and the bottom edge. The
    // outline starts at the foot of the throat and climbs the face, so the kept points form one
    // unbroken run and the stroke does not jump across the head.
    for (const Point2& p : outline)
        if (p.x / s > 262 && p.y / s > 66 && p.y / s < 470) rim.push_back(p);
    Mask rimMask = MakeMask(w, h);
    StrokePath(rimMask, rim, 2.2f * s + 0.6f, 255);
    Mask rimGlow = rimMask;
    // The blur grows with the picture: 10 at full width, 5 at half. The sharp rim is added over
    // the glow afterwards.
    BlurMask(rimGlow, (int)(9 * s) + 1, 3);
    AddMask(img, rimGlow, Rgb(0x30d0ff), 255);
    AddMask(img, rimMask, Rgb(0xe0fbff), 255);
    // A closed eye: a calm arc with a few lashes.
    std::vector<Point2> eye;
    // Thirteen points across 30 units; y grows downwards, so the sine makes the lid sag by 7 units
    // in the middle.
    for (int i = 0; i <= 12; i++) {
        float t = (float)i / 12;
        eye.push_back({(272 + 30 * t) * s, (152 + 7 * Sin(t * 3.14159f)) * s});
    }
    Mask eyeMask = MakeMask(w, h);
    StrokePath(eyeMask, eye, 2.4f * s + 0.5f, 255);
    for (int i = 1; i < 5; i++) {
        // Takes points 3, 6, 9 and 12, the last being the arc's right end; more lashes at this
        // spacing would run past the array.
        Point2 a = eye[i * 3];
        StrokeLine(eyeMask, a, {a.x - 3 * s, a.y + 9 * s}, 1.4f * s + 0.4f, 220);
    }
    AddMask(img, eyeMask, Rgb(0xb8f4ff), 230);
    // Lips parted by one light line.
    Mask lips = MakeMask(w, h);
    StrokeLine(lips, {318 * s, 262 * s}, {329 * s, 262 * s}, 1.6f * s + 0.4f, 200);
    AddMask(img, lips, Rgb(0x60d8ff), 200);
    // Snow drifting in front of everything.
    for (int i = 0; i < 70; i++) {
        // Continues the stars' random sequence; at full width the flakes measure from 2 up to 4.5.
        float x = rng.Unit() * w, y = rng.Unit() * h, b = rng.Unit();
        AddGlowSpot(img, x, y, (1.5f + 2.5f * b) * s + 0.5f, Rgb(0xeaf6ff), 60 + (int)(b * 120));
    }
    return img;
}

void MakeFaceScene(ContentPack& pack) {
    pack.Add("knot.lwo", MakeKnot());
    const float seconds = 30.0f;
    pack.Add("knot.mot", WriteSMOT(MotionPath(seconds, 1.0f, [](float t, SMOTKey& k) {
        // The knot sways around x = 6.4, right of the middle, while its third rotation value grows
        // steadily and reaches 450 at 30 s.
        Set3(k.position, 6.4f + 0.5f * Sin(t * 0.5f), 0.5f * Sin(t * 0.8f), 0);
        Set3(k.rotation, 30.0f * Sin(t * 0.6f) + 20.0f, 24.0f * Sin(t * 0.35f), 15.0f * t);
    })));
    pack.Add("knotcam.mot", WriteSMOT(MotionPath(seconds, 1.5f, [](float t, SMOTKey& k) {
        // The camera stays between about 20.5 and 23.5 in z, a slow drift towards the knot and
        // back.
        Set3(k.position, 0.6f * Sin(t * 0.3f), 0.4f * Sin(t * 0.25f), 22.0f - 1.5f * Sin(t * 0.2f));
    })));
    XMLNode root{"demo", {}, {}};
    XMLNode& scene = root.Add("scene");
    AddSceneMesh(scene, "knot", "knot.lwo");
    AddSceneObject(scene, "knot", "knot", "knot.mot");
    scene.Add("camera").Set("motion", "knotcam.mot");
    pack.Add("scene02.xml", WriteSceneXML(root));
}
