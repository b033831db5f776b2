/*
 * Seeks in two passes: a search renders the music forward while TakeFrameSyncs records the current
 * part's deltas and syncs in Seek.replay, then ReplayPart feeds that record to the parts.
 * SeekLockStep searches by Timer.Tick with its own beforeTick hook, SeekLive by chunks of samples
 * after pausing and rewinding. Both work on the globals Seek and CurrentPart, so seeks cannot
 * overlap. A failed search never reaches ReplayPart, though CurrentPart may have moved.
 */
#include "driver/seek.h"

#include <cmath>
#include <cstdlib>

#include "base/screen.h"
#include "base/timer.h"
#include "driver/demo.h"
#include "driver/demo_step.h"
#include "driver/lockstep.h"
#include "driver/music_output.h"
#include "parts/part_table.h"

SeekState Seek;

static double Now() {
    int64_t perSecond = 1;
    int64_t t = MonotonicClock(&perSecond);
    return (double)t / (double)perSecond;
}

int64_t ShowFrameAt(double seconds, int fps) {
    // As the offline renderer's stop test compares: frames >= seconds * fps.
    return (int64_t)std::ceil(seconds * (double)fps);
}

void ReplayPart(const PartReplay& r, int renderLast) {
    for (const DemoPart& part : PartTable)
        if (part.reset) part.reset();
    size_t next = 0;
    size_t frames = r.deltas.size();
    for (size_t i = 0; i < frames; i++) {
        // As in the show: the frame's syncs arrive in its tick, before it is drawn.
        for (; next < r.syncs.size() && r.syncs[next].frame == (int64_t)i; next++)
            SyncPart(r.part, r.syncs[next].value);
        Timer.delta = r.deltas[i];
        if (i + 1 == frames && !renderLast) break;
        // Parts count from 1 and the table from 0. Part 0, before the first change, has no entry
        // and goes to RenderPart.
        const DemoPart* part = r.part >= 1 && r.part <= kPartCount ? &PartTable[r.part - 1] : nullptr;
        if (i + 1 < frames && part && part->advance) {
            part->advance();
        } else {
            RenderPart(r.part);
        }
    }
}

// One tick's syncs, as OnSync would deliver them, kept in the replay instead
// of reaching the parts: a part change starts a new replay.
static void TakeFrameSyncs(PartReplay& r, float delta) {
    // The delta is pushed after the loop, so the frame holding a part change becomes the new
    // part's frame 0. With values 5, 0, 7 in one frame, 5 is dropped with the old part and 7 is
    // kept at index 0.
    for (const MusicSync& s : Seek.frameSyncs) {
        if (s.value == 0) {
            CurrentPart.fetch_add(1);
            r.part = CurrentPart.load();
            r.deltas.clear();  // kept allocated: a seek meets nine part changes
            r.syncs.clear();
        } else {
            r.syncs.push_back({(int64_t)r.deltas.size(), s.value});
        }
    }
    Seek.frameSyncs.clear();
    r.deltas.push_back(delta);
}

static void AdvanceWithoutDelivering() { AdvanceLockStepFrame(&Seek.frameSyncs); }

int SeekLockStep(const SeekTarget& target) {
    double start = Now();
    PartReplay& r = Seek.replay;
    r = PartReplay();
    r.part = CurrentPart.load();
    Seek.frameSyncs.clear();
    void (*savedBeforeTick)() = Timer.beforeTick;
    Timer.beforeTick = AdvanceWithoutDelivering;
    Seek.framesAfterEnd = 0;
    int reached = 0;
    for (;;) {
        if (target.showFrame < 0 && !Demo.musicLoaded) break;  // no part change can come
        // At 60 fps, 60 more frames are ticked after the end and the 61st pass leaves the loop.
        if (MusicFinished() && ++Seek.framesAfterEnd > LockStep.fps) break;
        // Read before the tick, so it is the number of the frame about to be ticked.
        int64_t frame = LockStep.musicFrames;
        int before = CurrentPart.load();
        Timer.Tick();
        TakeFrameSyncs(r, Timer.delta);
        int part = CurrentPart.load();
        if (part > kPartCount) break;
        // Two changes in one tick can jump over a part: going from 3 to 5 with target 4 stops here
        // with reached 0.
        if (target.showFrame >= 0 ? frame == target.showFrame : part != before && part >= target.part) {
            reached = target.showFrame >= 0 || part == target.part;
            break;
        }
    }
    // Restored on success and failure alike; otherwise later ticks would go on collecting syncs
    // instead of delivering them.
    Timer.beforeTick = savedBeforeTick;
    if (reached) ReplayPart(r, 0);
    Seek.seconds = Now() - start;
    return reached;
}

int SeekLive(double seconds, int part, int resume) {
    double start = Now();
    int64_t target = seconds >= 0 ? (int64_t)std::llround(seconds * MusicSampleRate) : -1;
    PauseMusic();
    if (!RewindMusic()) return 0;
    CurrentPart = 0;
    PartReplay& r = Seek.replay;
    r = PartReplay();
    Seek.frameSyncs.clear();
    const int step = MusicSampleRate / kLiveReplayFps;
    Seek.scratch.resize((size_t)step * 2);
    int reached = 0;
    for (;;) {
        int64_t at = MusicFramesPlayed();
        // A target of 0 ends the search before anything is rendered; the replay is then empty and
        // ReplayPart just resets the parts.
        if (target >= 0 && at >= target) {
            reached = 1;
            break;
        }
        if (MusicFinished()) break;
        // The last chunk is shortened to land exactly on the target sample frame, and its delta
        // shrinks with it. A part search stops at the end of the chunk that held the change.
        int count = target >= 0 && target - at < step ? (int)(target - at) : step;
        int before = CurrentPart.load();
        RenderMusicSyncs(Seek.scratch.data(), count, Seek.frameSyncs);
        TakeFrameSyncs(r, (float)count / (float)MusicSampleRate);
        int now = CurrentPart.load();
        if (now > kPartCount) break;
        if (part && now != before && now >= part) {
            reached = now == part;
            break;
        }
    }
    if (reached) {
        Seek.showSeconds = (double)MusicFramesPlayed() / MusicSampleRate;
        ReplayPart(r, 1);
        // The next frame's delta counts from here, as the music does.
        Timer.Start();
        if (resume) ResumeMusic();
    }
    Seek.seconds = Now() - start;
    return reached;
}

bool ParseSeconds(const char* text, double& out) {
    int digits = 0, dots = 0;
    for (const char* c = text; *c; c++) {
        if (*c >= '0' && *c <= '9') digits++;
        else if (*c == '.' && dots == 0) dots++;
        else return false;
    }
    // Refuses an empty string and a lone dot, while "5." and ".5" pass.
    if (digits == 0 || digits > 12) return false;
    double value = strtod(text, nullptr);
    if (value > 86400.0) return false;
    out = value;
    return true;
}
