// Lock-step play on a virtual clock: time moves exactly 1/fps per frame and
// the music is rendered on the calling thread in step with the frames, so
// every sync lands on a fixed frame and two runs give identical frames. The
// offline renderer uses it for its captures, the browser build for its timing
// run.
#pragma once
#include <cstdint>
#include <vector>

#include "driver/music.h"

// Everything lock-step play keeps, in one place.
struct LockStepState {
    int fps = 60;                  // frames per second of virtual time
    int64_t virtualFrame = 0;      // frames of virtual time so far
    int64_t musicFrames = 0;       // frames since the music started (the show's first frame)
    int64_t musicSamples = 0;      // sample frames of music rendered so far
    std::vector<int16_t>* soundtrack = nullptr;  // the music as rendered, or null: not kept
    std::vector<int16_t> scratch;  // one frame's music when it is not kept
};
extern LockStepState LockStep;

// Puts the frame timer on the virtual clock and the demo's music in the
// caller's hands (Demo.offlineMusic): before every Tick, time moves one frame
// on and, once the show runs, that frame's span of music is rendered (its
// syncs fire there, before the part is drawn). The rendered music is
// appended to soundtrack when one is given. Call before the first DemoStep.
void StartLockStep(int fps, std::vector<int16_t>* soundtrack);

// What the frame timer does before every lock-step Tick: time moves one frame
// on and, once the show runs, that frame's music is rendered. With syncs
// given, the frame's syncs are appended there instead of being delivered
// (a seek decides itself what they change).
void AdvanceLockStepFrame(std::vector<MusicSync>* syncs);
