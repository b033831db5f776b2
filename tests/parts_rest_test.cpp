// Parts 5 to 8 driven through their table entries frame by frame with
// chosen Timer deltas on a small Screen and fixtures put into their records:
// scroll positions, fade and smear factors, the wobble, the mirror's passes.
// Where a frame is compared whole, it is with the reference 2D operations
// for the one effect under test; the digests pin the show's pixels.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "driver/demo.h"
#include "base/timer.h"
#include "media/compose.h"
#include "media/compose_ref.h"
#include "media/datapack.h"
#include "media/png.h"
#include "parts/wobble_mesh.h"
#include "parts/zoom_blur.h"
#include "render3d/combine.h"
#include "render3d/renderer.h"
#include "tests/test_util.h"
#include "tests/parts_test_util.h"

namespace {

constexpr float kDelta = 1.0f / 64.0f;  // exact in binary: clocks land where intended

class PartsRest : public testing::Test {
protected:
    void SetUp() override {
        savedScreen_ = SaveScreen();
        savedDelta_ = Timer.delta;
        ScreenWidth = width_;
        ScreenHeight = height_;
        ASSERT_EQ(AllocScreen(), 1);
        InitRenderer();
        Enable(R3D_TEXTURE);  // as the driver's start-up leaves it
        RebuildPartStates();
    }
    void TearDown() override {
        RebuildPartStates();
        FreeImage(Screen);
        free(ScreenRows);
        RestoreScreen(savedScreen_);
        Timer.delta = savedDelta_;
        InitRenderer();
    }
    static void FillRandom(Image& img, uint32_t seed) {
        std::mt19937 rng(seed);
        for (int i = 0; i < img.width * img.height; i++) img.pixels[i] = (uint32_t)rng();
    }
    // An opaque picture of random pixels, for a part to draw: a part's
    // render draws its whole frame, so what the Screen held before is gone.
    static Image RandomLayer(int w, int h, uint32_t seed) {
        Image img = AllocImage(w, h);
        FillRandom(img, seed);
        img.hasAlpha = 0;
        return img;
    }
    static Image Copy(const Image& from) {
        Image img = AllocImage(from.width, from.height);
        memcpy(img.pixels, from.pixels, sizeof(uint32_t) * from.width * from.height);
        return img;
    }
    static std::vector<uint32_t> Pixels(const Image& img) {
        return std::vector<uint32_t>(img.pixels, img.pixels + (size_t)img.width * img.height);
    }
    static Image Solid(int w, int h, uint32_t colour, int hasAlpha = 0) {
        Image img = AllocImage(w, h);
        FillImage(img, colour);
        img.hasAlpha = hasAlpha;
        return img;
    }
    // A copy of the Screen to build the expected frame in.
    static Image CopyOfScreen() {
        Image img = AllocImage(Screen.width, Screen.height);
        memcpy(img.pixels, Screen.pixels, sizeof(uint32_t) * Screen.width * Screen.height);
        return img;
    }

    int width_ = 64, height_ = 48;

private:
    SavedScreen savedScreen_;  // the whole Screen state, put back after the test
    float savedDelta_ = 0;
};

// ---- Part 5 ----

TEST_F(PartsRest, GreetingsScrollPositions) {
    EXPECT_EQ(GreetingsX(64, 0.0f), 64);  // entirely right of the Screen
    EXPECT_EQ(GreetingsX(640, 0.0f), 640);
    EXPECT_EQ(GreetingsX(64, 3.6f), 32);  // left edge at W / 2
    EXPECT_EQ(GreetingsX(640, 3.6f), 320);
    EXPECT_EQ(GreetingsX(320, 3.6f), 160);
    EXPECT_EQ(GreetingsX(640, 7.2f), 0);

    // The frame at 3.6 s: the image's left edge at column 32, black left of
    // it (the digests pin the rest of the frame).
    Greetings.greetings = Solid(40, 10, 0xFF80C0FF);
    Greetings.clocks.partClock = 3.5f;
    Timer.delta = 0.1f;
    ASSERT_EQ(Greetings.clocks.partClock + Timer.delta, 3.6f);
    ClearScreen();
    GreetingsPart.render();
    EXPECT_EQ(Screen.pixels[31] & 0xFFFFFF, 0u);
    EXPECT_NE(Screen.pixels[32] & 0xFFFFFF, 0u);
    EXPECT_NE(Screen.pixels[9 * 64 + 32] & 0xFFFFFF, 0u);  // the image's last row
    EXPECT_EQ(Screen.pixels[10 * 64 + 32] & 0xFFFFFF, 0u);  // below it
}

TEST_F(PartsRest, GreetingsAtZeroSecondsShowNothingOfTheImage) {
    Greetings.greetings = Solid(40, 10, 0xFFFFFFFF);
    Greetings.clocks.partClock = -kDelta;  // part clock exactly 0 after the frame's delta
    Timer.delta = kDelta;
    ClearScreen();
    GreetingsPart.render();
    // Only the fade of the black Screen towards opaque black is left.
    for (int i = 0; i < 64 * 48; i++) ASSERT_EQ(Screen.pixels[i], RefFadePixel(0, 0, 0xFF000000u)) << i;
}

TEST_F(PartsRest, GreetingsFadeInEndsAtFourSeconds) {
    struct Case {
        float before;  // part clock before the frame's delta
        int fade;      // expected factor, -1 for none
    } cases[] = {{3.99f - kDelta, 255}, {4.0f - kDelta, -1}, {5.0f, -1}, {2.0f - kDelta, 128}};
    Greetings.greetings = RandomLayer(128, 48, 3);
    for (const Case& c : cases) {
        Greetings.clocks.partClock = c.before;
        Timer.delta = kDelta;
        FillRandom(Screen, 30);  // left over: cleared
        GreetingsPart.render();
        Image expect = AllocImage(64, 48);
        FillImage(expect, 0);
        DrawImage(expect, Greetings.greetings, GreetingsX(64, Greetings.clocks.partClock), 0);
        HorizontalZoomBlurImage(expect, 0, 6000, 182);
        if (c.fade >= 0) RefFadeRun(expect.pixels, 64 * 48, c.fade, 0xFF000000u);
        EXPECT_EQ(Pixels(Screen), Pixels(expect)) << "clock " << c.before + kDelta;
        FreeImage(expect);
    }
}

TEST_F(PartsRest, GreetingsSmearWeightFollowsTheBeat) {
    EXPECT_EQ(GreetingsSmearWeight(1.0f), 182);
    EXPECT_EQ(GreetingsSmearWeight(25.0f), 182);
    EXPECT_EQ(GreetingsSmearWeight(0.0f), 32);
    EXPECT_EQ(GreetingsSmearWeight(0.5f), 107);
    EXPECT_EQ(GreetingsSmearWeight(0.999f), 181);

    // Drive the part: at rest, then value 1 (ignored), then value 2.
    Greetings.clocks.partClock = 10.0f;  // past the fade-in
    Timer.delta = kDelta;
    const int value[] = {0, 1, 2};
    const int weight[] = {182, 182, 34};  // 32 + 150 / 64 = 34.3 right after the trigger
    Greetings.greetings = RandomLayer(128, 48, 10);
    for (int i = 0; i < 3; i++) {
        if (value[i]) GreetingsPart.sync(value[i]);
        FillRandom(Screen, 10 + i);  // left over: cleared
        GreetingsPart.render();
        Image expect = AllocImage(64, 48);
        FillImage(expect, 0);
        DrawImage(expect, Greetings.greetings, GreetingsX(64, Greetings.clocks.partClock), 0);
        HorizontalZoomBlurImage(expect, 0, 6000, weight[i]);
        EXPECT_EQ(Pixels(Screen), Pixels(expect)) << "after value " << value[i];
        FreeImage(expect);
    }
    EXPECT_EQ(Greetings.clocks.beatClock.seconds.load(), kDelta);
}

// ---- Part 6 ----

double Lobes(double x, double y, double z, double a) {
    return (1 - std::cos(5 * std::atan2(x, y) + a)) + (1 - std::cos(5 * std::atan2(x, z) + a)) +
           (1 - std::cos(5 * std::atan2(y, z) + a));
}

Mesh* AddTestMesh(Scene& scene, const std::vector<std::array<float, 3>>& points) {
    Mesh* m = scene.AddMesh();
    m->frameCount = 1;
    m->vertexCount = (int)points.size();
    m->frames = new MeshVertex*[1];
    m->frames[0] = new MeshVertex[points.size()]();
    for (size_t i = 0; i < points.size(); i++) {
        for (int k = 0; k < 3; k++) m->frames[0][i].position[k] = points[i][k];
        m->frames[0][i].normal[1] = 1.0f;
        m->frames[0][i].s = 0.5f;
    }
    return m;
}

TEST_F(PartsRest, WobbleMeshMovesVerticesAlongTheirDirection) {
    Scene scene;
    Mesh* m = AddTestMesh(scene, {{1, 2, 3}, {0, 0, 2}, {-1.5f, 0.5f, -2}});
    std::vector<MeshVertex> rest = CopyRestFrame(*m);
    WobbleMesh(rest, *m, 0.7, 0.7, 0.7, 0.15);
    for (int i = 0; i < 3; i++) {
        double x = rest[i].position[0], y = rest[i].position[1], z = rest[i].position[2];
        double k = 1 + 0.15 * Lobes(x, y, z, 0.7);
        EXPECT_EQ(m->frames[0][i].position[0], (float)(x * k)) << i;
        EXPECT_EQ(m->frames[0][i].position[1], (float)(y * k)) << i;
        EXPECT_EQ(m->frames[0][i].position[2], (float)(z * k)) << i;
        EXPECT_EQ(m->frames[0][i].normal[1], 1.0f);
        EXPECT_EQ(m->frames[0][i].s, 0.5f);
    }
    // x = y = 0 takes atan2(0, 0) = 0: s = (1 - cos a) + 2 (1 - cos(5 atan2(0, 2) + a)).
    EXPECT_FLOAT_EQ(m->frames[0][1].position[2], (float)(2 * (1 + 0.15 * 3 * (1 - std::cos(0.7)))));
    // A rest copy shorter than the mesh leaves the extra vertices alone.
    rest.resize(1);
    float before = m->frames[0][2].position[0];
    WobbleMesh(rest, *m, 0, 0, 0, 0.5);
    EXPECT_EQ(m->frames[0][2].position[0], before);
}

TEST_F(PartsRest, WobbleTriggerWhileDeformedRestartsFromTheRestCopy) {
    Mesh* m = AddTestMesh(Wobble.scene, {{1, 2, 3}, {0, 0, 2}, {-2, 1, 0.5f}, {3, -1, -1}});
    Wobble.rest = CopyRestFrame(*m);
    const std::vector<MeshVertex> rest = Wobble.rest;
    Timer.delta = 0.125f;

    // At rest: no wobble, no blur.
    Wobble.tunnel = RandomLayer(64, 48, 5);
    FillRandom(Screen, 6);  // left over: the tunnel picture covers it
    WobblePart.render();
    EXPECT_EQ(Pixels(Screen), Pixels(Wobble.tunnel));
    EXPECT_EQ(m->frames[0][0].position[0], 1.0f);

    WobblePart.sync(1);
    WobblePart.render();
    WobblePart.render();  // deformed twice over, from different phases
    WobblePart.sync(1);
    WobblePart.render();
    double phase = 2.0 * (double)Wobble.clocks.partClock, d = 0.2 * (1.0 - 0.125);
    for (int i = 0; i < 4; i++) {
        double x = rest[i].position[0], y = rest[i].position[1], z = rest[i].position[2];
        double k = 1 + d * Lobes(x, y, z, phase);
        EXPECT_EQ(m->frames[0][i].position[0], (float)(x * k)) << i;
        EXPECT_EQ(m->frames[0][i].position[1], (float)(y * k)) << i;
        EXPECT_EQ(m->frames[0][i].position[2], (float)(z * k)) << i;
    }
    WobblePart.sync(7);  // other values change nothing
    EXPECT_EQ(Wobble.clocks.beatClock.seconds.load(), 0.125f);
}

TEST_F(PartsRest, WobbleBlursWhileTheBeatIsBelowOne) {
    Timer.delta = kDelta;
    WobblePart.sync(1);
    Wobble.tunnel = RandomLayer(64, 48, 8);
    FillRandom(Screen, 9);  // left over: the tunnel picture covers it
    Image expect = Copy(Wobble.tunnel);
    WobblePart.render();
    RadialZoomBlurImage(expect, 32, 24, 6000, (int)(32.0f + 223.0f * kDelta));
    EXPECT_EQ(Pixels(Screen), Pixels(expect));
    FreeImage(expect);
}

TEST_F(PartsRest, CreditsStopBeingDrawnPastTheTop) {
    const int h = 48, ch = 16;
    // Drawn while ch > h * t / 7 - h, that is t < 7 * (h + ch) / h = 9.333 s.
    EXPECT_TRUE(CreditsVisible(ch, h, 9.3f));
    EXPECT_FALSE(CreditsVisible(ch, h, 9.34f));
    EXPECT_FALSE(CreditsVisible(ch, h, 30.0f));
    EXPECT_EQ(CreditsY(h, 0.0f), 48);
    EXPECT_EQ(CreditsY(h, 3.5f), 24);

    Wobble.credits = Solid(64, ch, 0xFFFFC040);
    Wobble.clocks.beatClock.seconds.store(5.0f);
    Timer.delta = kDelta;
    struct Case {
        float clock;
        int lastRow;  // last Screen row showing the credits, -1 none
    } cases[] = {{9.3f, 0}, {9.34f, -1}, {3.5f, 39}, {0.0f, -1}};
    for (const Case& c : cases) {
        Wobble.clocks.partClock = c.clock - kDelta;
        ClearScreen();
        WobblePart.render();
        int last = -1;
        for (int y = 0; y < h; y++)
            if (Screen.pixels[y * 64 + 10] == 0xFFFFC040u) last = y;
        EXPECT_EQ(last, c.lastRow) << "clock " << c.clock;
    }
}

// ---- Part 7 ----

TEST_F(PartsRest, TextSceneFadesFromTwentySecondsThenClears) {
    struct Case {
        float clock;
        int fade;  // factor, -1 none, 0 cleared
    } cases[] = {{20.0f, -1}, {19.5f, -1}, {20.0625f, 239}, {20.99f, 2}, {20.9965f, 0}, {25.0f, 0}};
    Timer.delta = kDelta;
    // An opaque overlay: the frame is the overlay, then the fade.
    TextScene.overlay = RandomLayer(64, 48, 4);
    for (const Case& c : cases) {
        TextScene.clocks.partClock = c.clock - kDelta;
        ASSERT_NEAR(TextScene.clocks.partClock + kDelta, c.clock, 1e-6);
        FillRandom(Screen, 40);  // left over: cleared by the scene
        Image expect = Copy(TextScene.overlay);
        TextScenePart.render();
        if (c.fade == 0) FillImage(expect, 0);
        else if (c.fade > 0) RefFadeRun(expect.pixels, 64 * 48, c.fade, 0xFF000000u);
        EXPECT_EQ(Pixels(Screen), Pixels(expect)) << "clock " << c.clock;
        FreeImage(expect);
    }
    TextScenePart.sync(1);
    TextScenePart.sync(2);
    EXPECT_EQ(TextScene.clocks.partClock, 25.0f);
}

// ---- Part 8 ----

// Part 8 at 320x240: a Screen less tall than the 256x256 targets.
class MirrorTest : public PartsRest {
protected:
    MirrorTest() { width_ = 320, height_ = 240; }
};

// A square of two triangles in both windings, two texture layers, in the
// plane y = 0 (seen from the fixed camera below) or z = 0 (facing the
// scene's own camera).
Mesh* AddLayeredSquare(Scene& scene, bool facingUp, TextureEntry* layer0, TextureEntry* layer1) {
    Mesh* m = facingUp ? AddTestMesh(scene, {{-8, 0, -8}, {8, 0, -8}, {8, 0, 8}, {-8, 0, 8}})
                       : AddTestMesh(scene, {{-8, -8, 0}, {8, -8, 0}, {8, 8, 0}, {-8, 8, 0}});
    const int16_t tri[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
    m->triangleCount = 4;
    m->triangles = new MeshTriangle[4]();
    for (int t = 0; t < 4; t++)
        for (int k = 0; k < 3; k++) {
            m->triangles[t].index[k] = tri[t][k];
            m->triangles[t].u[k] = 0.5f;
            m->triangles[t].v[k] = 0.5f;
        }
    m->surfaceCount = 1;
    m->surfaceTexture[0] = layer0;
    m->lightmap = layer1;
    return m;
}

// A square of two triangles in both windings at the origin, in the plane
// facing the fixed camera below the scene: visible from there whatever the
// culling.
Mesh* AddSquare(Scene& scene, TextureEntry* texture) {
    return AddLayeredSquare(scene, true, texture, nullptr);
}

struct MirrorSetup {
    SceneObject* objects[4] = {};
    explicit MirrorSetup(bool fourth) {
        Mirror.mirrorTarget = AllocImage(kMirrorSize, kMirrorSize);
        Mirror.envTarget = AllocImage(kMirrorSize, kMirrorSize);
        Scene& s = Mirror.scene;
        s.textures[0].id = AddTextureRef(Mirror.mirrorTarget);
        s.textures[1].id = AddTextureRef(Mirror.envTarget);
        const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        s.textures[2].id = AddTexture(2, 2, 4, white);
        s.textureCount = 3;
        Mesh* empty = s.AddMesh();
        Mesh* square = AddSquare(s, &s.textures[2]);
        objects[0] = s.AddObject(empty);
        objects[1] = s.AddObject(square);
        objects[2] = s.AddObject(square);
        if (fourth) objects[3] = s.AddObject(square);
    }
};

int LitPixels(const Image& img) {
    int n = 0;
    for (int i = 0; i < img.width * img.height; i++) n += (img.pixels[i] & 0xFFFFFF) != 0;
    return n;
}

TEST_F(MirrorTest, MirrorPassNeverShowsTheSecondAndThirdObjects) {
    {
        MirrorSetup setup(false);
        Timer.delta = kDelta;
        MirrorPart.render();
        EXPECT_EQ(LitPixels(Mirror.mirrorTarget), 0);
        EXPECT_EQ(setup.objects[1]->hidden, 0);  // shown again for the main pass
        EXPECT_EQ(setup.objects[2]->hidden, 0);
    }
    RebuildPartStates();
    InitRenderer();
    Enable(R3D_TEXTURE);
    {
        // The same square as a fourth object is seen by the fixed camera.
        MirrorSetup setup(true);
        Timer.delta = kDelta;
        MirrorPart.render();
        EXPECT_GT(LitPixels(Mirror.mirrorTarget), 1000);
    }
}

TEST_F(MirrorTest, MirrorPassLeavesTheKeyframedCameraAlone) {
    MirrorSetup setup(false);
    Motion* motion = new Motion();
    const float keyed[2][3] = {{2.0f, 3.0f, 30.0f}, {4.0f, -1.0f, 5.0f}};
    for (int channel = 0; channel < 2; channel++)
        for (int t = 0; t < 2; t++) {
            MotionKey* k = channel ? motion->AddRotationKey() : motion->AddPositionKey();
            k->time = t * 300;
            for (int i = 0; i < 3; i++) k->value[i] = keyed[channel][i];
        }
    Mirror.scene.camera->SetMotion(motion);
    Timer.delta = kDelta;
    for (int frame = 0; frame < 3; frame++) {
        MirrorPart.render();
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(Mirror.scene.camera->position[i], keyed[0][i]);
            EXPECT_EQ(Mirror.scene.camera->rotation[i], keyed[1][i]);
        }
    }
}

TEST_F(MirrorTest, MirrorFlashRunsFromTheFirstFrame) {
    MirrorSetup setup(false);
    Mirror.envBase = Solid(kMirrorSize, kMirrorSize, 0xFF204060);
    Mirror.envFlash = Solid(kMirrorSize, kMirrorSize, 0xFFF0C0A0);
    Timer.delta = kDelta;
    MirrorPart.render();  // beat clock 1.0 + delta: factor trunc(0.984375 * 127) = 125
    EXPECT_EQ(MirrorFlashFactor(1.0f + kDelta), 125);
    EXPECT_EQ(Mirror.envTarget.pixels[777], RefCrossfadePixel(0xFFF0C0A0, 0xFF204060, 125));
    EXPECT_EQ(Mirror.clocks.spin, 0.0f);  // no spin before a trigger

    MirrorPart.sync(1);
    MirrorPart.render();  // just under 254
    EXPECT_EQ(Mirror.envTarget.pixels[0], RefCrossfadePixel(0xFFF0C0A0, 0xFF204060, 252));
    EXPECT_EQ(Mirror.clocks.spin, 100.0f * kDelta);
    EXPECT_EQ(setup.objects[0]->rotation[2], 2 * Mirror.clocks.spin);  // once per pass

    Mirror.clocks.beatClock.seconds.store(2.5f);
    MirrorPart.render();
    EXPECT_EQ(Mirror.envTarget.pixels[0], 0xFF204060u);
}

TEST_F(MirrorTest, MirrorFlickerUsesTheLowEightBitsOfItsFactor) {
    EXPECT_EQ(MirrorFlickerFactor(17.3f), 0);
    EXPECT_EQ(MirrorFlickerFactor(17.8125f), 4372);  // 0.5125 * 8532
    Timer.delta = kDelta;
    struct Case {
        float clock;
        int fade;
    } cases[] = {{17.25f, -1}, {17.8125f, 4372 & 0xFF}, {18.5f, 10238 & 0xFF}};
    // No scene, an opaque overlay: the frame is the overlay, then the flicker.
    Mirror.overlay = RandomLayer(320, 240, 6);
    for (const Case& c : cases) {
        Mirror.clocks.partClock = c.clock - kDelta;
        FillRandom(Screen, 7);  // left over: cleared by the scene
        Image expect = Copy(Mirror.overlay);
        MirrorPart.render();
        if (c.fade >= 0) RefFadeRun(expect.pixels, 320 * 240, c.fade, 0xFF000000u);
        EXPECT_EQ(Pixels(Screen), Pixels(expect)) << "clock " << c.clock;
        FreeImage(expect);
    }
}

// Both passes of a frame of part 8 draw with their own set-up, whatever the
// pipeline held before: the mirror pass blends by alpha (mode 6) over the
// black target with layer combine 0, the main pass blends by alpha over the
// Screen with layer combine 2. Two-layer squares seen in both passes show
// those settings in the pixels; the set-up is scrambled before each frame.
TEST_F(MirrorTest, BothPassesDrawWithTheirOwnSetUp) {
    Scene& s = Mirror.scene;
    Mirror.mirrorTarget = AllocImage(kMirrorSize, kMirrorSize);
    Mirror.envTarget = AllocImage(kMirrorSize, kMirrorSize);
    s.textures[0].id = AddTextureRef(Mirror.mirrorTarget);
    s.textures[1].id = AddTextureRef(Mirror.envTarget);
    std::vector<uint32_t> a(256 * 256, 0x90C04020u), b(256 * 256, 0x4020A0F0u);
    s.textures[2].id = AddTexture(256, 256, 4, a.data());
    s.textures[3].id = AddTexture(256, 256, 4, b.data());
    s.textureCount = 4;
    Mesh* empty = s.AddMesh();
    Mesh* facing = AddLayeredSquare(s, false, &s.textures[2], &s.textures[3]);
    Mesh* up = AddLayeredSquare(s, true, &s.textures[2], &s.textures[3]);
    SceneObject* objects[4] = {s.AddObject(empty), s.AddObject(facing), s.AddObject(facing),
                               s.AddObject(up)};
    objects[1]->position[2] = -50.0f;  // in front of the scene's camera
    objects[2]->position[0] = 20.0f, objects[2]->position[2] = -70.0f;
    for (int i = 0; i < 3; i++) s.camera->position[i] = s.camera->rotation[i] = 0.0f;
    Image elsewhere = AllocImage(8, 8);
    Timer.delta = kDelta;
    for (int frame = 0; frame < 2; frame++) {
        UseRenderSetup({elsewhere, R3D_SELF_WEIGHTED, R3D_MODULATE_ADD, 1, 2.0f, 2.0f, 200, 100, 1, elsewhere, elsewhere,
                        3, 0xFFFFFFFFu});
        FillRandom(Screen, 40 + frame);  // left over: the main pass clears it
        std::vector<uint32_t> before(320 * 240, 0u);
        MirrorPart.render();
        // The square's middle in the mirror: layer combine 0, then blended
        // by alpha over black.
        uint32_t texel = CombinePixelRef(R3D_MODULATE, 0x90C04020u, 0x4020A0F0u);
        int middle = 0;
        for (int i = 0; i < 256 * 256; i++)
            middle += Mirror.mirrorTarget.pixels[i] == CombinePixelRef(R3D_ALPHA, 0xFF000000u, texel);
        EXPECT_GT(middle, 2000) << "frame " << frame;
        // The squares' middles on the Screen: layer combine 2, blended by alpha.
        texel = CombinePixelRef(R3D_AVERAGE, 0x90C04020u, 0x4020A0F0u);
        int blended = 0;
        for (int i = 0; i < 320 * 240; i++)
            blended += Screen.pixels[i] == CombinePixelRef(R3D_ALPHA, before[i], texel) && Screen.pixels[i] != before[i];
        EXPECT_GT(blended, 2000) << "frame " << frame;
    }
    FreeImage(elsewhere);
}

// At 320x240 the environment target (256 rows) gets the base image in every
// row, the 16 below the Screen's height too.
TEST_F(MirrorTest, EnvironmentTargetGetsTheBaseImageInEveryRow) {
    MirrorSetup setup(false);
    Mirror.envBase = AllocImage(kMirrorSize, kMirrorSize);
    FillRandom(Mirror.envBase, 77);
    Mirror.envFlash = Solid(kMirrorSize, kMirrorSize, 0xFFFFFFFF);
    FillImage(Mirror.envTarget, 0);
    Mirror.clocks.beatClock.seconds.store(2.5f);  // no flash: the target is the base image
    Timer.delta = kDelta;
    MirrorPart.render();
    EXPECT_EQ(Pixels(Mirror.envTarget), Pixels(Mirror.envBase));
}

// ---- The generated content these parts load ----

class RestContent : public MirrorTest {
protected:
    void SetUp() override {
        MirrorTest::SetUp();
        savedPack_ = SavePack();
        if (!OpenBuildContent()) GTEST_SKIP() << "no generated data.pak";
    }
    void TearDown() override {
        RestorePack(savedPack_);
        MirrorTest::TearDown();
    }

private:
    SavedPack savedPack_;
};

TEST_F(RestContent, ImagesHaveTheSizesThePartsAssume) {
    struct Expect {
        const char* name;
        int w, h, alpha;
    } files[] = {
        {"greets.png", 1024, 480, 0},           {"greets_320.png", 512, 240, 0},
        {"city2.png", 640, 480, 0},             {"city2_320.png", 320, 240, 0},
        {"tunnel.png", 640, 480, 0},            {"tunnel_320.png", 320, 240, 0},
        {"credits.png", 640, 960, 1},           {"credits_320.png", 320, 480, 1},
        {"special_text_only.png", 640, 480, 1}, {"special_text_only_320.png", 320, 240, 1},
        {"tal_overlay.png", 640, 480, 1},       {"tal_overlay_320.png", 320, 240, 1},
        {"envmap02.png", 256, 256, 0},          {"envmap208.png", 256, 256, 0},
        {"envmap10_5.png", 256, 256, 0},        {"envmap10_6.png", 256, 256, 0},
        {"envmap343.png", 256, 256, 0},
    };
    for (const Expect& e : files) {
        Image img = DecodePNG(Pack.Load(e.name));
        EXPECT_EQ(img.width, e.w) << e.name;
        EXPECT_EQ(img.height, e.h) << e.name;
        EXPECT_EQ(img.hasAlpha, e.alpha) << e.name;
        if (img.pixels) FreeImage(img);
    }
}

// The mirror scene as loaded: the wiring, a live picture in the mirror
// target (the fixed camera sees the scene), and the screen object showing it.
TEST_F(RestContent, MirrorSceneShowsItselfLive) {
    MirrorPart.init();
    Scene& s = Mirror.scene;
    ASSERT_GE(s.objectCount, 3);
    ASSERT_GE(s.meshCount, 3);
    Mesh* first = s.meshes;
    Mesh* second = first->next;
    Mesh* third = second->next;
    EXPECT_EQ(s.objects->next->mesh, second);  // the second object wears the mirror
    EXPECT_EQ(first->surfaceTexture[0], &s.textures[1]);
    EXPECT_EQ(first->envMap, 1);
    EXPECT_EQ(second->surfaceTexture[0], &s.textures[0]);
    EXPECT_EQ(second->lightmap, &s.textures[3]);
    EXPECT_EQ(third->surfaceTexture[0], &s.textures[2]);
    EXPECT_STREQ(s.textures[2].name, "envmap10_5.png");
    EXPECT_STREQ(s.textures[3].name, "envmap10_6.png");
    EXPECT_EQ(TextureAt(s.textures[0].id)->pixels, Mirror.mirrorTarget.pixels);
    EXPECT_EQ(TextureAt(s.textures[1].id)->pixels, Mirror.envTarget.pixels);

    Timer.delta = 1.0f / 30.0f;
    for (int frame = 0; frame < 30; frame++) {
        ClearScreen();
        MirrorPart.render();
    }
    EXPECT_GT(LitPixels(Mirror.mirrorTarget), 256 * 256 / 20);
    EXPECT_GT(LitPixels(Screen), 320 * 240 / 4);
}

TEST_F(RestContent, WobbleAndTextScenesLoadWithTheirWiring) {
    WobblePart.init();
    ASSERT_NE(Wobble.scene.meshes, nullptr);
    EXPECT_EQ((int)Wobble.rest.size(), Wobble.scene.meshes->vertexCount);
    EXPECT_GT(Wobble.scene.meshes->vertexCount, 100);
    EXPECT_EQ(Wobble.scene.meshes->lightmap, &Wobble.scene.textures[1]);
    EXPECT_EQ(Wobble.credits.height, 480);  // two Screen heights to rise through
    TextScenePart.init();
    ASSERT_NE(TextScene.scene.meshes, nullptr);
    EXPECT_EQ(TextScene.scene.meshes->surfaceTexture[0], &TextScene.scene.textures[0]);
    EXPECT_STREQ(TextScene.scene.textures[0].name, "tex3.png");
    Timer.delta = 1.0f / 30.0f;
    for (int frame = 0; frame < 10; frame++) {
        ClearScreen();
        TextScenePart.render();
    }
    EXPECT_GT(LitPixels(Screen), 320 * 240 / 4);
}

}  // namespace
