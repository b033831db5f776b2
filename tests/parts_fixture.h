// A test fixture with the whole show loaded: a Screen of width_ x height_
// (160x120 unless a derived fixture names another size), the pipeline
// started as the driver starts it, the generated content pack open and
// every part initialised once, in show order. Everything is put back after
// the test; without a generated data.pak the test is skipped.
#pragma once
#include <gtest/gtest.h>
#include <unzip.h>

#include <cstdlib>
#include <vector>

#include "base/screen.h"
#include "base/timer.h"
#include "media/datapack.h"
#include "parts/part_table.h"
#include "render3d/renderer.h"
#include "tests/test_util.h"

class LoadedPartsTest : public ::testing::Test {
protected:
    int width_ = 160, height_ = 120;  // the Screen's size
    void SetUp() override {
        savedDelta_ = Timer.delta;
        savedZip_ = Pack.zip;
        savedOpen_ = Pack.isOpen;
        ScreenWidth = width_;
        ScreenHeight = height_;
        ASSERT_EQ(AllocScreen(), 1);
        ownScreen_ = true;
        InitRenderer();
        Enable(R3D_TEXTURE);
        Pack.zip = nullptr;
        Pack.isOpen = 0;
        if (Pack.Open(VORMARK_BUILD_DIR "/data.pak") != 1) GTEST_SKIP() << "no generated data.pak";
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
        if (Pack.zip && Pack.zip != savedZip_) unzClose((unzFile)Pack.zip);
        Pack.zip = savedZip_;
        Pack.isOpen = savedOpen_;
        InitRenderer();
    }
    static std::vector<uint32_t> ScreenCopy() {
        return std::vector<uint32_t>(Screen.pixels, Screen.pixels + (size_t)Screen.width * Screen.height);
    }

private:
    ScreenGuard screen_;  // puts the Screen state back after the test
    float savedDelta_ = 0;
    void* savedZip_ = nullptr;
    int savedOpen_ = 0;
    bool ownScreen_ = false;
};
