// The flush's drawing stage: clipping order, the whole fan of a clipped
// polygon, the strict "inside the target" test, and the collection test
// against the render target's size. The reference below writes the stage
// out plainly from its rules, using the clipper, the rasterizer and the line
// drawer, which have their own tests.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "tests/render3d_test_util.h"

namespace {

const uint32_t kFill = 0xFF3355AAu;

struct Corner { float x, y, z; };

// Camera-space triangle, clockwise on screen (y down): the winding is
// swapped when the cross product of the projected edges says otherwise, so
// every case is drawn whatever order it is written in.
std::vector<Corner> Clockwise(Corner a, Corner b, Corner c) {
    float cross = (b.x / b.z - a.x / a.z) * (c.y / c.z - a.y / a.z) -
                  (b.y / b.z - a.y / a.z) * (c.x / c.z - a.x / a.z);
    if (cross < 0) std::swap(b, c);
    return {a, b, c};
}

void Submit(const std::vector<Corner>& t) {
    float p[3][3];
    for (int i = 0; i < 3; i++) p[i][0] = t[i].x, p[i][1] = t[i].y, p[i][2] = t[i].z;
    SubmitTriangle(p);
}

// The drawing stage for one collected triangle, from its rules: clip
// against near, right, top, bottom, left in that order; project; every fan
// triangle (p0, pi, pi+1) whose corners all lie strictly inside the target
// is filled, then outlined.
void ReferenceDraw(const std::vector<Corner>& t, const Image& texture, bool outline) {
    PolyVertex a[20] = {}, b[20] = {};
    for (int i = 0; i < 3; i++) {
        a[i].x = t[i].x;
        a[i].y = t[i].y;
        a[i].z = t[i].z;
    }
    PolyVertex* in = a;
    PolyVertex* out = b;
    int n = 3;
    const int order[5] = {4, 1, 2, 3, 0};
    for (int k = 0; k < 5; k++) {
        n = ClipPolygon(Renderer.clip[order[k]], in, n, out);
        std::swap(in, out);
    }
    if (n < 3) return;
    for (int i = 0; i < n; i++) ProjectVertex(in[i]);
    float maxX = (float)Renderer.target.width - 1, maxY = (float)Renderer.target.height - 1;
    for (int i = 1; i + 1 < n; i++) {
        PolyVertex tri[3] = {in[0], in[i], in[i + 1]};
        bool inside = true;
        for (const PolyVertex& v : tri)
            inside = inside && v.sx > 0 && v.sx < maxX && v.sy > 0 && v.sy < maxY;
        if (!inside) continue;
        DrawTriangleTex(RasterStateOf(Renderer), texture, tri);
        if (outline)
            for (int j = 0; j < 3; j++)
                DrawLine((int)tri[j].sx, (int)tri[j].sy, (int)tri[(j + 1) % 3].sx,
                         (int)tri[(j + 1) % 3].sy, 0xFFFFFFFFu);
    }
}

// The clipped polygon's corner count, for the cases' own preconditions.
int ClippedCorners(const std::vector<Corner>& t) {
    PolyVertex a[20] = {}, b[20] = {};
    for (int i = 0; i < 3; i++) a[i].x = t[i].x, a[i].y = t[i].y, a[i].z = t[i].z;
    PolyVertex* in = a;
    PolyVertex* out = b;
    int n = 3;
    for (int plane : {4, 1, 2, 3, 0}) {
        n = ClipPolygon(Renderer.clip[plane], in, n, out);
        std::swap(in, out);
    }
    return n;
}

// In virtual pixels (320x240 frame, centre 160, 120) at depth 256, where one
// camera unit is one virtual pixel.
Corner At(float vx, float vy) { return {vx - 160.0f, vy - 120.0f, 256.0f}; }

struct FanCase {
    const char* what;
    Corner a, b, c;
    int corners;  // after clipping
};

// Triangles that cross the sides of the view. The clip volume lies about one
// virtual pixel inside the 320x240 frame; each case keeps one corner on the
// Screen, or it would not be collected.
const FanCase kFanCases[] = {
    // One corner just left of the view on the Screen, one edge cutting off
    // the top-right corner of the view: seven corners, five fan triangles.
    {"seven corners", At(0.3f, 120), At(200, -59), At(700, 441), 7},
    {"over the top-left corner", At(40, 30), At(-200, 100), At(120, -150), 4},
    {"cutting across the top-left corner", At(60, 60), At(-20, 40), At(40, -20), 5},
    {"over the bottom-right corner", At(280, 200), At(500, 180), At(260, 400), 4},
    {"across the left side only", At(-240, 70), At(100, 70), At(100, 170), 4},
    {"inside the view", At(100, 60), At(220, 80), At(150, 200), 3},
};

}  // namespace

struct Render3DClipFan : testing::Test {
    R3DScreen screen{640, 480};
    Image texture;
    void SetUp() override {
        int id = SolidTexture(kFill);
        texture = *TextureAt(id);
        Enable(R3D_TEXTURE);
        LoadIdentity();
        SetTexture(id);
    }
    void Flush(const std::vector<Corner>& t, bool outline) {
        if (outline) Enable(R3D_OUTLINE);
        else Disable(R3D_OUTLINE);
        ClearPolygons();
        BeginTriangles();
        Submit(t);
        FlushPolygons();
    }
};

// The whole stage against the reference, with the fan's diagonals outlined:
// another clipping order starts the clipped polygon at another corner and
// moves the diagonals; a fan cut short leaves its last triangles out.
TEST_F(Render3DClipFan, ClippedTrianglesMatchTheReferenceStage) {
    Image expect = AllocImage(640, 480);
    for (const FanCase& c : kFanCases) {
        std::vector<Corner> t = Clockwise(c.a, c.b, c.c);
        ASSERT_EQ(ClippedCorners(t), c.corners) << c.what;
        for (bool outline : {false, true}) {
            FillImage(Screen, 0);
            Flush(t, outline);
            ASSERT_EQ(Renderer.sortCount, 1) << c.what;
            FillImage(expect, 0);
            SetRenderTarget(expect);
            ReferenceDraw(t, texture, outline);
            SetRenderTarget(Screen);
            EXPECT_GT(CountPixels(expect, kFill), 2000) << c.what;
            int differ = 0;
            for (int i = 0; i < 640 * 480; i++) differ += Screen.pixels[i] != expect.pixels[i];
            EXPECT_EQ(differ, 0) << c.what << (outline ? " outlined" : "");
        }
    }
    FreeImage(expect);
}

// Random triangles across the view and past its corners, outlined, each
// against the reference: with the clipping order changed, the clipped
// polygon of many of them starts at another corner (so the fan's diagonals
// move) or gets corners rounded another way.
TEST_F(Render3DClipFan, RandomClippedTrianglesMatchTheReferenceStage) {
    Image expect = AllocImage(640, 480);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> vx(-250.0f, 570.0f), vy(-200.0f, 440.0f);
    int compared = 0, moreThanFour = 0;
    for (int trial = 0; trial < 400; trial++) {
        std::vector<Corner> t =
            Clockwise(At(vx(rng), vy(rng)), At(vx(rng), vy(rng)), At(vx(rng), vy(rng)));
        FillImage(Screen, 0);
        Flush(t, true);
        if (Renderer.sortCount != 1) continue;  // no corner on the Screen
        FillImage(expect, 0);
        SetRenderTarget(expect);
        ReferenceDraw(t, texture, true);
        SetRenderTarget(Screen);
        compared++;
        moreThanFour += ClippedCorners(t) > 4;
        int differ = 0;
        for (int i = 0; i < 640 * 480; i++) differ += Screen.pixels[i] != expect.pixels[i];
        ASSERT_EQ(differ, 0) << "trial " << trial;
    }
    EXPECT_GT(compared, 120);
    EXPECT_GT(moreThanFour, 30);
    FreeImage(expect);
}

// Every pixel well inside the seven-cornered polygon is filled: no hole
// where the fan's fifth triangle lies. Judged from the triangle and the
// view rectangle alone (1.5 pixels from every edge).
TEST_F(Render3DClipFan, SevenCorneredPolygonHasNoHoles) {
    const FanCase& c = kFanCases[0];
    std::vector<Corner> t = Clockwise(c.a, c.b, c.c);
    Flush(t, false);
    // Screen corners of the triangle: virtual (x + 160, y + 120) doubled.
    double px[3], py[3];
    for (int i = 0; i < 3; i++) px[i] = 2.0 * (t[i].x + 160), py[i] = 2.0 * (t[i].y + 120);
    auto edgeDistance = [&](int i, double x, double y) {
        int j = (i + 1) % 3;
        double ex = px[j] - px[i], ey = py[j] - py[i];
        return (ex * (y - py[i]) - ey * (x - px[i])) / std::sqrt(ex * ex + ey * ey);
    };
    int deep = 0, holes = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            if (x < 6 || x > 633 || y < 6 || y > 473) continue;  // the view, less a margin
            bool inside = true;
            for (int i = 0; i < 3; i++) inside = inside && edgeDistance(i, x, y) > 1.5;
            if (!inside) continue;
            deep++;
            holes += PixelAt(Screen, x, y) != kFill;
        }
    EXPECT_GT(deep, 100000);
    EXPECT_EQ(holes, 0);
}

// A fan triangle is drawn only when all three corners lie strictly inside
// the target: a corner exactly on its first or last column or row keeps it
// out. A 256x200 target with a 1:1 viewport (centre 128, 100) puts a corner
// at camera x = -128 exactly on column 0, and every column and row of the
// target lies inside the clip volume.
TEST_F(Render3DClipFan, FanTrianglesNeedEveryCornerStrictlyInside) {
    const int W = 256, H = 200;
    Image target = AllocImage(W, H);
    SetViewport(1.0f, 1.0f, W, H);
    SetRenderTarget(target);
    struct Row {
        const char* what;
        float x, y;  // the corner on test, in target pixels
        bool drawn;
    } rows[] = {
        {"on column 0", 0.0f, 100.0f, false},      {"half a pixel right of it", 0.5f, 100.0f, true},
        {"on column 255", 255.0f, 100.0f, false},  {"half a pixel left of it", 254.5f, 100.0f, true},
        {"on row 0", 128.0f, 0.0f, false},         {"half a pixel below it", 128.0f, 0.5f, true},
        {"on row 199", 128.0f, 199.0f, false},     {"half a pixel above it", 128.0f, 198.5f, true},
    };
    for (const Row& r : rows) {
        // The other two corners sit 40 pixels towards the centre.
        float dx = r.x < 64 ? 40.0f : r.x > 192 ? -40.0f : 0.0f;
        float dy = r.y < 50 ? 40.0f : r.y > 150 ? -40.0f : 0.0f;
        float ox = dy != 0 ? 30.0f : 0.0f, oy = dx != 0 ? 30.0f : 0.0f;
        Corner a = {r.x - 128, r.y - 100, 256};
        Corner b = {r.x + dx - ox - 128, r.y + dy - oy - 100, 256};
        Corner c = {r.x + dx + ox - 128, r.y + dy + oy - 100, 256};
        FillImage(target, 0);
        Flush(Clockwise(a, b, c), false);
        EXPECT_EQ(Renderer.sortCount, 1) << r.what;
        int filled = CountPixels(target, kFill);
        if (r.drawn)
            EXPECT_GT(filled, 500) << r.what;
        else
            EXPECT_EQ(filled, 0) << r.what;
    }
    SetRenderTarget(Screen);
    FreeImage(target);
}

// Collection asks whether a corner lies on the render target, not on the
// Screen: a 256x256 target under a 320x240 Screen takes triangles in its
// rows 240 to 255, and a triangle on the Screen but past the target's
// columns is not collected.
TEST(Render3DCollect, OnScreenMeansOnTheRenderTarget) {
    R3DScreen screen(320, 240);
    Enable(R3D_TEXTURE);
    LoadIdentity();
    int id = SolidTexture(kFill);
    SetTexture(id);
    Image target = AllocImage(256, 256);
    FillImage(target, 0);
    SetViewport(1.0f, 1.0f, 256, 256);
    SetRenderTarget(target);
    ClearPolygons();
    BeginTriangles();
    // Target rows 244..252, below the Screen's last row.
    Submit(Clockwise({-20, 116, 256}, {20, 116, 256}, {0, 124, 256}));
    FlushPolygons();
    EXPECT_EQ(Renderer.sortCount, 1);
    int low = 0;
    for (int y = 240; y < 256; y++)
        for (int x = 0; x < 256; x++) low += PixelAt(target, x, y) == kFill;
    EXPECT_GT(low, 100);

    // Columns 270..300 of the Screen, right of the 256-wide target.
    ClearPolygons();
    BeginTriangles();
    Submit(Clockwise({142, -10, 256}, {172, -10, 256}, {157, 10, 256}));
    FlushPolygons();
    EXPECT_EQ(Renderer.sortCount, 0);
    SetRenderTarget(Screen);
    FreeImage(target);
}

// Triangles with one corner a few steps of float precision either side of
// each clip plane (and exactly on it): the flush's list holds, bit for bit,
// the fan the clipper gives. A triangle the clipper would cut must not be
// kept whole, nor one it keeps whole be cut, whatever shortcut the flush
// takes for triangles inside every plane.
TEST_F(Render3DClipFan, CornersAtThePlanesListTheClippersFan) {
    auto same = [](const PolyVertex& a, const PolyVertex& b) {
        const float fa[] = {a.x, a.y, a.z, a.sx, a.sy, a.s0, a.t0, a.s1, a.t1, a.d};
        const float fb[] = {b.x, b.y, b.z, b.sx, b.sy, b.s0, b.t0, b.s1, b.t1, b.d};
        return memcmp(fa, fb, sizeof(fa)) == 0;
    };
    int cut = 0, whole = 0;
    for (int plane = 0; plane < 5; plane++) {
        const ClipPlane& p = Renderer.clip[plane];
        // From the middle of the view straight out through the plane, to the
        // float point nearest it, then along the normal's largest axis.
        Corner q = At(160, 120);
        if (plane == 4) q.z = 2.0f * p.d;  // in front of the near plane
        float dq = p.nx * q.x + p.ny * q.y + p.nz * q.z;
        float n2 = p.nx * p.nx + p.ny * p.ny + p.nz * p.nz;
        float t = (dq - p.d) / n2;
        Corner on = {q.x - t * p.nx, q.y - t * p.ny, q.z - t * p.nz};
        float* axis = std::fabs(p.nx) >= std::fabs(p.ny) && std::fabs(p.nx) >= std::fabs(p.nz)
                          ? &on.x
                          : (std::fabs(p.ny) >= std::fabs(p.nz) ? &on.y : &on.z);
        float towardOut = (axis == &on.x ? p.nx : (axis == &on.y ? p.ny : p.nz)) > 0 ? -1.0f : 1.0f;
        for (int step = -6; step <= 6; step++) {
            Corner c = on;
            float* v = axis == &on.x ? &c.x : (axis == &on.y ? &c.y : &c.z);
            for (int s = 0; s < std::abs(step); s++)
                *v = std::nextafter(*v, (step > 0 ? towardOut : -towardOut) * INFINITY);
            // Two corners well inside, near the middle, at the corner's depth
            // (at the view's middle depth for the near plane).
            float z = plane == 4 ? 256.0f : c.z;
            Corner a = {q.x + 12.0f, q.y - 9.0f, z}, b = {q.x - 7.0f, q.y + 11.0f, z};
            std::vector<Corner> tri = Clockwise(c, a, b);
            Flush(tri, false);
            if (Renderer.sortCount != 1) continue;
            // The reference fan, from the clipper itself.
            PolyVertex in[20] = {}, out[20] = {};
            for (int i = 0; i < 3; i++) {
                in[i] = Renderer.pool[0].p[i];
                ProjectVertex(in[i]);
            }
            PolyVertex* from = in;
            PolyVertex* to = out;
            int n = 3;
            for (int k : {4, 1, 2, 3, 0}) {
                n = ClipPolygon(Renderer.clip[k], from, n, to);
                std::swap(from, to);
            }
            for (int i = 0; i < n; i++) ProjectVertex(from[i]);
            float maxX = (float)Renderer.target.width - 1, maxY = (float)Renderer.target.height - 1;
            std::vector<PolyVertex> expect;
            for (int i = 1; i + 1 < n; i++) {
                PolyVertex f[3] = {from[0], from[i], from[i + 1]};
                bool inside = true;
                for (const PolyVertex& v2 : f)
                    inside = inside && v2.sx > 0 && v2.sx < maxX && v2.sy > 0 && v2.sy < maxY;
                if (inside) expect.insert(expect.end(), f, f + 3);
            }
            (n > 3 ? cut : whole)++;
            ASSERT_EQ(Renderer.drawCount * 3, (int)expect.size()) << "plane " << plane << " step " << step;
            for (int i = 0; i < Renderer.drawCount * 3; i++)
                ASSERT_TRUE(same(Renderer.drawList[i / 3].tri[i % 3], expect[(size_t)i]))
                    << "plane " << plane << " step " << step << " corner " << i;
        }
    }
    // Both kinds occur: corners the clipper cuts off and corners it keeps.
    EXPECT_GT(cut, 5);
    EXPECT_GT(whole, 5);
}
