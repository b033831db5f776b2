// The one SIMD switch. Every fast path of the program (2D compositing, the
// textured spans, the tunnel rows, the zoom blurs) asks here which
// instruction set to use. The level is settled once, on first use: the
// VORMARK_SIMD environment variable (scalar, sse2 or avx2) if set, else the
// best this build and CPU run well; tests force each level in turn.
//
// Every routine that has a fast path is listed in FastPaths below: one place
// to see what runs differently per level, and what a test checks it against.
//
// The promise every fast path keeps: whatever the level, the pixels are the
// same, bit for bit. The scalar level runs each routine's plain C++ form
// (the reference the fast paths are tested against), so a whole capture can
// be made without any SIMD code to check the others with.
#pragma once
#include <atomic>

enum SimdLevel {
    SIMD_SCALAR = 0,  // plain C++, every processor
    SIMD_SSE2 = 1,    // the x86-64 baseline; elsewhere the same code through SIMDe
    SIMD_AVX2 = 2,    // eight lanes and gathers, x86-64 CPUs that have them
};

// The level in use, -1 until first asked. Read on every row of the hot
// loops, so the read is inline and relaxed; only ForceSimdLevel and the
// first ask write it.
extern std::atomic<int> ActiveSimd;

// Settles the level in use (the environment's choice or the CPU's best),
// records it and returns it.
int DetectSimdLevel();

// The level the fast paths use.
inline int ActiveSimdLevel() {
    int level = ActiveSimd.load(std::memory_order_relaxed);
    return level >= 0 ? level : DetectSimdLevel();
}

// The best level this build and CPU can run (what ForceSimdLevel lowers to).
int BestSimdLevel();

// Forces a level (tests and benchmarks); -1 returns to the default (the
// environment's choice or the CPU's best). A level above BestSimdLevel() is
// lowered to it.
void ForceSimdLevel(int level);

// The name of a level ("scalar", "sse2", "avx2").
const char* SimdLevelName(int level);

inline bool UseSSE2() { return ActiveSimdLevel() >= SIMD_SSE2; }
inline bool UseAVX2() { return ActiveSimdLevel() >= SIMD_AVX2; }

// ---- Every fast path of the program ----
// One row per routine that asks the switch. "sse2" paths run at SIMD_SSE2
// and above; "sse2-native" ones only where SSE2 is the CPU's own (x86-64,
// wasm SIMD), because through SIMDe on other processors their scalar form
// measured faster, so there the scalar form runs at every level; "avx2" ones
// only in x86-64 builds (VORMARK_AVX2) at SIMD_AVX2. Each gives the bits of
// its scalar form, checked over random inputs and odd sizes by the test
// named. If you add a fast path, add its row (tests/fast_path_table_test.cpp
// fails for a source file that asks the switch and is not listed here).
struct FastPath {
    const char* file;     // where the routine is
    const char* routine;  // the routine that asks the switch
    const char* serves;   // the operations that use it
    const char* levels;   // which fast paths it has
    const char* test;     // the test holding it to its scalar form
};
constexpr FastPath FastPaths[] = {
    {"media/compose.cpp", "FillRun", "FillImage", "sse2", "compose_paths_test"},
    {"media/compose.cpp", "FadeRun", "FadeToColor", "sse2-native, avx2", "compose_paths_test"},
    {"media/compose.cpp", "CrossfadeRun", "CrossfadeImage", "sse2, avx2", "compose_paths_test"},
    {"media/compose.cpp", "BlendRun", "DrawImage (alpha)", "sse2, avx2", "compose_paths_test"},
    {"media/compose.cpp", "AddRun", "AddImage", "sse2, avx2", "compose_paths_test"},
    {"display/convert.cpp", "Convert32To32BGR", "32-bit BGR displays", "sse2-native", "convert_test"},
    {"display/convert.cpp", "Convert32To24RGB", "24-bit RGB displays", "sse2-native", "convert_test"},
    {"display/convert.cpp", "Convert32To24BGR", "24-bit BGR displays", "sse2-native", "convert_test"},
    {"display/convert.cpp", "Convert32To16RGB565", "5-6-5 RGB displays", "sse2-native", "convert_test"},
    {"display/convert.cpp", "Convert32To16BGR565", "5-6-5 BGR displays", "sse2-native", "convert_test"},
    {"display/convert.cpp", "Convert32To15RGB555", "5-5-5 RGB displays", "sse2-native", "convert_test"},
    {"display/convert.cpp", "Convert32To15BGR555", "5-5-5 BGR displays", "sse2-native", "convert_test"},
    {"render3d/raster_one_layer.cpp", "Run", "one-layer textured spans", "sse2 (sse2-native for R3D_COPY), avx2",
     "render3d_span_paths_test"},
    {"render3d/raster_two_layer.cpp", "Run2", "two-layer textured spans", "sse2, avx2", "render3d_span_paths_test"},
    {"parts/zoom_blur.cpp", "MixSegment", "the zoom blurs", "sse2, avx2", "zoom_blur_test"},
    {"parts/tunnel_raycast.cpp", "BuildGridBand", "the tunnel's ray grid", "avx2", "tunnel_grid_paths_test"},
    {"parts/tunnel_raycast.cpp", "DrawGridBand", "the tunnel's textured blocks", "avx2", "tunnel_grid_paths_test"},
};
