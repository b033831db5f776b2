// The music's sync thread against the main loop: OnSync runs on a thread of
// its own while parts render, CurrentPart advances under the main loop and
// beat clocks are reset while render adds to them. Every event must arrive
// (no lost part switch, no lost beat reset) and, under ThreadSanitizer
// (scripts/test-sanitizers.sh), without a data race.
#include <gtest/gtest.h>

#include <unzip.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "driver/demo.h"
#include "driver/music.h"
#include "base/timer.h"
#include "media/datapack.h"
#include "parts/face.h"
#include "parts/part_common.h"
#include "parts/part_table.h"
#include "tests/parts_test_util.h"
#include "render3d/renderer.h"
#include "tests/test_util.h"

namespace {

// A frame time that is exact in binary: a clock that was reset reads
// exactly kDelta after the next frame and never again before the next reset.
constexpr float kDelta = 1.0f / 64;
constexpr int kTrigger = 7;
// How long a wait for one event may take before it counts as lost: a limit
// that only catches a hang, far beyond a slow or busy machine.
constexpr auto kPatience = std::chrono::seconds(60);

// Nine stand-in parts that count what reaches them.
BeatClock Clocks[9];
std::atomic<int> Received[9];  // trigger values delivered to the part
std::atomic<int> Observed[9];  // frames that saw a freshly reset clock
std::atomic<int> Rendered[9];

template <int I>
void TestRender() {
    if (AdvanceBeatClock(Clocks[I], kDelta) == kDelta) Observed[I]++;
    Rendered[I]++;
}

template <int I>
void TestSync(int value) {
    if (value != kTrigger) return;
    ResetBeatClock(Clocks[I]);
    Received[I]++;
}

const DemoPart kTestParts[9] = {
    {nullptr, TestRender<0>, TestSync<0>, "test", nullptr, nullptr}, {nullptr, TestRender<1>, TestSync<1>, "test", nullptr, nullptr},
    {nullptr, TestRender<2>, TestSync<2>, "test", nullptr, nullptr}, {nullptr, TestRender<3>, TestSync<3>, "test", nullptr, nullptr},
    {nullptr, TestRender<4>, TestSync<4>, "test", nullptr, nullptr}, {nullptr, TestRender<5>, TestSync<5>, "test", nullptr, nullptr},
    {nullptr, TestRender<6>, TestSync<6>, "test", nullptr, nullptr}, {nullptr, TestRender<7>, TestSync<7>, "test", nullptr, nullptr},
    {nullptr, TestRender<8>, TestSync<8>, "test", nullptr, nullptr},
};

// Puts the process-wide state the loop uses aside and back.
class ConcurrencyTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 9; i++) saved_[i] = PartTable[i];
        savedPart_ = CurrentPart.load();
        savedDelta_ = Timer.delta;
    }
    void TearDown() override {
        for (int i = 0; i < 9; i++) PartTable[i] = saved_[i];
        CurrentPart.store(savedPart_);
        Timer.delta = savedDelta_;
    }
    DemoPart saved_[9];
    int savedPart_ = 0;
    float savedDelta_ = 0;
};

bool WaitFor(const std::atomic<int>& counter, int value) {
    auto until = std::chrono::steady_clock::now() + kPatience;
    while (counter.load() < value) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace

// Thousands of events from the sync thread while the main loop renders the
// current part every frame, as the demo does: each part gets every trigger
// sent while it was current, each reset is seen by a frame of that part,
// and the nine value-0 events take CurrentPart from 0 to past the last part.
TEST_F(ConcurrencyTest, SyncEventsFromAnotherThreadReachTheCurrentPart) {
    constexpr int kTriggersPerPart = 400;
    for (int i = 0; i < 9; i++) {
        PartTable[i] = kTestParts[i];
        Clocks[i].seconds.store(kBeatClockStart);
        Received[i] = Observed[i] = Rendered[i] = 0;
    }
    CurrentPart.store(0);
    std::atomic<bool> lost{false}, musicDone{false};

    std::thread music([&] {
        OnSync(0, 0, kTrigger, 0);  // before the first part: dropped
        for (int part = 1; part <= 9 && !lost; part++) {
            OnSync(0, 0, 0, 0);  // the next part, in the middle of some frame
            for (int k = 1; k <= kTriggersPerPart && !lost; k++) {
                OnSync(0, 0, kTrigger, 0);
                OnSync(0, 0, kTrigger + 1, 0);  // not this part's trigger
                // The next trigger only after a frame saw this one, so that
                // every reset is checked on its own.
                if (!WaitFor(Observed[part - 1], k)) lost = true;
            }
        }
        OnSync(0, 0, 0, 0);  // past the ninth part: the demo ends
        musicDone = true;
    });

    // The loop runs until the music thread is done; it gives up only when no
    // event has reached any part for kPatience (a hang), however long the
    // whole exchange takes on a busy machine or under a sanitizer.
    auto lastMove = std::chrono::steady_clock::now();
    int lastSeen = -1;
    int frames = 0;
    while (CurrentPart.load() <= 9 && !musicDone.load()) {
        RenderPart(CurrentPart.load());
        frames++;
        if (frames % 256 != 0) continue;
        int seen = CurrentPart.load();
        for (int i = 0; i < 9; i++) seen += Received[i].load() + Observed[i].load();
        auto now = std::chrono::steady_clock::now();
        if (seen != lastSeen) {
            lastSeen = seen;
            lastMove = now;
        } else if (now - lastMove > kPatience) {
            break;
        }
    }
    music.join();

    EXPECT_FALSE(lost) << "a beat reset was never seen by a frame";
    EXPECT_EQ(CurrentPart.load(), 10);
    for (int i = 0; i < 9; i++) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(Received[i].load(), kTriggersPerPart);
        EXPECT_EQ(Observed[i].load(), kTriggersPerPart);
        EXPECT_GE(Rendered[i].load(), kTriggersPerPart);
    }
    EXPECT_GT(frames, 9 * kTriggersPerPart);
}

// Resets that land at any moment of the add, without waiting for a frame:
// the clock never grows past the frames rendered since the last reset (a
// reset overwritten by a late add would let it run on from its old value).
TEST_F(ConcurrencyTest, BeatClockResetsLandingDuringAddsAreKept) {
    BeatClock clock{kBeatClockStart};
    std::atomic<int> resets{0};
    std::atomic<bool> done{false};
    std::thread music([&] {
        for (int i = 0; i < 20000; i++) {
            ResetBeatClock(clock);
            resets++;
            if (i % 64 == 0) std::this_thread::yield();
        }
        done = true;
    });
    int frames = 0;
    float previous = kBeatClockStart;
    int violations = 0;
    while (!done.load()) {
        float now = AdvanceBeatClock(clock, kDelta);
        // Either the clock went on from its previous value or a reset came
        // in between: then it is back at most one frame from 0.
        if (now != previous + kDelta && now > kDelta) violations++;
        previous = now;
        frames++;
    }
    music.join();
    EXPECT_EQ(violations, 0);
    EXPECT_EQ(resets.load(), 20000);
    EXPECT_GT(frames, 0);
}

// The real part 3 with its content renders while its trigger arrives from
// another thread thousands of times; the beat spin runs.
TEST_F(ConcurrencyTest, RealPartRendersWhileItsTriggerArrives) {
    std::string pak = std::string(VORMARK_BUILD_DIR) + "/data.pak";
    void* savedZip = Pack.zip;
    int savedOpen = Pack.isOpen;
    Pack.zip = nullptr;
    Pack.isOpen = 0;
    if (!Pack.Open(pak.c_str())) {
        Pack.zip = savedZip;
        Pack.isOpen = savedOpen;
        GTEST_SKIP() << "the generated content is not built";
    }
    {
    ScreenGuard screen(64, 48);
    ASSERT_EQ(AllocScreen(), 1);
    InitRenderer();
    RebuildState(Face);
    FacePart.init();
    Timer.delta = kDelta;
    CurrentPart.store(3);
    float spinBefore = Face.clocks.spin;

    std::atomic<bool> done{false};
    std::thread music([&] {
        for (int i = 0; i < 3000; i++) {
            OnSync(0, 0, 1, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        done = true;
    });
    int frames = 0;
    while (!done.load() || frames <= 10) {
        ClearScreen();
        RenderPart(CurrentPart.load());
        frames++;
    }
    music.join();
    EXPECT_GT(frames, 10);
    EXPECT_GT(Face.clocks.spin, spinBefore);  // beats arrived and were seen

    RebuildState(Face);
    FreeImage(Screen);
    free(ScreenRows);
    }
    InitRenderer();
    if (Pack.zip) unzClose((unzFile)Pack.zip);
    Pack.zip = savedZip;
    Pack.isOpen = savedOpen;
}
