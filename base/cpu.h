// The one SIMD switch. Every fast path of the program (2D compositing, the
// textured spans, the tunnel rows) asks here which instruction set to use.
// The CPU is asked once, on first use; tests force a path to check that all
// paths give identical bits.
//
// The promise every fast path keeps: whatever the level, the pixels are the
// same, bit for bit. A scalar reference of each routine lives beside it.
#pragma once
#include <atomic>

enum SimdLevel {
    SIMD_SSE2 = 1,  // the x86-64 baseline: every fast path has an SSE2 form
    SIMD_AVX2 = 2,  // eight lanes and gathers, where the CPU has them
};

// The level in use, 0 until first asked. Read on every row of the hot loops,
// so the read is inline and relaxed; only ForceSimdLevel and the first ask
// write it.
extern std::atomic<int> ActiveSimd;

// Asks the CPU, records its best level as the level in use, returns it.
int DetectSimdLevel();

// The level the fast paths use: the CPU's best, unless forced.
inline int ActiveSimdLevel() {
    int level = ActiveSimd.load(std::memory_order_relaxed);
    return level ? level : DetectSimdLevel();
}

// Forces a level (tests and benchmarks); -1 returns to asking the CPU. A
// level above what the CPU has is lowered to it.
void ForceSimdLevel(int level);

inline bool UseAVX2() { return ActiveSimdLevel() >= SIMD_AVX2; }
