// The worker pool and the banded drawing on it: the pool hands out every row
// exactly once for any split, and every banded routine (the 2D operations,
// the display conversion, the zoom blurs, the tunnel, the rasterizer, whole
// frames of the parts) gives the same bits with any number of threads as
// with one. Under ThreadSanitizer (scripts/test-sanitizers.sh) these runs
// are also the pool's race check.
#include <gtest/gtest.h>
#include <unzip.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/timer.h"
#include "base/workers.h"
#include "display/convert.h"
#include "media/compose.h"
#include "media/datapack.h"
#include "parts/tunnel_raycast.h"
#include "parts/zoom_blur.h"
#include "render3d/raster_setup.h"
#include "tests/parts_fixture.h"
#include "tests/parts_test_util.h"
#include "tests/render3d_test_util.h"
#include "tests/test_util.h"

namespace {

// Runs the pool with `threads` drawing threads for its lifetime; the pool
// starts from the environment again afterwards.
struct ThreadsGuard {
    explicit ThreadsGuard(int threads) {
        StopWorkers();
        StartWorkers(threads);
    }
    ~ThreadsGuard() { StopWorkers(); }
};

// ---- the pool --------------------------------------------------------------

// What a dispatch saw: how often each row was handed out, and the bands.
struct Coverage {
    std::vector<std::atomic<int>> hits;
    std::atomic<int> bands{0};
    std::atomic<int> badBand{0};  // a band that was empty or out of range
    explicit Coverage(int rows) : hits((size_t)rows) {
        for (auto& h : hits) h = 0;
    }
};

void CountRows(void* c, int y0, int y1) {
    Coverage& cov = *(Coverage*)c;
    if (y0 < 0 || y1 > (int)cov.hits.size() || y0 >= y1) cov.badBand++;
    for (int y = y0; y < y1 && y < (int)cov.hits.size(); y++)
        if (y >= 0) cov.hits[(size_t)y]++;
    cov.bands++;
}

TEST(Workers, EveryRowExactlyOnceForEverySplit) {
    const int threadCounts[] = {1, 2, 3, 4, 7};
    const int rowCounts[] = {1, 2, 3, 5, 7, 64, 101, 240, 1023};
    for (int threads : threadCounts) {
        ThreadsGuard pool(threads);
        ASSERT_EQ(WorkerCount(), threads);
        for (int rows : rowCounts) {
            // Many dispatches in a row, so that helpers waking late meet the
            // next job.
            for (int round = 0; round < 40; round++) {
                Coverage cov(rows);
                RunBands(rows, CountRows, &cov);
                for (int y = 0; y < rows; y++)
                    ASSERT_EQ(cov.hits[(size_t)y].load(), 1)
                        << threads << " threads, " << rows << " rows, row " << y << ", round " << round;
                EXPECT_EQ(cov.badBand.load(), 0);
                int expectBands = rows < 2 || threads == 1 ? 1 : std::min(kBandsPerThread * threads, rows);
                ASSERT_EQ(cov.bands.load(), expectBands) << threads << " threads, " << rows << " rows";
            }
        }
    }
}

TEST(Workers, NoRowsCallsNothing) {
    ThreadsGuard pool(3);
    Coverage cov(1);
    RunBands(0, CountRows, &cov);
    RunBands(-5, CountRows, &cov);
    RunPixelBands(0, 640, CountRows, &cov);
    EXPECT_EQ(cov.bands.load(), 0);
}

// A band that dispatches again gets its inner rows on its own thread, all
// at once, and the outer dispatch still covers every row once.
struct Nested {
    Coverage outer{90};
    std::atomic<int> innerCalls{0};
    std::atomic<int> innerWrong{0};
};

void InnerBand(void* c, int y0, int y1) {
    Nested& n = *(Nested*)c;
    n.innerCalls++;
    if (y0 != 0 || y1 != 50) n.innerWrong++;
}

void OuterBand(void* c, int y0, int y1) {
    Nested& n = *(Nested*)c;
    CountRows(&n.outer, y0, y1);
    RunBands(50, InnerBand, &n);
}

TEST(Workers, BandsThatDispatchAgainRunTheInnerRowsThemselves) {
    ThreadsGuard pool(4);
    Nested n;
    RunBands(90, OuterBand, &n);
    for (int y = 0; y < 90; y++) ASSERT_EQ(n.outer.hits[(size_t)y].load(), 1) << y;
    EXPECT_EQ(n.innerCalls.load(), 4 * kBandsPerThread);
    EXPECT_EQ(n.innerWrong.load(), 0);
}

// While a frame is drawn the helpers keep asking for work instead of
// sleeping; dispatches that come after single-threaded gaps longer than the
// short spin still hand out every row once, and the pool stops and starts
// again while kept awake.
TEST(Workers, KeptAwakeThePoolStillSplitsEveryDispatchAndStops) {
    for (int threads : {1, 2, 4}) {
        ThreadsGuard pool(threads);
        for (int frame = 0; frame < 3; frame++) {
            KeepWorkersAwake(true);
            KeepWorkersAwake(true);  // twice is once
            for (int gapUs : {0, 300, 2000}) {
                std::this_thread::sleep_for(std::chrono::microseconds(gapUs));
                Coverage cov(240);
                RunBands(240, CountRows, &cov);
                for (int y = 0; y < 240; y++)
                    ASSERT_EQ(cov.hits[(size_t)y].load(), 1) << threads << " threads, gap " << gapUs;
                EXPECT_EQ(cov.bands.load(), threads == 1 ? 1 : kBandsPerThread * threads);
            }
            KeepWorkersAwake(false);
        }
        // Stopped while awake: the spinning helpers must see the stop (else
        // StopWorkers never returns), and the pool started again splits rows
        // as before.
        KeepWorkersAwake(true);
        StopWorkers();
        StartWorkers(threads);
        Coverage cov(64);
        RunBands(64, CountRows, &cov);
        for (int y = 0; y < 64; y++) ASSERT_EQ(cov.hits[(size_t)y].load(), 1);
    }
}

TEST(Workers, SmallImagesStayOnTheCaller) {
    ThreadsGuard pool(4);
    struct Case {
        int rows, width, bands;
    } cases[] = {{100, 100, 1}, {127, 129, 1}, {128, 128, 4 * kBandsPerThread},
                 {480, 640, 4 * kBandsPerThread}, {3, 10000, 3}};
    for (const Case& c : cases) {
        Coverage cov(c.rows);
        RunPixelBands(c.rows, c.width, CountRows, &cov);
        EXPECT_EQ(cov.bands.load(), c.bands) << c.rows << "x" << c.width;
        for (int y = 0; y < c.rows; y++) ASSERT_EQ(cov.hits[(size_t)y].load(), 1);
    }
}

TEST(Workers, ThreadCountFromTheEnvironment) {
    struct Case {
        const char* value;
        int threads;  // 0: ignored
    } cases[] = {{"1", 1}, {"2", 2}, {"64", 64}, {"0", 0},  {"65", 0},
                 {"-2", 0}, {"3x", 0}, {"", 0},  {" 3", 0}, {"abc", 0}};
    for (const Case& c : cases) EXPECT_EQ(ParseThreadCount(c.value), c.threads) << c.value;
    EXPECT_EQ(ParseThreadCount(nullptr), 0);

    StopWorkers();
    setenv("VORMARK_THREADS", "3", 1);
    EXPECT_EQ(WorkerCount(), 3);
    StopWorkers();
    unsetenv("VORMARK_THREADS");
    EXPECT_GE(WorkerCount(), 1);  // one per core
    StopWorkers();
}

// ---- banded routines: the same bits with 1 and with N threads ----------------

Image RandomImage(int w, int h, uint32_t seed) {
    Image img = AllocImage(w, h);
    std::mt19937 rng(seed);
    for (int i = 0; i < w * h; i++) img.pixels[i] = rng();
    return img;
}

std::vector<uint32_t> PixelsOf(const Image& img) {
    return std::vector<uint32_t>(img.pixels, img.pixels + (size_t)img.width * img.height);
}

// An operation on a fresh random image of the case's size; returns what it
// produced.
using Operation = std::function<std::vector<uint32_t>(int w, int h)>;

std::vector<uint32_t> WithThreads(int threads, const Operation& op, int w, int h) {
    ThreadsGuard pool(threads);
    return op(w, h);
}

std::vector<uint32_t> OnImage(int w, int h, const std::function<void(Image&)>& f) {
    Image img = RandomImage(w, h, (uint32_t)(w * 31 + h));
    f(img);
    std::vector<uint32_t> out = PixelsOf(img);
    FreeImage(img);
    return out;
}

std::vector<uint32_t> WithSource(int w, int h, int sw, int sh, bool alpha,
                                 const std::function<void(Image&, Image&)>& f) {
    Image src = RandomImage(sw, sh, 77);
    src.hasAlpha = alpha;
    Image img = RandomImage(w, h, (uint32_t)(w * 31 + h));
    f(img, src);
    std::vector<uint32_t> out = PixelsOf(img);
    FreeImage(img);
    FreeImage(src);
    return out;
}

struct NamedOperation {
    const char* name;
    Operation op;
};

std::vector<NamedOperation> BandedOperations() {
    std::vector<NamedOperation> ops;
    ops.push_back({"FillImage", [](int w, int h) { return OnImage(w, h, [](Image& i) { FillImage(i, 0x12345678); }); }});
    ops.push_back({"FadeToColor", [](int w, int h) {
                       return OnImage(w, h, [](Image& i) { FadeToColor(i, 200, 0xFF102030); });
                   }});
    ops.push_back({"CrossfadeImage", [](int w, int h) {
                       return WithSource(w, h, w, h, false, [](Image& d, Image& s) { CrossfadeImage(d, s, 99); });
                   }});
    ops.push_back({"CrossfadeImage of a smaller image", [](int w, int h) {
                       return WithSource(w, h, w - 3, h - 5, false,
                                         [](Image& d, Image& s) { CrossfadeImage(d, s, 255); });
                   }});
    ops.push_back({"AddImage", [](int w, int h) {
                       return WithSource(w, h, w, h, false, [](Image& d, Image& s) { AddImage(s, d); });
                   }});
    ops.push_back({"AddImage of a larger image", [](int w, int h) {
                       return WithSource(w, h, w + 7, h + 1, false, [](Image& d, Image& s) { AddImage(s, d); });
                   }});
    ops.push_back({"DrawImage opaque, clipped", [](int w, int h) {
                       return WithSource(w, h, w - 10, h - 10, false,
                                         [](Image& d, Image& s) { DrawImage(d, s, 17, -5); });
                   }});
    ops.push_back({"DrawImage alpha, clipped", [](int w, int h) {
                       return WithSource(w, h, w, h, true, [](Image& d, Image& s) { DrawImage(d, s, -9, 11); });
                   }});
    ops.push_back({"HorizontalZoomBlur", [](int w, int h) {
                       return OnImage(w, h, [](Image& i) { HorizontalZoomBlurImage(i, i.width / 3, 9000, 200); });
                   }});
    // The radial blur over centres at the middle, near and on the edges, and
    // steps from none to a whole one (where the quadrants read each other).
    const int steps[] = {0, 1, 3000, 40000, 65535, 65536};
    for (int step : steps) {
        ops.push_back({"RadialZoomBlur", [step](int w, int h) {
                           return OnImage(w, h, [step](Image& i) {
                               RadialZoomBlurImage(i, i.width / 2, i.height / 2, step, 230);
                               RadialZoomBlurImage(i, 1, i.height - 2, step, 100);
                               RadialZoomBlurImage(i, i.width - 1, 0, step, 255);
                               RadialZoomBlurImage(i, i.width / 5, i.height * 4 / 5, step, 7);
                           });
                       }});
    }
    ops.push_back({"ConvertFrame 16-bit", [](int w, int h) {
                       Image img = RandomImage(w, h, 5);
                       int pitch = w * 2 + 6;
                       std::vector<uint8_t> out((size_t)pitch * h, 0xAB);
                       ConvertFrame(Convert32To16RGB565, img.pixels, w, h, out.data(), pitch);
                       FreeImage(img);
                       std::vector<uint32_t> words(out.size() / 4 + 1, 0);
                       memcpy(words.data(), out.data(), out.size());
                       return words;
                   }});
    ops.push_back({"DrawTunnel", [](int w, int h) {
                       ScreenGuard guard(w, h);
                       Image tex = RandomImage(256, 256, 9);
                       Image target = RandomImage(w, h, 10);
                       TunnelGrid grid = AllocTunnelGrid();
                       DrawTunnel(target, tex, grid, TunnelViewAt(0.7f));
                       std::vector<uint32_t> out = PixelsOf(target);
                       free(grid.samples);
                       free(grid.edgeDepth);
                       free(grid.edgeAngle);
                       FreeImage(tex);
                       FreeImage(target);
                       return out;
                   }});
    return ops;
}

TEST(BandedDrawing, EveryOperationGivesTheSameBitsWithAnyThreadCount) {
    struct Size {
        int w, h;
    } sizes[] = {{321, 243}, {640, 480}, {133, 129}};
    for (const NamedOperation& op : BandedOperations()) {
        for (const Size& s : sizes) {
            std::vector<uint32_t> one = WithThreads(1, op.op, s.w, s.h);
            for (int threads : {2, 3, 4}) {
                std::vector<uint32_t> many = WithThreads(threads, op.op, s.w, s.h);
                ASSERT_EQ(one.size(), many.size());
                size_t differ = 0;
                for (size_t i = 0; i < one.size(); i++) differ += one[i] != many[i];
                EXPECT_EQ(differ, 0u) << op.name << " " << s.w << "x" << s.h << ", " << threads << " threads";
            }
        }
    }
}

// The rasterizer clipped to a band of rows: drawing a triangle band by band,
// split anywhere, writes exactly what drawing it whole writes, for steep,
// flat and thin triangles whose edge steps wrap past the rows above a band.
TEST(BandedDrawing, TrianglesDrawnBandByBandAreTheTrianglesDrawnWhole) {
    R3DScreen screen(203, 157);
    Image tex0 = RandomImage(256, 256, 21), tex1 = RandomImage(256, 256, 22);
    std::mt19937 rng(4321);
    std::uniform_real_distribution<float> x(0.5f, 202.0f), y(0.5f, 156.0f), uv(-40.0f, 300.0f);
    std::vector<std::array<PolyVertex, 3>> tris;
    for (int i = 0; i < 300; i++) {
        std::array<PolyVertex, 3> t;
        for (PolyVertex& v : t) v = SV(x(rng), y(rng), uv(rng), uv(rng), uv(rng), uv(rng));
        if (i % 5 == 0) t[1].sy = t[0].sy + 0.01f * (float)(i % 7);  // nearly flat
        if (i % 7 == 0) t[2].sx = t[0].sx + 0.3f;                    // thin and steep
        tris.push_back(t);
    }
    const int modes[][2] = {{R3D_COPY, R3D_MODULATE}, {R3D_AVERAGE, R3D_MODULATE_ADD}, {R3D_ALPHA, R3D_SELF_WEIGHTED}};
    const int splits[] = {1, 2, 37, 78, 79, 120, 156};
    for (const auto& m : modes) {
        for (bool twoLayers : {false, true}) {
            Image whole = RandomImage(203, 157, 1);
            SetRenderTarget(whole);
            SetRenderParam(R3D_BLEND_MODE, m[0]);
            SetRenderParam(R3D_LAYER_COMBINE, m[1]);
            RasterState state = RasterStateOf(Renderer);
            for (const auto& t : tris)
                twoLayers ? DrawTriangleTex2(state, tex0, tex1, t.data()) : DrawTriangleTex(state, tex0, t.data());
            for (int split : splits) {
                Image banded = RandomImage(203, 157, 1);
                SetRenderTarget(banded);
                RasterState top = RasterStateOf(Renderer), bottom = top;
                top.endRow = split;
                bottom.firstRow = split;
                for (const auto& t : tris)
                    for (const RasterState& band : {bottom, top})
                        twoLayers ? DrawTriangleTex2(band, tex0, tex1, t.data())
                                  : DrawTriangleTex(band, tex0, t.data());
                EXPECT_EQ(PixelsOf(banded), PixelsOf(whole))
                    << "mode " << m[0] << "/" << m[1] << (twoLayers ? " two layers" : " one layer") << ", split "
                    << split;
                FreeImage(banded);
            }
            FreeImage(whole);
        }
    }
    SetRenderTarget(Screen);
    FreeImage(tex0);
    FreeImage(tex1);
}

// A scene's set-up steps (clear, backdrop, overlay, fade) are taken band by
// band around the triangles, on every number of threads; the frame is that
// of the whole-image calls around a flush without them.
TEST(BandedDrawing, SetUpStepsAreTheWholeImageCallsAroundTheTriangles) {
    const int w = 321, h = 243;
    R3DScreen screen(w, h);
    Image backdrop = RandomImage(w - 30, h - 17, 31);  // smaller: the clear shows beside it
    Image overlay = RandomImage(w + 4, h + 5, 32);
    overlay.hasAlpha = 1;
    Image texture = RandomImage(256, 256, 33);
    int slot = AddTexture(256, 256, 4, texture.pixels);
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> xy(-170.0f, 170.0f), z(60.0f, 600.0f), uv(0.0f, 1.0f);
    std::vector<std::array<float, 11>> tris;  // corners and texture coordinates
    for (int i = 0; i < 80; i++) {
        std::array<float, 11> t;
        for (float& v : t) v = xy(rng);
        t[2] = z(rng);
        t[9] = uv(rng);
        t[10] = uv(rng);
        tris.push_back(t);
    }
    auto flush = [&](const RenderSetup& setup) {
        UseRenderSetup(setup);
        Enable(R3D_TEXTURE);
        SetTexture(slot);
        LoadIdentity();
        ClearPolygons();
        BeginTriangles();
        for (const auto& t : tris) {
            const float p[3][3] = {{t[0], t[1], t[2]}, {t[3], t[4], t[2] + t[5] * 0.1f}, {t[6], t[7], t[2] + t[8] * 0.1f}};
            SubmitTriangle(p, t[9], t[10]);
        }
        FlushPolygons();
    };
    struct Case {
        int clear;
        bool backdrop, overlay;
        int fade;
    } cases[] = {{1, false, false, 200}, {0, true, true, 0}, {1, true, true, -1}, {1, true, false, 255}, {0, false, false, -1}};
    for (const Case& c : cases) {
        RenderSetup plain = ScreenRenderSetup(R3D_ALPHA, R3D_MODULATE, 0);
        Image want = RandomImage(w, h, 40);
        plain.target = want;
        if (c.clear) FillImage(want, 0);
        if (c.backdrop) DrawImage(want, backdrop, 0, 0);
        flush(plain);
        if (c.overlay) DrawImage(want, overlay, 0, 0);
        if (c.fade >= 0) FadeToColor(want, c.fade, 0xFF204060u);
        ASSERT_GT(Renderer.sortCount, 10);
        RenderSetup steps = plain;
        steps.clearTarget = c.clear;
        if (c.backdrop) steps.backdrop = backdrop;
        if (c.overlay) steps.overlay = overlay;
        steps.fadeFactor = c.fade;
        steps.fadeColour = 0xFF204060u;
        for (int threads : {1, 3}) {
            ThreadsGuard pool(threads);
            Image got = RandomImage(w, h, 40);
            steps.target = got;
            flush(steps);
            EXPECT_EQ(PixelsOf(got), PixelsOf(want)) << "clear " << c.clear << ", backdrop " << c.backdrop
                                                     << ", overlay " << c.overlay << ", fade " << c.fade << ", "
                                                     << threads << " threads";
            FreeImage(got);
        }
        FreeImage(want);
    }
    UseRenderSetup(ScreenRenderSetup(R3D_COPY, R3D_MODULATE, 0));
    FreeImage(backdrop);
    FreeImage(overlay);
    FreeImage(texture);
}

// ---- whole frames of the parts ----------------------------------------------

// The show loaded on a 320x240 Screen; the pool is stopped after each test.
class BandedParts : public LoadedPartsTest {
protected:
    BandedParts() {
        width_ = 320;
        height_ = 240;
    }
    void TearDown() override {
        StopWorkers();
        LoadedPartsTest::TearDown();
    }
};

// The frames of a part from its start, with `threads` drawing threads:
// short frames with two beats, then long ones that reach its later stages.
std::vector<std::vector<uint32_t>> PartFrames(const DemoPart& part, int threads) {
    ThreadsGuard pool(threads);
    part.reset();
    std::vector<std::vector<uint32_t>> frames;
    for (int frame = 0; frame < 16; frame++) {
        Timer.delta = frame < 10 ? 0.07f : 1.3f;
        if (frame == 2 || frame == 6) part.sync(1);
        ClearScreen();
        part.render();
        frames.push_back(PixelsOf(Screen));
    }
    return frames;
}

TEST_F(BandedParts, EveryPartDrawsTheSameFramesOnOneAndOnFourThreads) {
    for (int n = 1; n <= kPartCount; n++) {
        const DemoPart& part = PartTable[n - 1];
        std::vector<std::vector<uint32_t>> one = PartFrames(part, 1);
        std::vector<std::vector<uint32_t>> four = PartFrames(part, 4);
        EXPECT_NE(one[1], one[9]) << part.name << ": the part moves";
        for (size_t f = 0; f < one.size(); f++) ASSERT_EQ(one[f], four[f]) << part.name << " frame " << f;
    }
}

}  // namespace
