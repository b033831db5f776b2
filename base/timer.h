// Measures the time between frames. Its clock is replaceable so that the
// offline renderer can drive the same code at a fixed step.
#pragma once
#include <cstdint>

// Returns the current time of a monotonic clock in counts, and the number of
// counts per second through countsPerSecond.
typedef int64_t (*TimerClock)(int64_t* countsPerSecond);

// The default clock: CLOCK_MONOTONIC in nanoseconds (on Windows the
// performance counter in its own counts).
int64_t MonotonicClock(int64_t* countsPerSecond);

class FrameTimer {
public:
    int64_t startCount = 0;
    float lastTime = 0.0f;
    float delta = 0.0f;
    double secondsPerCount = 0.0;
    TimerClock clock = MonotonicClock;
    // Called at the start of every Tick. The offline renderer moves its
    // virtual clock on by one frame here (and renders that frame's audio).
    void (*beforeTick)() = nullptr;

    double Elapsed() const;  // seconds since Start, in double precision
    void Start();
    void Tick();  // delta = float time since the previous tick, never 0
};

extern FrameTimer Timer;
