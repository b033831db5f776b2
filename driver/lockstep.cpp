/*
 * Runs the timer on a count of frames instead of real time and renders the music in step with it.
 * StartLockStep hooks the clock and the per-tick advance into Timer; AdvanceLockStepFrame then
 * moves both on.
 */
#include "driver/lockstep.h"

#include <cstddef>

#include "base/timer.h"
#include "driver/demo_step.h"
#include "driver/music.h"

LockStepState LockStep;

namespace {

// Virtual time: one count per frame.
int64_t VirtualClock(int64_t* countsPerSecond) {
    if (countsPerSecond) *countsPerSecond = LockStep.fps;
    return LockStep.virtualFrame;
}

void AdvanceOneFrame() { AdvanceLockStepFrame(nullptr); }

}  // namespace

void AdvanceLockStepFrame(std::vector<MusicSync>* syncs) {
    LockStepState& s = LockStep;
    s.virtualFrame++;
    // The music starts with the show: the fade's ticks carry none.
    if (Demo.stage != DEMO_SHOW) return;
    s.musicFrames++;
    // Working from the running total keeps rounding from adding up: at 44100 Hz and 24 fps, frames
    // get 1837, 1838, 1837 samples.
    int64_t end = s.musicFrames * MusicSampleRate / s.fps;
    int count = (int)(end - s.musicSamples);
    int16_t* out;
    if (s.soundtrack) {
        size_t at = s.soundtrack->size();
        s.soundtrack->resize(at + (size_t)count * 2);
        // Taken after the resize, which may move the storage.
        out = s.soundtrack->data() + at;
    } else {
        s.scratch.resize((size_t)count * 2);
        out = s.scratch.data();
    }
    if (syncs)
        RenderMusicSyncs(out, count, *syncs);
    else
        RenderMusic(out, count);
    s.musicSamples = end;
}

// fps must not be zero, since it divides; a non-null soundtrack must outlive the run.
void StartLockStep(int fps, std::vector<int16_t>* soundtrack) {
    LockStep = LockStepState();
    LockStep.fps = fps;
    LockStep.soundtrack = soundtrack;
    Timer.clock = VirtualClock;
    Timer.beforeTick = AdvanceOneFrame;
    Demo.offlineMusic = 1;
}
