// Whole frames of the heaviest parts at 1280x1024 (ClearScreen plus the
// part's render, as the capture's ms_mean counts them), each timed next to a
// memcpy of the Screen's bytes. Run from the build folder (it reads data.pak).
// The part's beat sync arrives every 30 frames, so flashes and crossfades
// keep happening as in the show.
#include <benchmark/benchmark.h>

#include "base/cpu.h"
#include "bench/against_memcpy.h"
#include "driver/demo.h"
#include "base/timer.h"
#include "media/datapack.h"
#include "parts/part_table.h"
#include "render3d/renderer.h"


namespace {

const int kPartNumbers[] = {2, 6, 7, 8};

bool ShowReady() {
    static int ready = -1;
    if (ready < 0) {
        ScreenWidth = 1280;
        ScreenHeight = 1024;
        ready = AllocScreen() ? 1 : 0;
        if (ready) {
            InitRenderer();
            Enable(R3D_TEXTURE);
            Pack.Open("data.pak");
            for (int n : kPartNumbers) PartTable[n - 1].init();
        }
    }
    return ready == 1;
}

void BM_PartFrame(benchmark::State& state) {
    if (!ShowReady()) {
        state.SkipWithError("no screen");
        return;
    }
    const DemoPart& part = PartTable[kPartNumbers[state.range(0)] - 1];
    // Second argument: the SIMD level (0 scalar, 1 SSE2, 2 AVX2 where the CPU
    // has it; a level above the CPU's is lowered and says so in the label).
    ForceSimdLevel((int)state.range(1));
    int level = ActiveSimdLevel();
    int frame = 0;
    RunAgainstMemcpy(state, (size_t)1280 * 1024 * 4, [&] {
        if (frame++ % 30 == 0) part.sync(1);
        ClearScreen();
        Timer.delta = 1.0f / 60.0f;
        part.render();
    });
    ForceSimdLevel(-1);
    state.SetLabel("part " + std::to_string(kPartNumbers[state.range(0)]) + " " +
                   SimdLevelName(level));
}

}  // namespace

BENCHMARK(BM_PartFrame)->ArgsProduct({{0, 1, 2, 3}, {SIMD_SCALAR, SIMD_SSE2, SIMD_AVX2}})->UseManualTime()->Unit(benchmark::kMillisecond);
