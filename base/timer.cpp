#include "base/timer.h"

#include <ctime>

FrameTimer Timer;

int64_t MonotonicClock(int64_t* countsPerSecond) {
    if (countsPerSecond) *countsPerSecond = 1000000000;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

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
