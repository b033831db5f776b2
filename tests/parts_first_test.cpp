// Parts 1 to 4 and 9 through their table entries: clocks, fades and
// crossfades driven by controlled frame times and direct sync calls, the
// first meshes' wiring, the resolution variants of full-screen layers, and
// the parts with the real content at a few moments. Each test starts from
// the part records as constructed (RebuildPartStates).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "driver/demo.h"
#include "base/msgbox.h"
#include "base/timer.h"
#include "media/compose.h"
#include "media/datapack.h"
#include "media/png.h"
#include "parts/part_common.h"
#include "render3d/renderer.h"
#include "tests/parts_test_util.h"
#include "tests/test_util.h"

namespace {

const uint32_t kBlack = 0xFF000000u;

// A private Screen of the asked size with the pipeline started on it; the
// globals the parts read are restored afterwards.
class PartsFirstTest : public ::testing::Test {
protected:
    void UseScreen(int w, int h) {
        ReleaseScreen();
        ScreenWidth = w;
        ScreenHeight = h;
        ASSERT_EQ(AllocScreen(), 1);
        ownScreen_ = true;
        InitRenderer();
        Enable(R3D_TEXTURE);
    }
    void SetUp() override {
        savedScreen_ = SaveScreen();
        savedDelta_ = Timer.delta;
        savedPack_ = SavePack();
        UseScreen(64, 48);
        RebuildPartStates();
    }
    void TearDown() override {
        RebuildPartStates();
        ReleaseScreen();
        RestoreScreen(savedScreen_);
        Timer.delta = savedDelta_;
        RestorePack(savedPack_);
        InitRenderer();
    }
    void ReleaseScreen() {
        if (!ownScreen_) return;
        FreeImage(Screen);
        free(ScreenRows);
        ScreenRows = nullptr;
        ownScreen_ = false;
    }
    // The generated content of the build; false when it is not there.
    bool OpenContent() { return OpenBuildContent(); }
    // Fills the Screen with a pattern and returns a copy of it.
    std::vector<uint32_t> Pattern() {
        std::vector<uint32_t> p((size_t)Screen.width * Screen.height);
        for (size_t i = 0; i < p.size(); i++) p[i] = 0xFF000000u | (uint32_t)(i * 2654435761u >> 8);
        std::copy(p.begin(), p.end(), Screen.pixels);
        return p;
    }
    // What a part starts from: its render clears the Screen it does not
    // cover, whatever the Screen held.
    std::vector<uint32_t> Cleared() { return std::vector<uint32_t>((size_t)Screen.width * Screen.height, 0u); }
    std::vector<uint32_t> ScreenCopy() {
        return std::vector<uint32_t>(Screen.pixels, Screen.pixels + (size_t)Screen.width * Screen.height);
    }
    Image Wrap(std::vector<uint32_t>& v) {
        Image img;
        img.width = Screen.width;
        img.height = Screen.height;
        img.pixels = v.data();
        return img;
    }

private:
    SavedScreen savedScreen_;  // the whole Screen state, put back after the test
    float savedDelta_ = 0;
    SavedPack savedPack_;
    bool ownScreen_ = false;
};

int DistinctColours(const Image& img) {
    std::set<uint32_t> colours;
    for (int i = 0; i < img.width * img.height; i++) colours.insert(img.pixels[i] & 0xFFFFFF);
    return (int)colours.size();
}

void ReleaseGrid(TunnelGrid& grid) {
    free(grid.samples);
    free(grid.edgeDepth);
    free(grid.edgeAngle);
    grid = TunnelGrid();
}

#define REQUIRE_CONTENT()                                                  \
    do {                                                                   \
        if (!OpenContent()) GTEST_SKIP() << "no generated data.pak";       \
    } while (0)

}  // namespace

// ---- beat clocks --------------------------------------------------------------

TEST(BeatClockTest, StartsAtOneAndAResetTakesEffectOnTheNextAdvance) {
    BeatClock clock{kBeatClockStart};
    EXPECT_EQ(clock.seconds.load(), 1.0f);
    EXPECT_EQ(AdvanceBeatClock(clock, 0.25f), 1.25f);
    ResetBeatClock(clock);
    EXPECT_EQ(AdvanceBeatClock(clock, 0.01f), 0.01f);
    EXPECT_EQ(AdvanceBeatClock(clock, 0.5f), 0.51f);
}

TEST(BeatClockTest, AResetFromAnotherThreadIsNeverLost) {
    // The clock starts far above anything the advances below can reach
    // after a reset; a reset overwritten by a concurrent add would leave it
    // there.
    for (int round = 0; round < 200; round++) {
        BeatClock clock{1.0e6f};
        std::atomic<int> go{0};
        std::thread sync([&] {
            while (!go.load()) {
            }
            for (int spin = 0; spin < round * 10; spin++) std::atomic_signal_fence(std::memory_order_seq_cst);
            ResetBeatClock(clock);
        });
        go.store(1);
        for (int frame = 0; frame < 1000; frame++) AdvanceBeatClock(clock, 1.0f);
        sync.join();
        ASSERT_LE(clock.seconds.load(), 1000.0f) << "round " << round;
    }
}

// ---- parts 1 and 9 ------------------------------------------------------------------

TEST_F(PartsFirstTest, IntroIsBlackWithoutATriggerWhileTheSceneAnimates) {
    Timer.delta = 0.01f;
    for (int frame = 0; frame < 5; frame++) {
        Pattern();
        IntroPart.sync(2);  // not the trigger value
        IntroPart.render();
        for (int i = 0; i < Screen.width * Screen.height; i++) ASSERT_EQ(Screen.pixels[i], kBlack);
    }
    EXPECT_NEAR(IntroFirst.scene.time, 5 * 0.01f * 30.0f, 1e-4);
}

TEST_F(PartsFirstTest, IntroFadeFactorOnTheFirstFrameAfterATrigger) {
    // factor = trunc(255 - 255 * delta): the first frame has added its delta.
    struct Case {
        float delta;
        int factor;
    } cases[] = {{0.01f, 252}, {0.25f, 191}, {0.5f, 127}, {0.999f, 0}};
    // Over the cleared Screen of an empty scene the factor shows in the top
    // byte: (255 * (255 - factor)) >> 8.
    for (const Case& c : cases) {
        IntroPart.reset();  // the beat clock back at its start, 1.0
        Pattern();  // left over: the scene clears it
        std::vector<uint32_t> expected = Cleared();
        Image e = Wrap(expected);
        FadeToColor(e, c.factor, kBlack);
        IntroPart.sync(1);
        Timer.delta = c.delta;
        IntroPart.render();
        EXPECT_EQ(ScreenCopy(), expected) << "delta " << c.delta;
    }
}

TEST_F(PartsFirstTest, IntroBeatClockOfOneOrMoreFillsBlackInsteadOfFading) {
    IntroPart.sync(1);
    Timer.delta = 1.0f;  // the beat clock lands on exactly 1.0
    Pattern();
    IntroPart.render();
    // A fade with factor 0 would leave the top byte at 254.
    for (int i = 0; i < Screen.width * Screen.height; i++) ASSERT_EQ(Screen.pixels[i], kBlack);
    // A second trigger restarts the fade from full brightness.
    IntroPart.sync(1);
    Timer.delta = 0.01f;
    Pattern();
    std::vector<uint32_t> expected = Cleared();
    Image e = Wrap(expected);
    FadeToColor(e, 252, kBlack);
    IntroPart.render();
    EXPECT_EQ(ScreenCopy(), expected);
}

TEST_F(PartsFirstTest, Part9StartsItsOwnAnimationFromSceneTimeZero) {
    REQUIRE_CONTENT();
    IntroPart.init();
    OutroPart.init();
    ASSERT_GT(IntroFirst.scene.objectCount, 0);
    Timer.delta = 1.0f / 60.0f;
    IntroPart.render();
    SceneObject* a = IntroFirst.scene.objects;
    float firstFrameRotation[3] = {a->rotation[0], a->rotation[1], a->rotation[2]};
    IntroPart.sync(1);
    for (int frame = 0; frame < 90; frame++) IntroPart.render();
    // Part 9 begins where part 1 began.
    OutroPart.render();
    EXPECT_FLOAT_EQ(IntroLast.scene.time, 30.0f / 60.0f);
    for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(IntroLast.scene.objects->rotation[k], firstFrameRotation[k]);
    EXPECT_EQ(IntroLast.clocks.beat.seconds.load(), 1.0f + 1.0f / 60.0f);
    for (int i = 0; i < Screen.width * Screen.height; i++) ASSERT_EQ(Screen.pixels[i], kBlack);
}

// ---- part 2 ----------------------------------------------------------------------------

namespace {

// Part 2's record with a patterned texture; the record owns (and its
// rebuild releases) what is put into it.
struct TunnelsFixture {
    TunnelsState* state = &Tunnels;
    Image texture;
    TunnelsFixture() {
        RebuildState(Tunnels);
        state->grid = AllocTunnelGrid();
        texture = AllocImage(256, 256);
        for (int i = 0; i < 256 * 256; i++) texture.pixels[i] = 0xFF000000u | (uint32_t)(i * 40503u);
        state->texture = texture;
        state->offscreen = AllocImage(ScreenWidth, ScreenHeight);
    }
    // One tunnel alone at angle q, as the part draws it.
    std::vector<uint32_t> Tunnel(float q) {
        std::vector<uint32_t> px((size_t)ScreenWidth * ScreenHeight, 0);
        Image img;
        img.width = ScreenWidth;
        img.height = ScreenHeight;
        img.pixels = px.data();
        TunnelGrid grid = AllocTunnelGrid();
        DrawTunnel(img, texture, grid, TunnelViewAt(q));
        ReleaseGrid(grid);
        return px;
    }
};

}  // namespace

TEST_F(PartsFirstTest, TunnelsShowTheSecondTunnelAloneBeforeAnyTrigger) {
    TunnelsFixture t;
    Timer.delta = 0.01f;
    float clock = 0.0f;
    for (int frame = 0; frame < 3; frame++) {
        TunnelsPart.sync(2);  // ignored
        TunnelsPart.render();
        clock += 0.01f;
        float q = TunnelAngle(clock);
        EXPECT_EQ(ScreenCopy(), t.Tunnel(-q)) << frame;
        EXPECT_NE(ScreenCopy(), t.Tunnel(q));
    }
    EXPECT_EQ(t.state->clocks.clock, clock);
}

TEST_F(PartsFirstTest, TunnelsCrossfadeFromTheFirstTunnelAfterATrigger) {
    TunnelsFixture t;
    Timer.delta = 0.02f;
    for (int frame = 0; frame < 4; frame++) TunnelsPart.render();
    TunnelsPart.sync(1);
    Timer.delta = 0.01f;
    TunnelsPart.render();
    float q = TunnelAngle(t.state->clocks.clock);
    std::vector<uint32_t> expected = t.Tunnel(-q), first = t.Tunnel(q);
    Image e = Wrap(expected), f = Wrap(first);
    CrossfadeImage(e, f, 252);  // trunc((1 - 0.01) * 255), not 255
    EXPECT_EQ(ScreenCopy(), expected);
    // Half a second later the factor is trunc((1 - 0.51) * 255) = 124.
    Timer.delta = 0.5f;
    TunnelsPart.render();
    q = TunnelAngle(t.state->clocks.clock);
    expected = t.Tunnel(-q);
    first = t.Tunnel(q);
    e = Wrap(expected);
    f = Wrap(first);
    CrossfadeImage(e, f, 124);
    EXPECT_EQ(ScreenCopy(), expected);
}

// The overlay lies on the second tunnel and the crossfade then brings in
// the first tunnel over both: before a trigger the overlay shows in full;
// after one the frame is crossfade(second tunnel + overlay, first tunnel).
// Run with an offscreen image of the Screen's size (the band-by-band path)
// and with a wider one (the whole-image calls).
TEST_F(PartsFirstTest, TunnelsDrawTheOverlayBeforeTheCrossfade) {
    for (int wider = 0; wider < 2; wider++) {
        TunnelsFixture t;
        if (wider) {
            FreeImage(t.state->offscreen);
            t.state->offscreen = AllocImage(ScreenWidth + 8, ScreenHeight);
        }
        // Alpha 0, 255 and in between, colours from the position.
        Image overlay = AllocImage(ScreenWidth, ScreenHeight);
        for (int i = 0; i < ScreenWidth * ScreenHeight; i++) {
            uint32_t a = (uint32_t)(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : (i * 37) & 0xFF);
            overlay.pixels[i] = a << 24 | (uint32_t)(i * 2654435761u >> 8 & 0xFFFFFF);
        }
        overlay.hasAlpha = 1;
        t.state->overlay = overlay;
        Timer.delta = 0.02f;
        TunnelsPart.render();
        float q = TunnelAngle(t.state->clocks.clock);
        std::vector<uint32_t> expected = t.Tunnel(-q);
        Image e = Wrap(expected);
        DrawImage(e, overlay, 0, 0);
        EXPECT_EQ(ScreenCopy(), expected) << "before a trigger, wider " << wider;

        TunnelsPart.sync(1);
        Timer.delta = 0.25f;
        TunnelsPart.render();
        q = TunnelAngle(t.state->clocks.clock);
        expected = t.Tunnel(-q);
        std::vector<uint32_t> first = t.Tunnel(q);
        e = Wrap(expected);
        Image f = Wrap(first);
        DrawImage(e, overlay, 0, 0);
        CrossfadeImage(e, f, 191);  // trunc((1 - 0.25) * 255)
        EXPECT_EQ(ScreenCopy(), expected) << "after a trigger, wider " << wider;
    }
}

// ---- part 3 ---------------------------------------------------------------------------------

namespace {

// A scene with one object whose motion holds its z rotation at 10 degrees,
// so Update sets the rotation again on every frame.
void OneRotatingObject(Scene& scene) {
    Mesh* mesh = scene.AddMesh();
    SceneObject* object = scene.AddObject(mesh);
    Motion* motion = new Motion;
    for (int time : {0, 100000}) {
        MotionKey* key = motion->AddRotationKey();
        key->time = time;
        key->value[2] = 10.0f;
        key->curve = CURVE_LINEAR;
    }
    object->SetMotion(motion);
}

}  // namespace

TEST_F(PartsFirstTest, FaceSpinsAboutEightyDegreesPerTrigger) {
    FaceState* face = &Face;
    OneRotatingObject(face->scene);
    Timer.delta = 1.0f / 64.0f;  // exact in binary: 25 frames fall below 0.4 s
    for (int frame = 0; frame < 10; frame++) FacePart.render();
    EXPECT_EQ(face->clocks.spin, 0.0f);
    EXPECT_FLOAT_EQ(face->scene.objects->rotation[2], 10.0f);
    FacePart.sync(1);
    for (int frame = 0; frame < 40; frame++) FacePart.render();
    EXPECT_FLOAT_EQ(face->clocks.spin, 25 * 200.0f / 64.0f);  // 78.125 degrees
    EXPECT_FLOAT_EQ(face->scene.objects->rotation[2], 10.0f + 78.125f);
    FacePart.sync(3);  // ignored
    for (int frame = 0; frame < 10; frame++) FacePart.render();
    EXPECT_FLOAT_EQ(face->clocks.spin, 78.125f);
}

TEST_F(PartsFirstTest, FaceSecondTriggerWithinTheWindowRestartsIt) {
    FaceState* face = &Face;
    OneRotatingObject(face->scene);
    Timer.delta = 1.0f / 64.0f;
    FacePart.sync(1);
    for (int frame = 0; frame < 10; frame++) FacePart.render();
    FacePart.sync(1);
    for (int frame = 0; frame < 60; frame++) FacePart.render();
    EXPECT_FLOAT_EQ(face->clocks.spin, (10 + 25) * 200.0f / 64.0f);
}

// The render set-up each part draws with is checked over all nine parts in
// parts_table_test.cpp.

// The first mesh of parts 1, 3 and 4 as their init leaves it, by texture
// slot: part 1 wears tex3 with the environment map as its lightmap; part 3
// wears its environment map and keeps the lightmap its description gave it;
// part 4 wears tex3 as texture and as lightmap (slot 0 both).
TEST_F(PartsFirstTest, FirstMeshesAreWiredToTheirSlots) {
    REQUIRE_CONTENT();
    UseScreen(160, 120);
    auto slot = [](const Scene& scene, const TextureEntry* entry) {
        return entry ? (int)(entry - scene.textures) : -1;
    };
    IntroPart.init();
    IntroState* intro = &IntroFirst;
    Mesh* m = intro->scene.meshes;
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(intro->scene.textures[0].name, "tex3.png");
    EXPECT_STREQ(intro->scene.textures[1].name, "envmap.png");
    EXPECT_EQ(slot(intro->scene, m->surfaceTexture[0]), 0);
    EXPECT_EQ(slot(intro->scene, m->lightmap), 1);
    EXPECT_EQ(m->envMap, 1);

    // Part 3's lightmap: whatever the same description gives the mesh alone.
    auto bare = std::make_unique<Scene>();
    LoadSceneTexture(*bare, "envmap06.png");
    LoadSceneXML(*bare, "scene02.xml");
    ASSERT_NE(bare->meshes, nullptr);
    FacePart.init();
    FaceState* face = &Face;
    m = face->scene.meshes;
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(face->scene.textures[0].name, "envmap06.png");
    EXPECT_EQ(slot(face->scene, m->surfaceTexture[0]), 0);
    EXPECT_EQ(slot(face->scene, m->lightmap), slot(*bare, bare->meshes->lightmap));
    EXPECT_EQ(m->envMap, 1);

    DescriptionPart.init();
    DescriptionState* description = &Description;
    m = description->scene.meshes;
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(description->scene.textures[0].name, "tex3.png");
    EXPECT_STREQ(description->scene.textures[1].name, "envmap06.png");
    EXPECT_EQ(slot(description->scene, m->surfaceTexture[0]), 0);
    EXPECT_EQ(slot(description->scene, m->lightmap), 0);
    EXPECT_EQ(m->envMap, 1);
}

// ---- resolution variants ------------------------------------------------------------------------

TEST_F(PartsFirstTest, LayersLoadTheSmallFileAt320AndScaleTheFullOneElsewhere) {
    REQUIRE_CONTENT();
    // Different pictures under the two names show which file was taken.
    UseScreen(320, 240);
    Image small = LoadLayer("tal_desc.png", "face_320.png");
    Image face320 = DecodePNG(Pack.Load("face_320.png"));
    ASSERT_EQ(small.width, 320);
    ASSERT_EQ(small.height, 240);
    EXPECT_EQ(std::vector<uint32_t>(small.pixels, small.pixels + 320 * 240),
              std::vector<uint32_t>(face320.pixels, face320.pixels + 320 * 240));

    UseScreen(640, 480);
    Image full = LoadLayer("face.png", "tal_desc_320.png");
    Image face = DecodePNG(Pack.Load("face.png"));
    ASSERT_EQ(full.width, 640);
    ASSERT_EQ(full.height, 480);
    EXPECT_EQ(std::vector<uint32_t>(full.pixels, full.pixels + 640 * 480),
              std::vector<uint32_t>(face.pixels, face.pixels + 640 * 480));

    UseScreen(1280, 1024);
    Image large = LoadLayer("face.png", "face_320.png");
    EXPECT_EQ(large.width, 1280);
    EXPECT_EQ(large.height, 1024);
    EXPECT_EQ(large.pixels[(size_t)1023 * 1280 + 1279], face.pixels[479 * 640 + 639]);
    Image missing = LoadLayer("no_such.png", "no_such_320.png");
    EXPECT_TRUE(IsEmpty(missing));
    for (Image* img : {&small, &face320, &full, &face, &large}) FreeImage(*img);
}

// ---- with the real content ---------------------------------------------------------------------

TEST_F(PartsFirstTest, DescriptionIgnoresSyncEvents) {
    REQUIRE_CONTENT();
    UseScreen(160, 120);
    DescriptionPart.init();
    Timer.delta = 0.05f;
    std::vector<std::vector<uint32_t>> without;
    for (int frame = 0; frame < 12; frame++) {
        DescriptionPart.render();
        without.push_back(ScreenCopy());
    }
    DescriptionPart.reset();
    for (int frame = 0; frame < 12; frame++) {
        for (int value : {0, 1, 2, 3, -1}) DescriptionPart.sync(value);
        DescriptionPart.render();
        ASSERT_EQ(ScreenCopy(), without[frame]) << frame;
    }
    EXPECT_NE(without[0], without[11]);  // the scene moves
}

TEST_F(PartsFirstTest, PartsShowMovingPicturesWithTheirContent) {
    REQUIRE_CONTENT();
    UseScreen(160, 120);
    for (int n = 1; n <= 4; n++) PartTable[n - 1].init();
    Timer.delta = 1.0f / 30.0f;
    for (int n = 1; n <= 4; n++) {
        const DemoPart& p = PartTable[n - 1];
        std::vector<std::vector<uint32_t>> moments;
        for (int moment = 0; moment < 3; moment++) {
            for (int frame = 0; frame < 40; frame++) {
                ClearScreen();
                if (frame == 36) p.sync(1);  // a flash shortly before the look
                p.render();
            }
            EXPECT_GE(DistinctColours(Screen), 24) << p.name << " moment " << moment;
            moments.push_back(ScreenCopy());
        }
        EXPECT_NE(moments[0], moments[1]) << p.name;
        EXPECT_NE(moments[1], moments[2]) << p.name;
    }
}

// ---- content that is missing or holds no mesh ------------------------------------------------

TEST_F(PartsFirstTest, PartsWhoseScenesHoldNoMeshDrawWithoutOne) {
    // Scene descriptions with a camera only: the first-mesh wiring has
    // nothing to wire, and missing images leave empty layers and textures.
    ScopedDir dir;
    const std::string bare = "<demo>\r\n<scene>\r\n<camera>\r\n</camera>\r\n</scene>\r\n</demo>\r\n";
    for (const char* name : {"intro.xml", "scene02.xml", "scene03.xml"}) WriteFile(dir.path + "/" + name, bare);
    Pack.zip = nullptr;
    Pack.isOpen = 0;
    int savedBoxes = MessageBoxesEnabled;
    MessageBoxesEnabled = 0;
    for (int n = 1; n <= 4; n++) PartTable[n - 1].init();
    MessageBoxesEnabled = savedBoxes;
    EXPECT_EQ(IntroFirst.scene.meshes, nullptr);
    EXPECT_TRUE(IsEmpty(Tunnels.texture));
    EXPECT_TRUE(IsEmpty(Face.face));
    Timer.delta = 0.01f;
    IntroPart.sync(1);
    Pattern();
    std::vector<uint32_t> expected = Cleared();
    Image e = Wrap(expected);
    FadeToColor(e, 252, kBlack);
    IntroPart.render();
    EXPECT_EQ(ScreenCopy(), expected);
    // Without their pictures the tunnel, the face and the description leave
    // a cleared Screen.
    for (const DemoPart* part : {&TunnelsPart, &FacePart, &DescriptionPart}) {
        Pattern();
        part->render();
        EXPECT_EQ(ScreenCopy(), Cleared()) << part->name;
    }
}
