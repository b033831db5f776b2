#include "base/cpu.h"

#include <atomic>

namespace {

struct CpuState {
    int detected = 0;             // the CPU's best level, 0 until asked
    std::atomic<int> active{0};   // the level in use, 0 until first use
};
CpuState Cpu;

int Detect() {
    if (!Cpu.detected) {
#if defined(__x86_64__) || defined(__i386__)
        Cpu.detected = __builtin_cpu_supports("avx2") ? SIMD_AVX2 : SIMD_SSE2;
#else
        Cpu.detected = SIMD_SSE2;
#endif
    }
    return Cpu.detected;
}

}  // namespace

int ActiveSimdLevel() {
    int level = Cpu.active.load(std::memory_order_relaxed);
    if (level) return level;
    level = Detect();
    Cpu.active.store(level, std::memory_order_relaxed);
    return level;
}

void ForceSimdLevel(int level) {
    int best = Detect();
    if (level < 0) level = best;
    if (level < SIMD_SSE2) level = SIMD_SSE2;
    if (level > best) level = best;
    Cpu.active.store(level, std::memory_order_relaxed);
}
