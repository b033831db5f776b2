#include "base/workers.h"

#include <cstdio>
#include <cstdlib>

#include "base/cpu.h"

#ifndef __EMSCRIPTEN__
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#endif

static constexpr int kMaxThreads = 64;

int ParseThreadCount(const char* value) {
    if (!value || *value < '0' || *value > '9') return 0;
    char* end = nullptr;
    long n = strtol(value, &end, 10);
    if (*end != '\0' || n < 1 || n > kMaxThreads) return 0;
    return (int)n;
}

void RunPixelBands(int rows, int width, BandFunction fn, void* context) {
    if ((long long)rows * width < 128 * 128) {
        if (rows > 0) fn(context, 0, rows);
        return;
    }
    RunBands(rows, fn, context);
}

#ifdef __EMSCRIPTEN__

// The browser build draws on its one thread.
void StartWorkers(int) {}
void StopWorkers() {}
void KeepWorkersAwake(bool) {}
int WorkerCount() { return 1; }
void RunBands(int rows, BandFunction fn, void* context) {
    if (rows > 0) fn(context, 0, rows);
}

#else

namespace {

struct WorkerPoolState {
    int threads = 0;                  // drawing threads, the caller included; 0 = not started
    std::thread helpers[kMaxThreads]; // threads - 1 helpers
    std::mutex startLock;             // held while starting, stopping or dispatching
    std::mutex lock;                  // guards the job fields, generation, done and stopping
    std::condition_variable wake;     // helpers wait here for the next job
    std::condition_variable finished; // the dispatching thread waits here for the last band
    uint32_t generation = 0;          // counts dispatches; a helper runs each generation once
    // generation as the spinning helpers read it, stored after the job's
    // fields (and moved on once more when the helpers are asked to end).
    std::atomic<uint32_t> published{0};
    BandFunction fn = nullptr;        // the job: band function
    void* context = nullptr;          // its context
    int rows = 0;                     // rows of the job
    int bands = 0;                    // bands of the job
    std::atomic<int> done{0};         // bands of the job finished so far (added to under lock)
    bool stopping = false;            // the helpers are asked to end
    // A frame is being drawn (KeepWorkersAwake): waiting threads keep asking
    // instead of sleeping. Stored under lock, read without it while spinning.
    std::atomic<bool> awake{false};
    // The next band to claim, tagged with the generation it belongs to (high
    // 32 bits), so that a helper waking late cannot claim a band of a later
    // job with the function of an earlier one.
    std::atomic<uint64_t> claim{0};
};

// Made once and never destroyed: the helpers may still be waiting when the
// program ends (exit ends them), and nothing must tear the pool down under
// them while the program's other static records are destroyed.
WorkerPoolState& Pool = *new WorkerPoolState;
thread_local bool InsideBand = false;  // this thread is running a band

// How long a thread that waits for the pool keeps asking before it sleeps,
// outside a frame or once the frame is drawn. Waking a sleeping thread costs
// the system tens of microseconds; on a virtual machine whose core has gone
// idle, measured here, 0.1 ms typically and 1 to 2.5 ms one time in ten. So
// while a frame is drawn (KeepWorkersAwake) a waiting thread asks for as
// long as it waits: a frame's single-threaded steps (the part's advance,
// the scene's transform and sort) and a slow last band must not put a core
// to sleep just before the next dispatch needs it. The waiting thread
// yields between asks, so other work runs meanwhile.
constexpr auto kSpin = std::chrono::microseconds(50);

// Yields until `waiting` turns false, or kSpin has passed since the pool was
// last seen kept awake.
template <class Waiting>
void SpinWhile(Waiting waiting) {
    auto until = std::chrono::steady_clock::now() + kSpin;
    for (int i = 1; waiting(); i++) {
        std::this_thread::yield();
        if (i % 16 != 0) continue;
        auto now = std::chrono::steady_clock::now();
        if (Pool.awake.load(std::memory_order_relaxed))
            until = now + kSpin;
        else if (now > until)
            return;
    }
}

// Claims and runs bands of generation `gen` until none is left; returns how
// many it ran.
int RunClaimedBands(uint32_t gen, BandFunction fn, void* context, int rows, int bands) {
    int ran = 0;
    uint64_t v = Pool.claim.load(std::memory_order_relaxed);
    for (;;) {
        if ((uint32_t)(v >> 32) != gen || (int)(uint32_t)v >= bands) break;
        if (!Pool.claim.compare_exchange_weak(v, v + 1, std::memory_order_relaxed)) continue;
        int band = (int)(uint32_t)v;
        int y0 = (int)((long long)rows * band / bands);
        int y1 = (int)((long long)rows * (band + 1) / bands);
        InsideBand = true;
        fn(context, y0, y1);
        InsideBand = false;
        ran++;
        v = Pool.claim.load(std::memory_order_relaxed);
    }
    return ran;
}

void HelperLoop() {
    std::unique_lock<std::mutex> lk(Pool.lock);
    uint32_t seen = Pool.generation;
    for (;;) {
        lk.unlock();
        SpinWhile([&] { return Pool.published.load(std::memory_order_acquire) == seen; });
        lk.lock();
        Pool.wake.wait(lk, [&] {
            return Pool.stopping || Pool.generation != seen || Pool.awake.load(std::memory_order_relaxed);
        });
        if (Pool.stopping) return;
        if (Pool.generation == seen) continue;  // woken for a frame ahead of its work: ask for it
        seen = Pool.generation;
        BandFunction fn = Pool.fn;
        void* context = Pool.context;
        int rows = Pool.rows, bands = Pool.bands;
        lk.unlock();
        int ran = RunClaimedBands(seen, fn, context, rows, bands);
        lk.lock();
        if (ran > 0 && Pool.done.fetch_add(ran, std::memory_order_acq_rel) + ran == Pool.bands)
            Pool.finished.notify_one();
    }
}

int ThreadsWanted(int threads) {
    if (threads > 0) return threads > kMaxThreads ? kMaxThreads : threads;
    const char* env = getenv("VORMARK_THREADS");
    int n = ParseThreadCount(env);
    if (n > 0) return n;
    if (env && *env)
        fprintf(stderr, "VORMARK_THREADS=%s is not a number from 1 to %d; using the cores\n", env,
                kMaxThreads);
    unsigned cores = std::thread::hardware_concurrency();
    if (cores < 1) cores = 1;
    return cores > (unsigned)kMaxThreads ? kMaxThreads : (int)cores;
}

void StartLocked(int threads) {
    if (Pool.threads > 0) return;
    int n = ThreadsWanted(threads);
    // The SIMD level is settled before any helper can ask for it first.
    ActiveSimdLevel();
    {
        std::lock_guard<std::mutex> g(Pool.lock);
        Pool.stopping = false;
        Pool.awake.store(false, std::memory_order_relaxed);
    }
    int started = 1;
    for (int i = 0; i < n - 1; i++) {
        try {
            Pool.helpers[i] = std::thread(HelperLoop);
        } catch (...) {
            break;  // draw with the threads there are
        }
        started++;
    }
    Pool.threads = started;
}

}  // namespace

void StartWorkers(int threads) {
    std::lock_guard<std::mutex> g(Pool.startLock);
    StartLocked(threads);
}

void StopWorkers() {
    std::lock_guard<std::mutex> g(Pool.startLock);
    if (Pool.threads == 0) return;
    {
        std::lock_guard<std::mutex> l(Pool.lock);
        Pool.stopping = true;
        Pool.published.fetch_add(1, std::memory_order_release);
    }
    Pool.wake.notify_all();
    for (int i = 0; i < Pool.threads - 1; i++) Pool.helpers[i].join();
    Pool.threads = 0;
}

void KeepWorkersAwake(bool awake) {
    std::lock_guard<std::mutex> g(Pool.startLock);
    if (Pool.threads <= 1) return;
    {
        std::lock_guard<std::mutex> l(Pool.lock);
        if (Pool.awake.load(std::memory_order_relaxed) == awake) return;
        Pool.awake.store(awake, std::memory_order_relaxed);
    }
    if (awake) Pool.wake.notify_all();
}

int WorkerCount() {
    std::lock_guard<std::mutex> g(Pool.startLock);
    StartLocked(0);
    return Pool.threads;
}

void RunBands(int rows, BandFunction fn, void* context) {
    if (rows <= 0) return;
    if (InsideBand || rows < 2) {
        fn(context, 0, rows);
        return;
    }
    std::lock_guard<std::mutex> g(Pool.startLock);
    StartLocked(0);
    if (Pool.threads <= 1) {
        InsideBand = true;
        fn(context, 0, rows);
        InsideBand = false;
        return;
    }
    int bands = Pool.threads * kBandsPerThread < rows ? Pool.threads * kBandsPerThread : rows;
    uint32_t gen;
    {
        std::lock_guard<std::mutex> l(Pool.lock);
        gen = ++Pool.generation;
        Pool.fn = fn;
        Pool.context = context;
        Pool.rows = rows;
        Pool.bands = bands;
        Pool.done.store(0, std::memory_order_relaxed);
        Pool.claim.store((uint64_t)gen << 32, std::memory_order_relaxed);
        Pool.published.store(gen, std::memory_order_release);
    }
    Pool.wake.notify_all();
    int ran = RunClaimedBands(gen, fn, context, rows, bands);
    Pool.done.fetch_add(ran, std::memory_order_acq_rel);
    SpinWhile([&] { return Pool.done.load(std::memory_order_acquire) != bands; });
    std::unique_lock<std::mutex> lk(Pool.lock);
    Pool.finished.wait(lk, [&] { return Pool.done.load(std::memory_order_acquire) == bands; });
}

#endif
