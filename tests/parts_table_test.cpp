// The nine parts through their table entries with the generated content:
// each replays its frames exactly after a reset, and each draws the same
// whatever render set-up the part before it left, with the set-up of its own
// that the table below names.
#include <gtest/gtest.h>
#include <unzip.h>

#include <vector>

#include "base/msgbox.h"
#include "base/timer.h"
#include "driver/demo.h"
#include "media/compose.h"
#include "media/datapack.h"
#include "render3d/renderer.h"
#include "tests/parts_fixture.h"
#include "tests/parts_test_util.h"
#include "tests/test_util.h"

namespace {

class PartTableTest : public LoadedPartsTest {};

// Per part: its trigger value (0: none) and the set-up its last scene draw
// of a frame uses (-1: no scene, the pipeline is left as it was).
struct PartCase {
    int trigger;
    int blendMode, layerCombine, envMapLayer1;
};
const PartCase kCases[kPartCount] = {
    {1, R3D_COPY, R3D_MODULATE_ADD, 1},         // 1 intro
    {1, -1, -1, -1},                            // 2 tunnels
    {1, R3D_MODULATE_ADD, R3D_MODULATE_ADD, 0}, // 3 face
    {0, R3D_COPY, R3D_SELF_WEIGHTED, 1},        // 4 description
    {2, -1, -1, -1},                            // 5 greetings
    {1, R3D_COPY, R3D_MODULATE, 1},             // 6 wobble
    {0, R3D_COPY, R3D_AVERAGE, 1},              // 7 textscene
    {1, R3D_ALPHA, R3D_AVERAGE, 0},             // 8 mirror (main pass)
    {1, R3D_COPY, R3D_MODULATE_ADD, 1},         // 9 outro
};

// The frames of a run from where the part stands: short frames with two
// triggers, then long ones that reach the late fades of parts 7 and 8. The
// first `advanced` frames are only advanced (DemoPart.advance), not drawn;
// their pictures stay empty.
std::vector<std::vector<uint32_t>> RunFrames(const DemoPart& part, int trigger, int advanced = 0) {
    std::vector<std::vector<uint32_t>> frames;
    for (int frame = 0; frame < 24; frame++) {
        Timer.delta = frame < 14 ? 0.05f : 1.5f;
        if (trigger && (frame == 2 || frame == 9)) part.sync(trigger);
        if (frame < advanced) {
            part.advance();
            frames.emplace_back();
            continue;
        }
        ClearScreen();
        part.render();
        frames.push_back(std::vector<uint32_t>(Screen.pixels, Screen.pixels + (size_t)Screen.width * Screen.height));
    }
    return frames;
}

}  // namespace

TEST_F(PartTableTest, EveryPartReplaysItsFramesAfterAReset) {
    for (int n = 1; n <= kPartCount; n++) {
        const DemoPart& part = PartTable[n - 1];
        std::vector<std::vector<uint32_t>> first = RunFrames(part, kCases[n - 1].trigger);
        EXPECT_NE(first[1], first[13]) << part.name << ": the part moves";
        part.reset();
        std::vector<std::vector<uint32_t>> again = RunFrames(part, kCases[n - 1].trigger);
        for (size_t f = 0; f < first.size(); f++)
            ASSERT_EQ(first[f], again[f]) << part.name << " frame " << f;
    }
}

// A jump to a moment advances the part's frames before it without drawing
// them: the frames drawn after are those of a run that drew every frame,
// whether the advanced frames end before a trigger, on one, after one, or
// in the long frames of the late fades.
TEST_F(PartTableTest, AdvancedFramesLeaveTheStateRenderedFramesLeave) {
    for (int n = 1; n <= kPartCount; n++) {
        const DemoPart& part = PartTable[n - 1];
        ASSERT_NE(part.advance, nullptr) << part.name;
        part.reset();
        std::vector<std::vector<uint32_t>> drawn = RunFrames(part, kCases[n - 1].trigger);
        for (int advanced : {1, 2, 3, 10, 15, 20}) {
            part.reset();
            std::vector<std::vector<uint32_t>> jumped = RunFrames(part, kCases[n - 1].trigger, advanced);
            for (size_t f = (size_t)advanced; f < drawn.size(); f++)
                ASSERT_EQ(drawn[f], jumped[f]) << part.name << ": " << advanced << " frames advanced, frame " << f;
        }
    }
}

// Parts 1 and 9 are one module on two records: a reset of one leaves the
// other where it is.
TEST_F(PartTableTest, IntroAndOutroResetTheirOwnRecords) {
    Timer.delta = 0.25f;
    for (int frame = 0; frame < 4; frame++) {
        IntroPart.render();
        OutroPart.render();
    }
    float outroTime = IntroLast.scene.time;
    IntroPart.reset();
    EXPECT_EQ(IntroFirst.scene.time, 0.0f);
    EXPECT_EQ(IntroLast.scene.time, outroTime);
    EXPECT_GT(outroTime, 0.0f);
}

// Each part's frame is the same after a start-up pipeline and after one a
// part left in a set-up none of them uses; the scene parts leave their own
// set-up (with the Screen and its start-up viewport), the others leave the
// pipeline alone.
TEST_F(PartTableTest, EachPartDrawsWithItsOwnSetUpWhateverWasLeft) {
    Image elsewhere = AllocImage(8, 8);
    const RenderSetup scrambled = {elsewhere, R3D_SELF_WEIGHTED, 5, 1, 3.0f, 2.0f, 100, 60, 1, elsewhere, elsewhere,
                                   7, 0xFF00FF00u};
    Timer.delta = 0.3f;
    for (int n = 1; n <= kPartCount; n++) {
        const DemoPart& part = PartTable[n - 1];
        const PartCase& c = kCases[n - 1];
        UseRenderSetup(ScreenRenderSetup(R3D_COPY, R3D_MODULATE, 0));
        if (c.trigger) part.sync(c.trigger);
        ClearScreen();
        part.render();
        std::vector<uint32_t> clean = ScreenCopy();

        part.reset();
        UseRenderSetup(scrambled);
        Enable(R3D_ENVMAP);
        Enable(R3D_OUTLINE);
        if (c.trigger) part.sync(c.trigger);
        ClearScreen();
        part.render();
        EXPECT_EQ(ScreenCopy(), clean) << part.name;

        RenderSetup left = CurrentRenderSetup();
        RenderSetup want = c.blendMode < 0 ? scrambled : ScreenRenderSetup(c.blendMode, c.layerCombine, c.envMapLayer1);
        EXPECT_EQ(left.target.pixels, want.target.pixels) << part.name;
        EXPECT_EQ(left.blendMode, want.blendMode) << part.name;
        EXPECT_EQ(left.layerCombine, want.layerCombine) << part.name;
        EXPECT_EQ(left.envMapLayer1, want.envMapLayer1) << part.name;
        EXPECT_EQ(left.scaleX, want.scaleX) << part.name;
        EXPECT_EQ(left.scaleY, want.scaleY) << part.name;
        EXPECT_EQ(left.viewportWidth, want.viewportWidth) << part.name;
        EXPECT_EQ(left.viewportHeight, want.viewportHeight) << part.name;
        part.reset();
    }
    FreeImage(elsewhere);
}

// A Screen whose size is not whole 8x8 blocks (the tunnels draw in blocks).
class PartTableOddSizeTest : public PartTableTest {
protected:
    PartTableOddSizeTest() {
        width_ = 171;
        height_ = 101;
    }
};

// Nothing clears the Screen before a part's render: each draws its whole
// frame. Three frames of every part (with its trigger, so beat effects run)
// come out the same over a Screen of zeros and over one of leftover pixels;
// so does the black before the first part.
static void ExpectWholeFrames(std::vector<uint32_t> (*copy)()) {
    Timer.delta = 0.3f;
    for (int n = 0; n <= kPartCount; n++) {
        std::vector<uint32_t> frames[2];
        for (uint32_t leftover : {0u, 0x5A17C3E9u}) {
            if (n) PartTable[n - 1].reset();
            std::vector<uint32_t>& got = frames[leftover != 0];
            for (int frame = 0; frame < 3; frame++) {
                if (n && kCases[n - 1].trigger && frame == 1) PartTable[n - 1].sync(kCases[n - 1].trigger);
                FillImage(Screen, leftover);
                RenderPart(n);
                std::vector<uint32_t> shot = copy();
                got.insert(got.end(), shot.begin(), shot.end());
            }
        }
        EXPECT_EQ(frames[0], frames[1]) << PartName(n);
        if (n) PartTable[n - 1].reset();
    }
}

TEST_F(PartTableTest, EachPartDrawsItsWholeFrame) { ExpectWholeFrames(ScreenCopy); }

TEST_F(PartTableOddSizeTest, EachPartDrawsItsWholeFrame) { ExpectWholeFrames(ScreenCopy); }

