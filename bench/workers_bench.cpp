// What one dispatch of the worker pool costs: RunBands over a frame's rows
// with bands that do nothing, so the time is the waking, the claiming and
// the waiting alone (VORMARK_THREADS sets the threads, as for the show). A
// frame makes a few dozen dispatches; compare with the frame times of
// bench/capture_stats.sh.
#include <benchmark/benchmark.h>

#include <atomic>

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

}  // namespace
