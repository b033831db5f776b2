// A test fixture with the whole show loaded: a Screen of width_ x height_
// (160x120 unless a derived fixture names another size), the pipeline
// started as the driver starts it, the generated content pack open and
// every part initialised once, in show order. Everything is put back after
// the test; without a generated data.pak the test is skipped.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/screen.h"
#include "base/timer.h"
#include "parts/part_table.h"
#include "render3d/renderer.h"
#include "tests/test_util.h"

class LoadedPartsTest : public ::testing::Test {
protected:
    int width_ = 160, height_ = 120;  // the Screen's size
    void SetUp() override {
        savedDelta_ = Timer.delta;
        savedPack_ = SavePack();
        ScreenWidth = width_;
        ScreenHeight = height_;
        ASSERT_EQ(AllocScreen(), 1);
        ownScreen_ = true;
        InitRenderer();
        Enable(R3D_TEXTURE);
        if (!OpenBuildContent()) GTEST_SKIP() << "no generated data.pak";
        RebuildPartStates();
        for (const DemoPart& part : PartTable) part.init();
    }
    void TearDown() override {
        RebuildPartStates();
        if (ownScreen_) {
            FreeImage(Screen);
            free(ScreenRows);
        }
        Timer.delta = savedDelta_;
        RestorePack(savedPack_);
        InitRenderer();
    }
    static std::vector<uint32_t> ScreenCopy() {
        return std::vector<uint32_t>(Screen.pixels, Screen.pixels + (size_t)Screen.width * Screen.height);
    }

private:
    ScreenGuard screen_;  // puts the Screen state back after the test
    float savedDelta_ = 0;
    SavedPack savedPack_;
    bool ownScreen_ = false;
};
