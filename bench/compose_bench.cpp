// Every whole-image 2D operation at 640x480 and 1280x1024, each timed next
// to a memcpy of the image's bytes (see against_memcpy.h).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "bench/against_memcpy.h"
#include "driver/demo.h"
#include "media/compose.h"

namespace {

// Owns its pixel block for the length of one benchmark. Copying one would make two destructors
// free the same block, so keep it a local and pass img on.
struct BenchImage {
    Image img;
    BenchImage(int w, int h, uint32_t seed, bool alpha = false) : img(AllocImage(w, h)) {
        // A fixed seed gives the same pixels on every run, so timings of different builds compare
        // equal input.
        std::mt19937 rng(seed);
        // AllocImage leaves the block uninitialised; filling it here also touches its memory
        // before anything is timed. A failed allocation gives an empty Image, for which the loop
        // does nothing.
        for (size_t i = 0; i < Bytes() / 4; i++) img.pixels[i] = (uint32_t)rng();
        img.hasAlpha = alpha;
    }
    ~BenchImage() { FreeImage(img); }
    size_t Bytes() const { return (size_t)img.width * img.height * 4; }
};

int W(const benchmark::State& s) { return (int)s.range(0); }
int H(const benchmark::State& s) { return (int)s.range(1); }

void BM_FillImage(benchmark::State& state) {
    BenchImage dst(W(state), H(state), 1);
    RunAgainstMemcpy(state, dst.Bytes(), [&] { FillImage(dst.img, 0x00406080); });
}

void BM_FillImageZero(benchmark::State& state) {  // the clear of every frame
    BenchImage dst(W(state), H(state), 1);
    RunAgainstMemcpy(state, dst.Bytes(), [&] { FillImage(dst.img, 0); });
}

void BM_FadeToColor(benchmark::State& state) {
    BenchImage dst(W(state), H(state), 2);
    // No prepare step is passed, so dst is not restored between iterations and each fade starts
    // from the previous result.
    RunAgainstMemcpy(state, dst.Bytes(), [&] { FadeToColor(dst.img, 180, 0x00FFFFFF); });
}

void BM_CrossfadeImage(benchmark::State& state) {
    BenchImage dst(W(state), H(state), 3), src(W(state), H(state), 4);
    RunAgainstMemcpy(state, dst.Bytes(), [&] { CrossfadeImage(dst.img, src.img, 100); });
}

void BM_CrossfadeImageCopy(benchmark::State& state) {  // factor >= 255
    BenchImage dst(W(state), H(state), 3), src(W(state), H(state), 4);
    RunAgainstMemcpy(state, dst.Bytes(), [&] { CrossfadeImage(dst.img, src.img, 255); });
}

void BM_AddImage(benchmark::State& state) {
    // AddImage takes the source first, unlike CrossfadeImage and DrawImage, which take the
    // destination first.
    BenchImage dst(W(state), H(state), 5), src(W(state), H(state), 6);
    RunAgainstMemcpy(state, dst.Bytes(), [&] { AddImage(src.img, dst.img); });
}

// The greetings part at 1152x864: the city layer is one pixel narrower and
// shorter than the Screen, so the add goes row by row.
void BM_AddImageScaledLayer(benchmark::State& state) {
    // At 1152x864 the source is 1151x863. The memcpy baseline still covers the whole destination,
    // 3981312 bytes, so the ratio stays comparable with BM_AddImage at that size.
    BenchImage dst(W(state), H(state), 5), src(W(state) - 1, H(state) - 1, 6);
    RunAgainstMemcpy(state, dst.Bytes(), [&] { AddImage(src.img, dst.img); });
}

void BM_CrossfadeImageScaledLayer(benchmark::State& state) {
    BenchImage dst(W(state), H(state), 3), src(W(state) - 1, H(state) - 1, 4);
    RunAgainstMemcpy(state, dst.Bytes(), [&] { CrossfadeImage(dst.img, src.img, 100); });
}

void BM_DrawImageOpaque(benchmark::State& state) {
    BenchImage dst(W(state), H(state), 7), src(W(state), H(state), 8);
    RunAgainstMemcpy(state, dst.Bytes(), [&] { DrawImage(dst.img, src.img, 0, 0); });
}

void BM_DrawImageAlpha(benchmark::State& state) {
    // The flag makes DrawImage honour the top bytes, which are random here, so the alpha varies
    // from pixel to pixel.
    BenchImage dst(W(state), H(state), 9), src(W(state), H(state), 10, true);
    RunAgainstMemcpy(state, dst.Bytes(), [&] { DrawImage(dst.img, src.img, 0, 0); });
}

// A half-size picture doubled to the full size; the input is refreshed
// outside the timed part, the baseline copies the output's bytes.
void BM_ScaleImage(benchmark::State& state) {
    // For 640x480 this is 320x240: 307200 bytes go in, while the baseline copies 1228800.
    BenchImage half(W(state) / 2, H(state) / 2, 11);
    Image work;
    RunAgainstMemcpy(
        state, (size_t)W(state) * H(state) * 4,
        [&] {
            // The block left by the previous iteration is released before work is replaced, or
            // each iteration would leak one. Without a new half-size input, the scaling would
            // start from its own last result.
            FreeImage(work);
            work = AllocImage(half.img.width, half.img.height);
            memcpy(work.pixels, half.img.pixels, half.Bytes());
        },
        [&] { ScaleImage(work, 2.0f, 2.0f); });
    // Image has no destructor, so the last result has to be freed by hand.
    FreeImage(work);
}

// Args gives the width, then the height, as W and H read them. UseManualTime is needed because
// RunAgainstMemcpy reports only the operation's time; otherwise the prepare step and the memcpy
// would count too.
#define SIZES ->Args({640, 480})->Args({1280, 1024})->UseManualTime()->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_FillImage) SIZES;
BENCHMARK(BM_FillImageZero) SIZES;
BENCHMARK(BM_FadeToColor) SIZES;
BENCHMARK(BM_CrossfadeImage) SIZES;
BENCHMARK(BM_CrossfadeImageCopy) SIZES;
BENCHMARK(BM_AddImage) SIZES;
BENCHMARK(BM_AddImageScaledLayer)->Args({1152, 864})->UseManualTime()->Unit(benchmark::kMicrosecond);
// The same-size operations run at 1152x864 as well, to set the cost of the one-pixel-smaller layer
// against.
BENCHMARK(BM_AddImage)->Args({1152, 864})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrossfadeImageScaledLayer)->Args({1152, 864})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrossfadeImage)->Args({1152, 864})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawImageOpaque) SIZES;
BENCHMARK(BM_DrawImageAlpha) SIZES;
BENCHMARK(BM_ScaleImage) SIZES;
#undef SIZES

}  // namespace
