// The zoom blurs at the demo's largest size, each timed next to a memcpy of
// the image's bytes (see against_memcpy.h). Every iteration starts from the
// same picture so that the work does not change as the streaks build up.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/against_memcpy.h"
#include "parts/zoom_blur.h"

namespace {

struct Picture {
    Image img;
    std::vector<uint32_t> original;
    Picture(int w, int h) : img(AllocImage(w, h)), original((size_t)w * h) {
        std::mt19937 rng(5);
        for (auto& v : original) v = (uint32_t)rng();
    }
    ~Picture() { FreeImage(img); }
    size_t Bytes() const { return original.size() * 4; }
    void Reset() { memcpy(img.pixels, original.data(), Bytes()); }
};

void BM_HorizontalZoomBlur(benchmark::State& state) {
    Picture p((int)state.range(0), (int)state.range(1));
    RunAgainstMemcpy(state, p.Bytes(), [&] { p.Reset(); },
                     [&] { HorizontalZoomBlurImage(p.img, 0, 6000, 182); });
}

void BM_RadialZoomBlur(benchmark::State& state) {
    Picture p((int)state.range(0), (int)state.range(1));
    RunAgainstMemcpy(state, p.Bytes(), [&] { p.Reset(); },
                     [&] { RadialZoomBlurImage(p.img, p.img.width / 2, p.img.height / 2, 6000, 100); });
}

}  // namespace

BENCHMARK(BM_HorizontalZoomBlur)->Args({640, 480})->Args({1280, 1024})->UseManualTime();
BENCHMARK(BM_RadialZoomBlur)->Args({640, 480})->Args({1280, 1024})->UseManualTime();
