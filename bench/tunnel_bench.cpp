// The tunnel at 1280x1024: filling the Screen from a built grid (the row
// drawer as dispatched, its scalar form, and the plain block drawer) and casting the grid's rays, each timed next
// to a memcpy of the Screen's bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "base/cpu.h"
#include "bench/against_memcpy.h"
#include "driver/demo.h"
#include "parts/tunnel_raycast.h"

namespace {

// Fixture for one benchmark: it sets the global Screen size to 1280x1024, builds the grid for one
// fixed view, and on destruction frees its buffers and restores the old size.
struct TunnelBench {
    Image target, texture;
    TunnelGrid grid;
    int savedW, savedH;
    TunnelBench() : savedW(ScreenWidth), savedH(ScreenHeight) {
        ScreenWidth = 1280;
        ScreenHeight = 1024;
        target = AllocImage(1280, 1024);
        texture = AllocImage(256, 256);
        // The product wraps modulo 2^32, and the odd multiplier keeps all 65536 texels distinct: i
        // = 1 gives 2654435761, i = 2 gives 1013904226.
        for (int i = 0; i < 256 * 256; i++) texture.pixels[i] = (uint32_t)i * 2654435761u;
        grid = AllocTunnelGrid();
        TunnelView v = TunnelViewAt(0.9f);
        BuildTunnelGrid(grid, v.originX, v.originY, v.originZ, v.offsetX, v.offsetY);
    }
    ~TunnelBench() {
        FreeImage(target);
        FreeImage(texture);
        free(grid.samples);
        free(grid.edgeDepth);
        free(grid.edgeAngle);
        ScreenWidth = savedW;
        ScreenHeight = savedH;
    }
};

void BM_DrawTunnelGrid(benchmark::State& state) {
    TunnelBench b;
    RunAgainstMemcpy(state, (size_t)1280 * 1024 * 4, [&] { DrawTunnelGrid(b.target, b.texture, b.grid); });
}

void BM_DrawTunnelGridScalar(benchmark::State& state) {
    TunnelBench b;
    // Forced after the fixture is built, so the setup is not affected.
    ForceSimdLevel(SIMD_SCALAR);
    RunAgainstMemcpy(state, (size_t)1280 * 1024 * 4, [&] { DrawTunnelGrid(b.target, b.texture, b.grid); });
    // Undone here so that later benchmarks in the process do not inherit the scalar level.
    ForceSimdLevel(-1);
}

void BM_DrawTunnelBlocks(benchmark::State& state) {
    TunnelBench b;
    RunAgainstMemcpy(state, (size_t)1280 * 1024 * 4, [&] {
        // Each 8x8 block needs samples at its four corners, so the loops stop one short: 161
        // columns would give 160 blocks, or 1280 pixels.
        for (int by = 0; by + 1 < b.grid.rows; by++)
            for (int bx = 0; bx + 1 < b.grid.columns; bx++) {
                const TunnelSample* t = b.grid.samples + by * b.grid.columns + bx;
                // Corners in order: upper left, upper right, then the two one grid row below.
                DrawTunnelBlock(b.target, b.texture, 8 * bx, 8 * by, t[0], t[1], t[b.grid.columns],
                                t[b.grid.columns + 1]);
            }
    });
}

void BM_BuildTunnelGrid(benchmark::State& state) {
    TunnelBench b;
    TunnelView v = TunnelViewAt(0.9f);
    RunAgainstMemcpy(state, (size_t)1280 * 1024 * 4, [&] {
        // Refills the fixture's grid from the same view, so each iteration repeats the same work.
        BuildTunnelGrid(b.grid, v.originX, v.originY, v.originZ, v.offsetX, v.offsetY);
    });
}

}  // namespace

BENCHMARK(BM_DrawTunnelGrid)->UseManualTime();
BENCHMARK(BM_DrawTunnelGridScalar)->UseManualTime();
BENCHMARK(BM_DrawTunnelBlocks)->UseManualTime();
BENCHMARK(BM_BuildTunnelGrid)->UseManualTime();
