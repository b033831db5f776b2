// The one SIMD switch. Every fast path of the program (2D compositing, the
// textured spans, the tunnel rows, the zoom blurs) asks here which
// instruction set to use. The level is settled once, on first use: the
// VORMARK_SIMD environment variable (scalar, sse2 or avx2) if set, else the
// best this build and CPU run well; tests force each level in turn.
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
