// Every pixel converter over a whole frame at 640x480 and 1280x1024, row by
// row as the presenter calls them, each timed next to a memcpy of the
// frame's 32-bit source bytes (see against_memcpy.h).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/against_memcpy.h"
#include "display/convert.h"

namespace {

// Source and destination are allocated and filled before timing starts, so only the conversion
// loop is measured. bytesOut must be the converter's output pixel size, since it alone sizes dst;
// too small a value would let the last row write past the end.
void ConvertFrame(benchmark::State& state, PixelConverter convert, int bytesOut) {
    int w = (int)state.range(0), h = (int)state.range(1);
    std::vector<uint32_t> src((size_t)w * h);
    // The fixed seed gives every converter and every run the same pixels.
    std::mt19937 rng(31);
    for (uint32_t& p : src) p = (uint32_t)rng();
    // Rows are packed without padding: 640 pixels at 3 bytes give a pitch of 1920.
    size_t pitch = (size_t)w * bytesOut;
    std::vector<uint8_t> dst(pitch * h);
    // The memcpy size is that of the source whatever bytesOut is (1,228,800 bytes at 640x480), so
    // ratios compare across output formats.
    RunAgainstMemcpy(state, src.size() * 4, [&] {
        for (int y = 0; y < h; y++) convert(src.data() + (size_t)y * w, dst.data() + y * pitch, w);
    });
}

void BM_Convert32To32RGB(benchmark::State& s) { ConvertFrame(s, Convert32To32RGB, 4); }
void BM_Convert32To32BGR(benchmark::State& s) { ConvertFrame(s, Convert32To32BGR, 4); }
void BM_Convert32To24RGB(benchmark::State& s) { ConvertFrame(s, Convert32To24RGB, 3); }
void BM_Convert32To24BGR(benchmark::State& s) { ConvertFrame(s, Convert32To24BGR, 3); }
void BM_Convert32To16RGB565(benchmark::State& s) { ConvertFrame(s, Convert32To16RGB565, 2); }
void BM_Convert32To16BGR565(benchmark::State& s) { ConvertFrame(s, Convert32To16BGR565, 2); }
// 15-bit pixels still occupy two bytes each.
void BM_Convert32To15RGB555(benchmark::State& s) { ConvertFrame(s, Convert32To15RGB555, 2); }
void BM_Convert32To15BGR555(benchmark::State& s) { ConvertFrame(s, Convert32To15BGR555, 2); }

// Args are width then height, the order ConvertFrame reads them in.
#define SIZES ->Args({640, 480})->Args({1280, 1024})->UseManualTime()->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Convert32To32RGB) SIZES;
BENCHMARK(BM_Convert32To32BGR) SIZES;
BENCHMARK(BM_Convert32To24RGB) SIZES;
BENCHMARK(BM_Convert32To24BGR) SIZES;
BENCHMARK(BM_Convert32To16RGB565) SIZES;
BENCHMARK(BM_Convert32To16BGR565) SIZES;
BENCHMARK(BM_Convert32To15RGB555) SIZES;
BENCHMARK(BM_Convert32To15BGR555) SIZES;
#undef SIZES

}  // namespace
