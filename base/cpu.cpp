#include "base/cpu.h"

std::atomic<int> ActiveSimd{0};

// The CPU's best level, asked once.
static int CpuBest() {
    static const int best =
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_supports("avx2") ? SIMD_AVX2 : SIMD_SSE2;
#else
        SIMD_SSE2;
#endif
    return best;
}

int DetectSimdLevel() {
    int level = CpuBest();
    ActiveSimd.store(level, std::memory_order_relaxed);
    return level;
}

void ForceSimdLevel(int level) {
    int best = CpuBest();
    if (level < 0) level = best;
    if (level < SIMD_SSE2) level = SIMD_SSE2;
    if (level > best) level = best;
    ActiveSimd.store(level, std::memory_order_relaxed);
}
