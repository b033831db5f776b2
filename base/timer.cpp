#include "base/timer.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

FrameTimer Timer;

#ifdef _WIN32
// Windows' own monotonic clock, in its own counts (the frequency is fixed at
// boot, so it is read once).
int64_t MonotonicClock(int64_t* countsPerSecond) {
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return (int64_t)f.QuadPart;
    }();
    if (countsPerSecond) *countsPerSecond = frequency;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (int64_t)now.QuadPart;
}
#else
int64_t MonotonicClock(int64_t* countsPerSecond) {
    if (countsPerSecond) *countsPerSecond = 1000000000;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}
#endif

double FrameTimer::Elapsed() const {
    int64_t now = clock(nullptr);
    return (double)(now - startCount) * secondsPerCount;
}

void FrameTimer::Start() {
    int64_t frequency = 1;
    startCount = clock(&frequency);
    secondsPerCount = 1.0 / (double)frequency;
    lastTime = (float)Elapsed();
    delta = 0.0f;
}

void FrameTimer::Tick() {
    if (beforeTick) beforeTick();
    float now;
    // Spin until the float time has moved on, so delta is never 0.
    do {
        now = (float)Elapsed();
    } while (now == lastTime);
    delta = now - lastTime;
    lastTime = now;
}
