// What one dispatch of the worker pool costs: RunBands over a frame's rows
// with bands that do nothing, so the time is the waking, the claiming and
// the waiting alone (VORMARK_THREADS sets the threads, as for the show). A
// frame makes a few dozen dispatches; compare with the frame times of
// bench/capture_stats.sh.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/workers.h"

namespace {

std::atomic<int> BandsRun{0};

void EmptyBand(void*, int, int) { BandsRun.fetch_add(1, std::memory_order_relaxed); }

void BM_RunBandsDispatch(benchmark::State& state) {
    StartWorkers();
    for (auto _ : state) RunBands(1024, EmptyBand, nullptr);
    state.counters["threads"] = WorkerCount();
}
BENCHMARK(BM_RunBandsDispatch)->UseRealTime();

// Busy for about 20 us, as a band of a frame's pass is.
void BusyBand(void*, int y0, int y1) {
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20) * (y1 - y0);
    while (std::chrono::steady_clock::now() < until) {
    }
}

// A dispatch of 8 bands of 20 us per thread that comes after a
// single-threaded gap (first argument, us), with the pool kept awake as
// while a frame is drawn (second argument 1) or not (0). With the helpers
// asleep the dispatch waits for them to wake; on two threads the ideal is
// 8 x 20 us = 160 us.
void BM_RunBandsAfterGap(benchmark::State& state) {
    StartWorkers();
    const int threads = WorkerCount();
    const auto gap = std::chrono::microseconds(state.range(0));
    const bool awake = state.range(1) != 0;
    KeepWorkersAwake(awake);
    for (auto _ : state) {
        std::this_thread::sleep_for(gap);
        auto t0 = std::chrono::steady_clock::now();
        RunBands(kBandsPerThread * threads, BusyBand, nullptr);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    KeepWorkersAwake(false);
    state.counters["threads"] = threads;
}
BENCHMARK(BM_RunBandsAfterGap)
    ->ArgsProduct({{100, 1000, 5000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
