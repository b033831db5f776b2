// Times an operation next to a memcpy of the same number of bytes, both in
// every iteration, so the ratio compares them under the same cache and clock
// conditions. Reported as counters: memcpy_ns (per iteration) and ratio
// (operation time / memcpy time).
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

template <class Prepare, class Op>
void RunAgainstMemcpy(benchmark::State& state, size_t bytes, Prepare prepare, Op op) {
    typedef std::chrono::steady_clock Clock;
    std::vector<uint8_t> from(bytes, 0x5A), to(bytes, 0);
    double opSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        prepare();
        Clock::time_point t0 = Clock::now();
        op();
        benchmark::ClobberMemory();
        Clock::time_point t1 = Clock::now();
        memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        Clock::time_point t2 = Clock::now();
        double opTime = std::chrono::duration<double>(t1 - t0).count();
        opSeconds += opTime;
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(opTime);
    }
    double n = (double)state.iterations();
    state.counters["memcpy_ns"] = n > 0 ? copySeconds / n * 1e9 : 0;
    state.counters["ratio"] = copySeconds > 0 ? opSeconds / copySeconds : 0;
    state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
}

template <class Op>
void RunAgainstMemcpy(benchmark::State& state, size_t bytes, Op op) {
    RunAgainstMemcpy(state, bytes, [] {}, op);
}
