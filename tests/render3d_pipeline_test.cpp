// Submission, collection, depth sort, clipping, fan and outline.
#include <algorithm>
#include <cstring>
#include <random>

#include "tests/render3d_test_util.h"

// A triangle at depth z around the virtual point (cx, cy), clockwise on
// screen (y down) unless flipped.
static void Tri(float cx, float cy, float z, float r, bool flip = false) {
    // The corners run top left, top right, bottom, which is clockwise with y growing down. On the
    // 640x480 Screen a virtual offset projects to 512 * offset / z pixels from the centre (320,
    // 240), so r = 20 at z = 256 reaches 40 pixels to either side.
    float p[3][3] = {{cx - r, cy - r, z}, {cx + r, cy - r, z}, {cx, cy + r, z}};
    // Exchanging two corners reverses the winding and keeps the covered area.
    if (flip) std::swap(p[1], p[2]);
    SubmitTriangle(p);
}

struct Render3DPipeline : testing::Test {
    // Constructed before SetUp runs, so the state calls there come after whatever this constructor
    // sets.
    R3DScreen screen{640, 480};
    void SetUp() override {
        Enable(R3D_TEXTURE);
        LoadIdentity();
        ClearPolygons();
        BeginTriangles();
    }
};

TEST_F(Render3DPipeline, CullsCounterClockwiseTriangles) {
    SetTexture(SolidTexture(0xFF112233));
    Tri(0, 0, 256, 20, true);
    FlushPolygons();
    // Culling comes before the depth sort: a back-facing triangle takes no entry in the sort list.
    EXPECT_EQ(Renderer.sortCount, 0);
    EXPECT_EQ(CountPixels(Screen, 0xFF112233), 0);
    ClearPolygons();
    Tri(0, 0, 256, 20);
    FlushPolygons();
    EXPECT_EQ(Renderer.sortCount, 1);
    // Unflipped, the triangle is 80 pixels wide and high, about 3200 in area, so 1000 is a loose
    // lower bound.
    EXPECT_GT(CountPixels(Screen, 0xFF112233), 1000);
}

TEST_F(Render3DPipeline, DropsTrianglesWithAVertexBehindTheEye) {
    SetTexture(SolidTexture(0xFF112233));
    // Two corners are on the Screen and the third sits just behind the eye. The triangle is
    // dropped whole, not cut at the eye plane.
    float p[3][3] = {{-10, -10, 50}, {10, -10, 50}, {0, 10, -0.01f}};
    SubmitTriangle(p);
    FlushPolygons();
    EXPECT_EQ(Renderer.sortCount, 0);
    EXPECT_EQ(CountPixels(Screen, 0xFF112233), 0);
}

TEST_F(Render3DPipeline, DropsTrianglesWithEveryVertexOffScreen) {
    SetTexture(SolidTexture(0xFF112233));
    // Clockwise and around the centre of the view, but the first corner lands at (-3680, -3760)
    // and the others are as far out. Collection wants a corner inside the target, so even a
    // triangle that covers the view is left out.
    float p[3][3] = {{-2000, -2000, 256}, {2000, -2000, 256}, {0, 2000, 256}};
    SubmitTriangle(p);
    FlushPolygons();
    EXPECT_EQ(Renderer.sortCount, 0);
    EXPECT_EQ(CountPixels(Screen, 0), 640 * 480);
}

TEST_F(Render3DPipeline, DepthKeyCoversZeroTo508ThenWraps) {
    // The values follow depth * 65 + 32500, truncated and kept in 16 bits. Depth 508.2 gives
    // 65533, just below the top; 600 gives 71500, which wraps to 5964 and sorts as nearer than
    // depth 0.
    EXPECT_EQ(DepthKey(0.0), 32500);
    EXPECT_EQ(DepthKey(10.0), 33150);
    EXPECT_EQ(DepthKey(508.2), 65533);
    EXPECT_EQ(DepthKey(600.0), 71500 - 65536);
    EXPECT_EQ(DepthKey(0.0153), 32500);  // truncated, 32500.99
}

TEST_F(Render3DPipeline, RadixSortIsStableAndFarthestFirst) {
    std::mt19937 rng(7);
    std::vector<SortEntry> list(5000);
    // The keys are 300 multiples of 217, at most 64883, so they fit 16 bits, vary in both bytes
    // and repeat often among 5000 entries.
    for (int i = 0; i < (int)list.size(); i++)
        list[i] = {(uint16_t)(rng() % 300 * 217), i, 0, 0};
    std::vector<SortEntry> expect = list;
    std::stable_sort(expect.begin(), expect.end(),
                     [](const SortEntry& a, const SortEntry& b) { return a.key > b.key; });
    SortPolygons(list.data(), (int)list.size());
    for (size_t i = 0; i < list.size(); i++) {
        ASSERT_EQ(list[i].key, expect[i].key) << i;
        // Equal keys alone would accept any order among duplicates; the original index shows that
        // they kept theirs.
        ASSERT_EQ(list[i].polygon, expect[i].polygon) << i;
    }
}

TEST_F(Render3DPipeline, EqualDepthsDrawInSubmissionOrder) {
    int a = SolidTexture(0xFFAA0000), b = SolidTexture(0xFF00BB00);
    SetTexture(a);
    Tri(0, 0, 256, 20);
    SetTexture(b);
    Tri(0, 0, 256, 20);
    FlushPolygons();
    EXPECT_EQ(PixelAt(Screen, 320, 240), 0xFF00BB00u);
    ClearPolygons();
    // The same pair with the textures exchanged: the winner must follow the submission order, not
    // the texture index.
    SetTexture(b);
    Tri(0, 0, 256, 20);
    SetTexture(a);
    Tri(0, 0, 256, 20);
    FlushPolygons();
    EXPECT_EQ(PixelAt(Screen, 320, 240), 0xFFAA0000u);
}

TEST_F(Render3DPipeline, FarFirstAndDepth600WrapsToNear) {
    int nearTex = SolidTexture(0xFFAA0000), farTex = SolidTexture(0xFF00BB00);
    // Submitted near first: sorting still draws the far one first.
    SetTexture(nearTex);
    // The radius grows with the depth: 512 * 10 / 100 and 512 * 40 / 400 are both 51.2 pixels. The
    // two triangles cover the same area, so the centre shows whichever was drawn last.
    Tri(0, 0, 100, 10);
    SetTexture(farTex);
    Tri(0, 0, 400, 40);
    FlushPolygons();
    EXPECT_EQ(PixelAt(Screen, 320, 240), 0xFFAA0000u);
    // Depth 600 is past the key's range and lands over depth 10.
    ClearPolygons();
    SetTexture(farTex);
    // The key of depth 600 is 5964 and that of depth 10 is 33150. Larger keys draw first, so the
    // nearer triangle goes down first and is covered.
    Tri(0, 0, 600, 60);
    SetTexture(nearTex);
    Tri(0, 0, 10, 1);
    FlushPolygons();
    EXPECT_EQ(PixelAt(Screen, 320, 240), 0xFF00BB00u);
}

TEST_F(Render3DPipeline, TextureSwitchOffStillDrawsOutlines) {
    SetTexture(SolidTexture(0xFF112233));
    Enable(R3D_OUTLINE);
    Tri(0, 0, 256, 20);
    // The outline switch is stored with a triangle at submission, so the first one keeps its
    // outline.
    Disable(R3D_OUTLINE);
    Tri(50, 0, 256, 20);  // no outline requested
    // The texture switch acts at the flush instead: both triangles were submitted with it on, and
    // neither is filled.
    Disable(R3D_TEXTURE);
    FlushPolygons();
    EXPECT_EQ(CountPixels(Screen, 0xFF112233), 0);
    EXPECT_GT(CountPixels(Screen, 0xFFFFFFFF), 100);
    // The outline of the first triangle: its top edge at virtual y -20.
    EXPECT_EQ(PixelAt(Screen, 320, 200), 0xFFFFFFFFu);
    // The middle of the second triangle's top edge, 320 + 2 * 50 = 420.
    EXPECT_EQ(PixelAt(Screen, 420, 200), 0u);
    ASSERT_EQ(Renderer.sortCount, 2);
    EXPECT_EQ(Renderer.sortList[0].texture, -1);
}

TEST_F(Render3DPipeline, OutlineIsDrawnOverItsOwnFill) {
    SetTexture(SolidTexture(0xFF112233));
    Enable(R3D_OUTLINE);
    Tri(0, 0, 256, 20);
    FlushPolygons();
    // Row 200 belongs to the fill as well, so white here means the lines are drawn after it.
    EXPECT_EQ(PixelAt(Screen, 320, 200), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(Screen, 320, 240), 0xFF112233u);
}

TEST_F(Render3DPipeline, TexCoordClampsLayer0Only) {
    // No Vertex call follows, so the values stay pending at index 0 and can be read back.
    TexCoord(1.5f, -0.2f);
    TexCoord2(1.5f, -0.2f);
    EXPECT_EQ(Renderer.pendingUV0[0][0], 1.0f);
    EXPECT_EQ(Renderer.pendingUV0[0][1], 0.0f);
    EXPECT_EQ(Renderer.pendingUV1[0][0], 1.5f);
    EXPECT_EQ(Renderer.pendingUV1[0][1], -0.2f);
}

TEST_F(Render3DPipeline, TexelCoordinatesFromTexCoords) {
    SetTexture(SolidTexture(1, 256, 128));
    SetTexture2(SolidTexture(2, 64, 32));
    float p[3][3] = {{0, 0, 100}, {10, 0, 100}, {0, 10, 100}};
    for (int i = 0; i < 3; i++) {
        TexCoord(0.5f, 0.25f);
        TexCoord2(2.0f, -1.0f);
        Normal(0, 0, -1);
        Vertex(p[i][0], p[i][1], p[i][2]);
    }
    ASSERT_EQ(Renderer.polygonCount, 1);
    PreparePolygons();
    const PolyVertex& v = Renderer.pool[0].p[2];
    // A texel coordinate is (size - 1) * coordinate, here 127.5, 31.75, 126 and -31. All are exact
    // in float, so EXPECT_EQ is enough.
    EXPECT_EQ(v.s0, 255 * 0.5f);
    EXPECT_EQ(v.t0, 127 * 0.25f);
    EXPECT_EQ(v.s1, 63 * 2.0f);
    EXPECT_EQ(v.t1, 31 * -1.0f);
    EXPECT_EQ(v.z, 100.0f);
}

TEST_F(Render3DPipeline, EnvironmentMapFromTheNormal) {
    SetTexture(SolidTexture(1));
    Enable(R3D_ENVMAP);
    float normals[3][3] = {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; i++) {
        TexCoord(0.5f, 0.5f);
        Normal(normals[i][0], normals[i][1], normals[i][2]);
        // The corners coincide because nothing is drawn; PreparePolygons fills in the texel
        // coordinates all the same.
        Vertex(0, 0, 100);
    }
    PreparePolygons();
    const PolyVertex* v = Renderer.pool[0].p;
    // A normal component n maps to (n + 1) / 2 * size: 0 gives 128, -1 gives 0 and 1 gives 256.
    // The texture coordinate 0.5 would have given 127.5, so 128 shows that the map replaced it.
    EXPECT_EQ(v[0].s0, 128.0f);
    EXPECT_EQ(v[0].t0, 128.0f);
    EXPECT_EQ(v[1].s0, 0.0f);
    EXPECT_EQ(v[2].t0, 256.0f);  // the texture's height: sampling keeps it inside

    // With R3D_ENVMAP_LAYER1 the mapping moves to layer 1.
    SetTexture2(SolidTexture(2, 64, 64));
    Enable(R3D_ENVMAP_LAYER1);
    for (int i = 0; i < 3; i++) {
        TexCoord(0.5f, 0.5f);
        Normal(normals[i][0], normals[i][1], normals[i][2]);
        Vertex(0, 0, 100);
    }
    PreparePolygons();
    // The pool was not cleared, so this triangle is at index 1. Its layer 0 is back at 255 * 0.5,
    // and layer 1 gets 64 / 2.
    v = Renderer.pool[1].p;
    EXPECT_EQ(v[0].s0, 127.5f);
    EXPECT_EQ(v[0].s1, 32.0f);
    EXPECT_EQ(v[1].s1, 0.0f);
}

TEST_F(Render3DPipeline, EnvironmentNormalLeansWithTheTranslation) {
    SetTexture(SolidTexture(1));
    Enable(R3D_ENVMAP);
    Translate(0, 0, -100);  // z negated: the object sits 100 in front
    // A zero normal is accepted, and its corner counts like any other.
    Normal(0, 0, 0);
    Vertex(0, 0, 0);
    EXPECT_EQ(Renderer.pendingCount, 1);
    Normal(1, 0, 0);
    Vertex(0, 0, 0);
    Normal(1, 0, 0);
    Vertex(0, 0, 0);
    PreparePolygons();
    const PolyVertex& v = Renderer.pool[0].p[1];
    // (100, 0, 0) + (0, 0, 100), normalized
    EXPECT_FLOAT_EQ(v.nx, 0.70710677f);
    EXPECT_FLOAT_EQ(v.nz, 0.70710677f);
}

TEST_F(Render3DPipeline, DropsTrianglesPastThePoolWithOneMessage) {
    testing::internal::CaptureStderr();
    for (int i = 0; i < R3D_MAX_POLYGONS + 5; i++) Tri(0, 0, 256, 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Renderer.polygonCount, R3D_MAX_POLYGONS);
    EXPECT_NE(err.find("more than 32000 triangles"), std::string::npos);
    // On empty output find and size() - 1 would both be npos and match, so the check above is what
    // proves there is a message.
    EXPECT_EQ(err.find('\n'), err.size() - 1);  // a single line
    FlushPolygons();
    EXPECT_EQ(Renderer.sortCount, R3D_MAX_POLYGONS);
}

TEST_F(Render3DPipeline, TextureIndexOutsideTheTableDrawsOnlyTheOutline) {
    SolidTexture(0xFF112233);
    SetTexture(7);
    Enable(R3D_OUTLINE);
    Tri(0, 0, 256, 20);
    SetTexture(0);
    // Here layer 0 is in the table and layer 1 is not; one bad layer is enough to suppress the
    // fill.
    SetTexture2(200);
    Tri(60, 0, 256, 20);
    FlushPolygons();
    EXPECT_EQ(Renderer.sortCount, 2);
    EXPECT_EQ(CountPixels(Screen, 0xFF112233), 0);
    EXPECT_GT(CountPixels(Screen, 0xFFFFFFFF), 100);
}

TEST_F(Render3DPipeline, EmptyTextureDrawsNothing) {
    // The index is valid but the texture holds no texels: the triangle is still collected and
    // sorted.
    SetTexture(AddTexture(0, 0, 4, nullptr));
    SetTexture2(-1);
    Tri(0, 0, 256, 20);
    FlushPolygons();
    EXPECT_EQ(Renderer.sortCount, 1);
    EXPECT_EQ(CountPixels(Screen, 0), 640 * 480);
}

TEST_F(Render3DPipeline, FlushingTwiceDrawsAgain) {
    SetTexture(SolidTexture(0x01010101));
    SetRenderParam(R3D_BLEND_MODE, R3D_AVERAGE);
    FillImage(Screen, 0x80808080);
    Tri(0, 0, 256, 20);
    FlushPolygons();
    // Averaging gives (0x80 + 0x01) >> 1 = 0x40, then (0x40 + 0x01) >> 1 = 0x20, so a second
    // drawing leaves its own value. No ClearPolygons comes between, and the triangle stays in the
    // pool.
    EXPECT_EQ(PixelAt(Screen, 320, 240), 0x40404040u);
    FlushPolygons();
    EXPECT_EQ(PixelAt(Screen, 320, 240), 0x20202020u);
}

TEST_F(Render3DPipeline, ClipPolygonSplitsAtThePlane) {
    ClipPlane plane{1, 0, 0, 2};  // inside where x >= 2
    // Clipping can add a corner, three in and four out below, so out needs room beyond the input
    // count.
    PolyVertex in[20] = {}, out[20];
    float xs[3] = {0, 4, 4}, ys[3] = {0, 0, 4};
    for (int i = 0; i < 3; i++) {
        in[i].x = xs[i];
        in[i].y = ys[i];
        in[i].s0 = xs[i] * 10;
    }
    int n = ClipPolygon(plane, in, 3, out);
    ASSERT_EQ(n, 4);
    // (4,0), (4,4) kept; (2,2) on the edge back to (0,0); (2,0) on the way in
    EXPECT_EQ(out[0].x, 2.0f);
    EXPECT_EQ(out[0].y, 0.0f);
    // Every attribute is cut in the same ratio as the position: half way from 0 to 40.
    EXPECT_EQ(out[0].s0, 20.0f);
    EXPECT_EQ(out[1].x, 4.0f);
    EXPECT_EQ(out[2].x, 4.0f);
    EXPECT_EQ(out[2].y, 4.0f);
    EXPECT_EQ(out[3].x, 2.0f);
    EXPECT_EQ(out[3].y, 2.0f);

    ClipPlane onEdge{1, 0, 0, 0};  // a vertex exactly on the plane is inside
    // Three corners, not four: the one on the plane is kept without a duplicate.
    EXPECT_EQ(ClipPolygon(onEdge, in, 3, out), 3);
    ClipPlane past{1, 0, 0, 5};
    EXPECT_EQ(ClipPolygon(past, in, 3, out), 0);
    EXPECT_EQ(ClipPolygon(past, in, 0, out), 0);
}

TEST_F(Render3DPipeline, TriangleAcrossTheLeftSideIsClippedAndFanned) {
    SetTexture(SolidTexture(0xFF112233));
    Enable(R3D_OUTLINE);
    // One vertex far left of the frame, two inside.
    float p[3][3] = {{-400, -50, 256}, {0, -50, 256}, {0, 50, 256}};
    SubmitTriangle(p);
    FlushPolygons();
    // Clipping happens after collection, so the pieces share one list entry.
    ASSERT_EQ(Renderer.sortCount, 1);
    // Filled from just inside the left border up to the vertical edge.
    EXPECT_EQ(PixelAt(Screen, 10, 210), 0xFF112233u);
    EXPECT_EQ(PixelAt(Screen, 300, 300), 0xFF112233u);
    // The fan diagonal is outlined: a white pixel well inside the fill.
    int white = 0;
    // In row 240 the slanted edge is at x = -80 and the vertical one at 320, so white between 10
    // and 309 comes from the diagonal, whichever corner the fan starts at.
    for (int x = 10; x < 310; x++) white += PixelAt(Screen, x, 240) == 0xFFFFFFFF;
    EXPECT_GE(white, 1);
    // Nothing at the border column itself.
    for (int y = 0; y < 480; y++) ASSERT_EQ(PixelAt(Screen, 0, y), 0u) << y;
}

TEST_F(Render3DPipeline, FanPiecesCrossingTheTargetAreNotDrawn) {
    // A target smaller than the Screen: the clip volume still fits the
    // Screen, so pieces reaching past the target are skipped whole, and a
    // triangle with no corner inside the target is not collected at all.
    Image small = AllocImage(320, 240);
    FillImage(small, 0);
    SetRenderTarget(small);
    SetTexture(SolidTexture(0xFF112233));
    // The projection keeps the Screen's centre and scale, so (-80, -60) lands at (160, 120).
    Tri(-80, -60, 256, 20);  // projects inside the 320x240 target
    // The corners land at (260, 200), (340, 200) and (300, 280). The first is inside the target,
    // which is enough to be collected.
    Tri(-10, 0, 256, 20);    // crosses its right and bottom borders
    Tri(60, 60, 256, 10);    // on the Screen, outside the target: not collected
    FlushPolygons();
    EXPECT_EQ(Renderer.sortCount, 2);
    EXPECT_EQ(PixelAt(small, 160, 120), 0xFF112233u);
    // This point and the next lie inside both the second triangle and the target; a piece cut to
    // the target would fill them.
    EXPECT_EQ(PixelAt(small, 300, 230), 0u);
    EXPECT_EQ(PixelAt(small, 290, 220), 0u);
    // The renderer must stop using small before its pixels are freed.
    SetRenderTarget(Screen);
    FreeImage(small);
}

TEST_F(Render3DPipeline, DrawLineIsBresenhamWithBothEnds) {
    Image small = AllocImage(8, 8);
    SetRenderTarget(small);
    // The first two cases are one segment in both directions and must light the same pixels. The
    // third is steep: y advances by one, and x changes at the halfway row 3.
    struct Case {
        int x0, y0, x1, y1;
        std::vector<std::pair<int, int>> points;
    } cases[] = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {5, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {1, 6, 2, 0, {{2, 0}, {2, 1}, {2, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}}},
        {3, 3, 3, 3, {{3, 3}}},
        {-2, 1, 2, 1, {{0, 1}, {1, 1}, {2, 1}}},  // points off the image ignored
    };
    for (const Case& c : cases) {
        FillImage(small, 0);
        DrawLine(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFF);
        // The right count together with every listed point lit means no other pixel was written.
        int lit = CountPixels(small, 0xFFFFFFFF);
        EXPECT_EQ(lit, (int)c.points.size()) << c.x0 << "," << c.y0;
        for (auto [x, y] : c.points) EXPECT_EQ(PixelAt(small, x, y), 0xFFFFFFFFu) << x << "," << y;
    }
    SetRenderTarget(Screen);
    FreeImage(small);
}

// Triangles added in a batch are the triangles the vertex calls submit:
// the same corners, normals and texel coordinates (layer 0 clamped), each
// batch with the transform, textures and switches of its moment.
TEST_F(Render3DPipeline, AddedTrianglesAreTheVertexCallsTriangles) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> coord(-60.0f, 60.0f), uv(-0.5f, 1.5f), unit(-1.0f, 1.0f);
    int texA = SolidTexture(1, 256, 128), texB = SolidTexture(2, 64, 32);
    struct Corner { float pos[3], normal[3], uv0[2], uv1[2]; };
    const int kBatches = 3, kPerBatch = 40;
    std::vector<Corner> corners(kBatches * kPerBatch * 3);
    for (Corner& c : corners) {
        for (float& f : c.pos) f = coord(rng);
        c.pos[2] += 200.0f;
        for (float& f : c.normal) f = unit(rng);
        // The range passes 0 and 1 on both sides, so the clamping of layer 0 makes a difference.
        for (float& f : c.uv0) f = uv(rng);
        for (float& f : c.uv1) f = uv(rng);
    }
    // Each batch with a state of its own.
    auto stateOf = [&](int batch) {
        // Without this a batch's transform would build on the previous one.
        LoadIdentity();
        Rotate(10.0f * batch, 5.0f, -7.0f * batch);
        Translate(3.0f * batch, -2.0f, 1.0f);
        SetTexture(batch == 1 ? -1 : texA);
        SetTexture2(batch == 2 ? texB : -1);
        if (batch == 2) Enable(R3D_ENVMAP); else Disable(R3D_ENVMAP);
        if (batch == 0) Enable(R3D_ENVMAP_LAYER1); else Disable(R3D_ENVMAP_LAYER1);
        if (batch == 1) Enable(R3D_OUTLINE); else Disable(R3D_OUTLINE);
    };
    auto snapshot = [&] {
        PreparePolygons();
        // Comparing raw bytes demands bit-identical floats. The copy is needed because the second
        // run fills the same pool again; textures and outline flags live in arrays beside it and
        // are appended.
        std::vector<uint8_t> bytes((const uint8_t*)Renderer.pool,
                                   (const uint8_t*)(Renderer.pool + Renderer.polygonCount));
        for (int i = 0; i < Renderer.polygonCount; i++)
            for (int v : {Renderer.polyTexture0[i], Renderer.polyTexture1[i], Renderer.polyOutline[i]})
                bytes.insert(bytes.end(), (const uint8_t*)&v, (const uint8_t*)&v + sizeof v);
        return bytes;
    };

    ClearPolygons();
    for (int b = 0; b < kBatches; b++) {
        stateOf(b);
        BeginTriangles();
        for (int i = 0; i < kPerBatch * 3; i++) {
            const Corner& c = corners[(size_t)(b * kPerBatch * 3 + i)];
            TexCoord(c.uv0[0], c.uv0[1]);
            TexCoord2(c.uv1[0], c.uv1[1]);
            Normal(c.normal[0], c.normal[1], c.normal[2]);
            Vertex(c.pos[0], c.pos[1], c.pos[2]);
        }
    }
    ASSERT_EQ(Renderer.polygonCount, kBatches * kPerBatch);
    std::vector<uint8_t> byVertex = snapshot();

    ClearPolygons();
    for (int b = 0; b < kBatches; b++) {
        stateOf(b);
        int room = 0;
        // The entries are handed out for the caller to fill, and room says how many may be
        // written. The state has to be set before this call.
        TriangleInput* in = AddTriangles(kPerBatch, &room);
        ASSERT_EQ(room, kPerBatch);
        for (int t = 0; t < kPerBatch; t++)
            for (int k = 0; k < 3; k++) {
                const Corner& c = corners[(size_t)((b * kPerBatch + t) * 3 + k)];
                memcpy(in[t].pos[k], c.pos, sizeof c.pos);
                memcpy(in[t].normal[k], c.normal, sizeof c.normal);
                // The caller writes the entry directly, so it must clamp layer 0 itself; on the
                // other path TexCoord does it.
                in[t].uv0[k][0] = ClampTexCoord(c.uv0[0]);
                in[t].uv0[k][1] = ClampTexCoord(c.uv0[1]);
                memcpy(in[t].uv1[k], c.uv1, sizeof c.uv1);
            }
    }
    ASSERT_EQ(Renderer.polygonCount, kBatches * kPerBatch);
    EXPECT_TRUE(snapshot() == byVertex);
    Disable(R3D_ENVMAP);
    Disable(R3D_ENVMAP_LAYER1);
    Disable(R3D_OUTLINE);
}
