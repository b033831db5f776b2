// The upload video's frame: the whole factor and place chosen for the common
// upload sizes, and the enlargement against a plain per-pixel reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tools/capture/video_frame.h"

TEST(VideoFrame, FitChoosesTheLargestWholeFactorCentredOnEvenOffsets) {
    struct Case {
        int srcW, srcH, w, h, factor, left, top;
    };
    const Case cases[] = {
        {640, 480, 1920, 1080, 2, 320, 60},    // 1280x960
        {640, 480, 2560, 1440, 3, 320, 0},     // 1920x1440, the full height
        {640, 480, 3840, 2160, 4, 640, 120},   // 2560x1920
        {1024, 768, 3840, 2160, 2, 896, 312},  // 2048x1536
        {320, 240, 3840, 2160, 9, 480, 0},     // 2880x2160
        {640, 480, 640, 480, 1, 0, 0},         // exactly the show
        {640, 480, 642, 482, 1, 0, 0},         // one pixel each side: rounded down to even
        {640, 480, 646, 486, 1, 2, 2},         // three: 2, even
        {1280, 1024, 1920, 1080, 1, 320, 28},  // 1280x1024 fits once
        {640, 480, 638, 2000, 0, 0, 0},        // too narrow
        {640, 480, 2000, 478, 0, 0, 0},        // too low
    };
    for (const Case& c : cases) {
        VideoFrameLayout l = FitVideoFrame(c.srcW, c.srcH, c.w, c.h);
        SCOPED_TRACE(testing::Message() << c.srcW << "x" << c.srcH << " in " << c.w << "x" << c.h);
        EXPECT_EQ(l.width, c.w);
        EXPECT_EQ(l.height, c.h);
        EXPECT_EQ(l.factor, c.factor);
        if (c.factor) {
            EXPECT_EQ(l.left, c.left);
            EXPECT_EQ(l.top, c.top);
        }
    }
}

TEST(VideoFrame, ParseTakesEvenSizesOnly) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    };
    const Case cases[] = {
        {"3840x2160", true, 3840, 2160}, {"1920x1080", true, 1920, 1080}, {"2x2", true, 2, 2},
        {"8192x8192", true, 8192, 8192}, {"1921x1080", false, 0, 0},     {"1920x1081", false, 0, 0},
        {"1920x", false, 0, 0},          {"x1080", false, 0, 0},          {"1920x1080p", false, 0, 0},
        {"0x0", false, 0, 0},            {"-2x4", false, 0, 0},           {"8194x4", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        int w = -1, h = -1;
        EXPECT_EQ(ParseVideoSize(c.text, &w, &h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(w, c.w) << c.text;
            EXPECT_EQ(h, c.h) << c.text;
        } else {
            EXPECT_EQ(w, -1) << c.text;  // untouched
        }
    }
}

// Every frame pixel from first principles: inside the picture the source
// pixel (x - left) / k, (y - top) / k without its top byte; black elsewhere.
TEST(VideoFrame, ScaleMatchesThePerPixelReference) {
    std::mt19937 rng(24);
    struct Case {
        int srcW, srcH, w, h;
    };
    const Case cases[] = {{7, 5, 30, 22}, {13, 3, 40, 40}, {5, 9, 10, 18}, {1, 1, 6, 4},
                          {64, 48, 200, 150}, {11, 7, 12, 8}, {9, 9, 8, 8}};
    for (const Case& c : cases) {
        std::vector<uint32_t> src((size_t)c.srcW * c.srcH);
        for (uint32_t& p : src) p = rng();
        VideoFrameLayout l = FitVideoFrame(c.srcW, c.srcH, c.w, c.h);
        std::vector<uint32_t> frame((size_t)c.w * c.h, 0xDEADBEEFu);
        ScaleIntoVideoFrame(src.data(), c.srcW, c.srcH, l, frame.data());
        int inside = 0;
        for (int y = 0; y < c.h; y++) {
            for (int x = 0; x < c.w; x++) {
                uint32_t want = 0;
                int k = l.factor;
                if (k && x >= l.left && x < l.left + c.srcW * k && y >= l.top &&
                    y < l.top + c.srcH * k) {
                    want = src[(size_t)((y - l.top) / k) * c.srcW + (x - l.left) / k] & 0xFFFFFFu;
                    inside++;
                }
                ASSERT_EQ(frame[(size_t)y * c.w + x], want)
                    << c.srcW << "x" << c.srcH << " in " << c.w << "x" << c.h << " at " << x << ","
                    << y;
            }
        }
        EXPECT_EQ(inside, l.factor * l.factor * c.srcW * c.srcH);
    }
}
