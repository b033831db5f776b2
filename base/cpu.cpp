#include "base/cpu.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The CPU's best level, -1 until asked. (The level in use, ActiveSimd, is
// outside this file's namespace: the hot loops read it inline.)
std::atomic<int> CpuBest{-1};

// Threads may ask at the same time: each finds the same answer.
int Best() {
    int best = CpuBest.load(std::memory_order_relaxed);
    if (best < 0) {
#if defined(__x86_64__)
        best = __builtin_cpu_supports("avx2") ? SIMD_AVX2 : SIMD_SSE2;
#else
        // Elsewhere the SSE2 paths compile through SIMDe (base/sse2.h).
        best = SIMD_SSE2;
#endif
        CpuBest.store(best, std::memory_order_relaxed);
    }
    return best;
}

int Clamp(int level) {
    int best = Best();
    if (level < SIMD_SCALAR) level = SIMD_SCALAR;
    return level > best ? best : level;
}

// VORMARK_SIMD=scalar|sse2|avx2 picks the default level (lowered to what the
// CPU has); unset, the CPU's best.
int DefaultLevel() {
    const char* env = getenv("VORMARK_SIMD");
    if (!env || !*env) return Best();
    for (int level = SIMD_SCALAR; level <= SIMD_AVX2; level++)
        if (strcmp(env, SimdLevelName(level)) == 0) {
            if (level > Best())
                fprintf(stderr, "VORMARK_SIMD=%s: this CPU runs %s at most\n", env,
                        SimdLevelName(Best()));
            return Clamp(level);
        }
    fprintf(stderr, "VORMARK_SIMD=%s is not scalar, sse2 or avx2; using %s\n", env,
            SimdLevelName(Best()));
    return Best();
}

}  // namespace

std::atomic<int> ActiveSimd{-1};

const char* SimdLevelName(int level) {
    switch (level) {
        case SIMD_SCALAR: return "scalar";
        case SIMD_SSE2: return "sse2";
        case SIMD_AVX2: return "avx2";
        default: return "?";
    }
}

int BestSimdLevel() { return Best(); }

int DetectSimdLevel() {
    int level = DefaultLevel();
    ActiveSimd.store(level, std::memory_order_relaxed);
    return level;
}

void ForceSimdLevel(int level) {
    ActiveSimd.store(level < 0 ? DefaultLevel() : Clamp(level), std::memory_order_relaxed);
}
