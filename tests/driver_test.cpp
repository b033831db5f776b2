// The frame timer on a controlled clock, the stepping machine from start-up
// to the show's end, the loading fade, the loading image choice per
// resolution, and the part dispatch.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "driver/demo.h"
#include "driver/present.h"
#include "base/timer.h"
#include "driver/demo_step.h"
#include "driver/music.h"
#include "media/compose.h"
#include "media/datapack.h"
#include "base/msgbox.h"
#include "parts/part_common.h"
#include "parts/part_table.h"
#include "render3d/renderer.h"
#include "scene/scene.h"
#include "tests/test_util.h"

// A clock under the test's control: counts are microseconds; every read
// returns the current value and then moves it on by fakeStep.
static int64_t fakeNow = 0;
static int64_t fakeStep = 0;
static int64_t FakeClock(int64_t* countsPerSecond) {
    if (countsPerSecond) *countsPerSecond = 1000000;
    int64_t now = fakeNow;
    fakeNow += fakeStep;
    return now;
}

struct TimerFixture : testing::Test {
    FrameTimer timer;
    void SetUp() override {
        fakeNow = 5000000;
        fakeStep = 0;
        timer.clock = FakeClock;
    }
};

TEST_F(TimerFixture, FirstTickGivesTheTimeSinceStart) {
    timer.Start();
    EXPECT_EQ(timer.delta, 0.0f);
    fakeNow += 1500;  // 1.5 ms later
    timer.Tick();
    EXPECT_FLOAT_EQ(timer.delta, 0.0015f);
}

TEST_F(TimerFixture, TickWaitsUntilTheFloatTimeMovesSoDeltaIsNeverZero) {
    timer.Start();
    fakeNow += 2000000;
    timer.Tick();
    // The clock now moves one microsecond per read: at 2 s a float step is
    // about 0.24 us, so each tick sees a later float time.
    fakeStep = 1;
    for (int i = 0; i < 1000; i++) {
        timer.Tick();
        ASSERT_GT(timer.delta, 0.0f);
    }
    // Far from the start a microsecond is below the float step: the tick
    // spins over several reads instead of returning 0.
    fakeNow += 3600LL * 1000000;
    timer.Tick();
    for (int i = 0; i < 100; i++) {
        timer.Tick();
        ASSERT_GT(timer.delta, 0.0f);
    }
}

TEST_F(TimerFixture, LongStallGivesOneLargeDelta) {
    timer.Start();
    fakeNow += 1000;
    timer.Tick();
    fakeNow += 7000000;
    timer.Tick();
    EXPECT_NEAR(timer.delta, 7.0f, 1e-5);
}

TEST(LoadingFade, FactorFallsFrom255AndNeverGoesNegative) {
    struct Case { float t; int factor; } cases[] = {
        {0.0f, 255}, {0.5f, 130}, {0.999f, 5}, {1.0f, 5}, {1.02f, 0}, {1.5f, 0}, {30.0f, 0}};
    for (const Case& c : cases) EXPECT_EQ(LoadingFadeFactor(c.t), c.factor) << c.t;
}

static std::vector<uint32_t> presentedFirstPixel;
static void RecordFrame() { presentedFirstPixel.push_back(Screen.pixels[0]); }

// Runs the machine's fade from its first frame to its last. The machine owns
// the loading image and frees it when the fade ends.
static void RunFade(Image loading) {
    Demo = DemoMachine{};
    Demo.stage = DEMO_FADE;
    Demo.loading = loading;
    int steps = 0;
    while (Demo.stage == DEMO_FADE && steps++ < 10000) DemoStep();
    EXPECT_EQ(Demo.stage, DEMO_BLACK);
    EXPECT_TRUE(IsEmpty(Demo.loading));
    Demo = DemoMachine{};
}

struct ScreenFixture : testing::Test {
    void SetUp() override {
        ScreenWidth = 32;
        ScreenHeight = 24;
        ASSERT_EQ(AllocScreen(), 1);
        presentedFirstPixel.clear();
        PresentHook = RecordFrame;
        fakeNow = 0;
        Timer.clock = FakeClock;
    }
    void TearDown() override {
        PresentHook = nullptr;
        Timer.clock = MonotonicClock;
        FreeImage(Screen);
        free(ScreenRows);
        ScreenRows = nullptr;
        ScreenWidth = 640;
        ScreenHeight = 480;
    }
};

TEST_F(ScreenFixture, AllocScreenFillsTheRowTable) {
    EXPECT_EQ(Screen.width, 32);
    EXPECT_EQ(Screen.height, 24);
    for (int y = 0; y < 24; y++) EXPECT_EQ(ScreenRows[y], y * 32);
}

TEST_F(ScreenFixture, FadeGoesFromTheImageToBlackOverOneSecond) {
    Image white = AllocImage(32, 24);
    FillImage(white, 0xFFFFFFFF);
    // Each clock read moves 0.1 s on: Start reads once, each Tick once.
    fakeStep = 100000;
    RunFade(white);
    // Ten frames of 0.1 s; t reaches 1.0 (within float rounding) on the
    // tenth or eleventh.
    ASSERT_GE(presentedFirstPixel.size(), 10u);
    ASSERT_LE(presentedFirstPixel.size(), 11u);
    uint32_t previous = 0xFFFFFFFF;
    for (uint32_t p : presentedFirstPixel) {
        EXPECT_LT(p & 0xFF, previous & 0xFF);  // darker every frame
        previous = p;
    }
    // First frame: t = 0.1, factor 230: 255 * 230 >> 8 = 229.
    EXPECT_EQ(presentedFirstPixel.front() & 0xFF, 229u);
    // The last frame is drawn with a factor of at most 5.
    EXPECT_LE(presentedFirstPixel.back() & 0xFF, 5u);
}

TEST_F(ScreenFixture, OneLongFrameEndsTheFadeBlackNotWrapped) {
    Image white = AllocImage(32, 24);
    FillImage(white, 0xFFFFFFFF);
    fakeStep = 1500000;  // a 1.5 s frame
    RunFade(white);
    ASSERT_EQ(presentedFirstPixel.size(), 1u);
    // Factor 0 with black: colour bytes 0 (a negative factor's low byte
    // would have drawn the image almost unfaded).
    EXPECT_EQ(presentedFirstPixel[0] & 0xFFFFFF, 0u);
}

TEST(LoadingImage, ChoosesTheFileAndScaleByResolution) {
    ScopedDir dir;
    // Solid images stand in for the real content; sizes are what matter.
    auto png = [](int w, int h) {
        std::string cmd = "convert -size " + std::to_string(w) + "x" + std::to_string(h) +
                          " xc:#336699 PNG24:img.png";
        return system(cmd.c_str()) == 0;
    };
    if (!png(640, 480)) GTEST_SKIP() << "ImageMagick's convert is not installed";
    rename("img.png", "load.png");
    ASSERT_TRUE(png(320, 240));
    rename("img.png", "load_320.png");
    struct Case { int w, h, iw, ih; } cases[] = {
        {320, 240, 320, 240}, {640, 480, 640, 480}, {1024, 768, 1024, 768},
        {1152, 864, 1151, 863}, {1280, 1024, 1280, 1024}};
    for (const Case& c : cases) {
        ScreenWidth = c.w;
        ScreenHeight = c.h;
        Image img = LoadLoadingImage();
        EXPECT_EQ(img.width, c.iw) << c.w;
        EXPECT_EQ(img.height, c.ih) << c.w;
        FreeImage(img);
    }
    ScreenWidth = 640;
    ScreenHeight = 480;
}

static int renderCalls[10], syncValues[10];
template <int N> static void CountRender() { renderCalls[N]++; }
template <int N> static void TakeSync(int v) { syncValues[N] = v; }

TEST(PartDispatch, OnlyPartsOneToNineAreCalled) {
    DemoPart saved[9];
    for (int i = 0; i < 9; i++) saved[i] = PartTable[i];
    PartTable[0] = {nullptr, CountRender<1>, TakeSync<1>, "one", nullptr, nullptr};
    PartTable[8] = {nullptr, CountRender<9>, TakeSync<9>, "nine", nullptr, nullptr};
    for (int n : {-1, 0, 1, 9, 10, 11}) RenderPart(n);
    SyncPart(0, 3);
    SyncPart(1, 4);
    SyncPart(9, 5);
    SyncPart(10, 6);
    EXPECT_EQ(renderCalls[1], 1);
    EXPECT_EQ(renderCalls[9], 1);
    EXPECT_EQ(syncValues[1], 4);
    EXPECT_EQ(syncValues[9], 5);
    for (int i = 0; i < 9; i++) PartTable[i] = saved[i];
}

// The whole machine with stand-in parts, in an empty folder (no pack, no
// module): every step does one thing and returns, so a host's frame loop
// never waits inside a stage.
static int initCalls[9], showRenders;
template <int N> static void CountInit() { initCalls[N]++; }
static void CountShowRender() { showRenders++; }
static void IgnoreSync(int) {}

TEST_F(ScreenFixture, DemoStepRunsOneStageStepAtATime) {
    ScopedDir dir;
    FreeImage(Screen);  // the machine's first step allocates its own
    free(ScreenRows);
    ScreenRows = nullptr;
    DemoPart saved[9];
    for (int i = 0; i < 9; i++) saved[i] = PartTable[i];
    void (*inits[9])() = {CountInit<0>, CountInit<1>, CountInit<2>, CountInit<3>, CountInit<4>,
                          CountInit<5>, CountInit<6>, CountInit<7>, CountInit<8>};
    for (int i = 0; i < 9; i++) {
        initCalls[i] = 0;
        PartTable[i] = {inits[i], CountShowRender, IgnoreSync, "stand-in", nullptr, nullptr};
    }
    showRenders = 0;
    fakeStep = 250000;  // every clock read moves a quarter second on
    Demo = DemoMachine{};
    Demo.offlineMusic = 1;

    // Start-up: the Screen is allocated and the (here empty) loading image
    // presented once.
    ASSERT_EQ(DemoStep(), 1);
    EXPECT_EQ(Demo.stage, DEMO_LOADING);
    EXPECT_EQ(Screen.width, 32);
    EXPECT_EQ(presentedFirstPixel.size(), 1u);
    // Loading: one part's init per step, in order, nothing presented.
    for (int i = 0; i < 9; i++) {
        ASSERT_EQ(Demo.stage, DEMO_LOADING) << i;
        ASSERT_EQ(DemoStep(), 1);
        for (int j = 0; j < 9; j++) EXPECT_EQ(initCalls[j], j <= i ? 1 : 0) << i << " " << j;
    }
    EXPECT_EQ(presentedFirstPixel.size(), 1u);
    EXPECT_EQ(Demo.stage, DEMO_FADE);
    EXPECT_EQ(CurrentPart.load(), 0);
    // The fade: a frame per step until its second is used up (a quarter
    // second per frame: four or five frames).
    int fadeFrames = 0;
    while (Demo.stage == DEMO_FADE && fadeFrames < 100) {
        ASSERT_EQ(DemoStep(), 1);
        fadeFrames++;
    }
    EXPECT_GE(fadeFrames, 4);
    EXPECT_LE(fadeFrames, 5);
    EXPECT_EQ(presentedFirstPixel.size(), 1u + fadeFrames);
    // One black frame, and the music is set up (here: no module).
    ASSERT_EQ(DemoStep(), 1);
    EXPECT_EQ(Demo.stage, DEMO_SHOW);
    EXPECT_EQ(presentedFirstPixel.size(), 2u + fadeFrames);
    EXPECT_EQ(presentedFirstPixel.back(), 0u);
    // The show: before the first part nothing is rendered; part 1 renders.
    ASSERT_EQ(DemoStep(), 1);
    EXPECT_EQ(showRenders, 0);
    CurrentPart = 1;
    ASSERT_EQ(DemoStep(), 1);
    EXPECT_EQ(showRenders, 1);
    // Past the last part the next step ends the show without drawing.
    CurrentPart = 10;
    size_t presented = presentedFirstPixel.size();
    EXPECT_EQ(DemoStep(), 0);
    EXPECT_EQ(Demo.stage, DEMO_OVER);
    EXPECT_EQ(showRenders, 1);
    EXPECT_EQ(presentedFirstPixel.size(), presented);
    EXPECT_EQ(DemoStep(), 0);  // and stays over

    StopMusic();
    CurrentPart = 0;
    Demo = DemoMachine{};
    for (int i = 0; i < 9; i++) PartTable[i] = saved[i];
}

// A part whose scene description cannot be used: the loader returns the
// error to the part, the loading step shows it (the line on stdout, the box
// text on stderr) and the machine is over with status 255, in this process;
// the parts after it are not loaded.
static Scene* damagedScene;
static void LoadDamagedScene() { LoadSceneXML(*damagedScene, "damaged.xml"); }

TEST_F(ScreenFixture, DemoStepEndsOnAPartsSceneError) {
    ScopedDir dir;
    WriteFile("damaged.xml", "<demo>\r\n<scene>\r\n</scene>\r\n<object name=\"o\"/>\r\n</demo>\r\n");
    FreeImage(Screen);
    free(ScreenRows);
    ScreenRows = nullptr;
    DemoPart saved[kPartCount];
    for (int i = 0; i < kPartCount; i++) saved[i] = PartTable[i];
    void (*inits[kPartCount])() = {CountInit<0>, LoadDamagedScene, CountInit<2>, CountInit<3>, CountInit<4>,
                          CountInit<5>, CountInit<6>, CountInit<7>, CountInit<8>};
    for (int i = 0; i < kPartCount; i++) {
        initCalls[i] = 0;
        PartTable[i] = {inits[i], CountShowRender, IgnoreSync, "stand-in", nullptr, nullptr};
    }
    Scene scene;
    damagedScene = &scene;
    int savedBoxes = MessageBoxesEnabled;
    MessageBoxesEnabled = 0;
    Demo = DemoMachine{};
    Demo.offlineMusic = 1;

    ASSERT_EQ(DemoStep(), 1);  // start-up
    ASSERT_EQ(DemoStep(), 1);  // part 1
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int more = DemoStep();     // part 2: its description fails
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(more, 0);
    EXPECT_EQ(Demo.stage, DEMO_OVER);
    EXPECT_EQ(Demo.exitStatus, 255);
    EXPECT_NE(out.find("XML: error in the scene description damaged.xml; the program ends"),
              std::string::npos) << out;
    EXPECT_NE(err.find("Error in XML:  <object> without a scene ????"), std::string::npos) << err;
    EXPECT_EQ(DemoStep(), 0);  // and stays over
    for (int i = 2; i < 9; i++) EXPECT_EQ(initCalls[i], 0) << i;

    MessageBoxesEnabled = savedBoxes;
    PartLoadError = XmlError();
    Demo = DemoMachine{};
    for (int i = 0; i < 9; i++) PartTable[i] = saved[i];
}

// The process's address space now, in bytes (Linux).
static size_t AddressSpaceBytes() {
    size_t pages = 0;
    if (FILE* f = fopen("/proc/self/statm", "r")) {
        if (fscanf(f, "%zu", &pages) != 1) pages = 0;
        fclose(f);
    }
    return pages * (size_t)sysconf(_SC_PAGESIZE);
}

// A machine short of memory: the start-up step must end the show with the
// reason for the host to tell, not abort, and leave no pool half made. The
// child process gets an address-space limit a little above what it already
// uses, so the next large blocks fail. Each case needs a process of its own
// (the polygon pools are allocated once per process).
struct ShortOfMemoryCase {
    int width, height;  // the Screen asked for
    size_t slack;       // bytes the child may still map
    int failure;        // the DemoFailure expected
    const char* text;   // and what the host is given to say
};

// In the child: the limit, the start-up step, its reason on stderr; exits 0
// when the step ended the show with the expected failure and, for the pools,
// left none of them allocated.
[[noreturn]] static void StartShortOfMemory(const ShortOfMemoryCase& c) {
    ReleaseRenderer();  // a forked child may have inherited the pools
    ScreenWidth = c.width;
    ScreenHeight = c.height;
    Demo = DemoMachine{};
    Demo.offlineMusic = 1;
    alarm(60);  // a child that hangs instead of failing is a failure too
    rlimit limit = {AddressSpaceBytes() + c.slack, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(20);
    int more = DemoStep();
    bool clean = Renderer.pool == nullptr && Renderer.polyTexture0 == nullptr &&
                 Renderer.inputs == nullptr && Renderer.fanFeedback == nullptr;
    fprintf(stderr, "%s\n", DemoFailureText(Demo));
    bool ok = more == 0 && Demo.stage == DEMO_OVER && Demo.failed == c.failure &&
              (c.failure != DEMO_NO_POLYGON_POOL || clean);
    _exit(ok ? 0 : 10);
}

// A machine short of memory: the start-up step must end the show with the
// reason for the host to tell, not abort, and leave no pool half made. The
// child process gets an address-space limit a little above what it already
// uses, so the next large blocks fail.
TEST(DemoStart, ShortOfMemoryEndsTheShowWithTheReason) {
    const ShortOfMemoryCase cases[] = {
        // 20 MB of Screen with 1 MB to spare.
        {2560, 2048, 1u << 20, DEMO_NO_SCREEN, "cannot allocate a 2560x2048 screen"},
        // The 320x240 Screen fits in 4 MB, the 13 MB of polygon pools do not.
        {320, 240, 4u << 20, DEMO_NO_POLYGON_POOL, "cannot allocate the 3D pipeline's polygon pools"},
    };
    const char* runner = getenv("VORMARK_RUNNER");
    if (runner && *runner)
        GTEST_SKIP() << "qemu-user keeps address-space limits from its guest: nothing would fail";
    UseSafeDeathTests();
    for (const ShortOfMemoryCase& c : cases)
        EXPECT_EXIT(StartShortOfMemory(c), testing::ExitedWithCode(0), c.text) << c.text;
}

TEST(PartTable, EveryPartHasItsShortName) {
    const char* names[] = {"intro", "tunnels", "face", "description", "greetings",
                           "wobble", "textscene", "mirror", "outro"};
    for (int n = 1; n <= 9; n++) EXPECT_STREQ(PartName(n), names[n - 1]) << n;
    EXPECT_STREQ(PartName(0), "black");
    EXPECT_STREQ(PartName(10), "end");
}
