// Reaching a moment of the show without playing up to it. The show's state
// at a moment is the music's (the player's position and its mixer), the
// current part with the syncs it has had, and that part's own state: its
// clocks, fades, scene motion and the pictures it reads back from its
// previous frame. The music is rendered from its start without being heard
// (the syncs come from it, so the mixer must have gone exactly the same
// way), the part changes are counted on the way, and only the current part
// is replayed, from its reset, through the frames it has shown: the parts
// after it have not run yet and the ones before it never run again.
#pragma once
#include <cstdint>
#include <vector>

#include "driver/music.h"

// The current part's frames since its first one, as a seek replays them.
struct PartReplay {
    int part = 0;                  // the CurrentPart of these frames
    std::vector<float> deltas;     // each frame's Timer.delta, the part's first frame first
    std::vector<MusicSync> syncs;  // its non-zero syncs in order; frame: index into deltas
};

// Everything a seek keeps, in one place.
struct SeekState {
    std::vector<MusicSync> frameSyncs;  // the syncs of the frame being ticked
    PartReplay replay;                  // the current part's frames so far
    std::vector<int16_t> scratch;       // a live seek's music, not heard
    double seconds = 0.0;               // how long the last seek took, monotonic seconds
    double showSeconds = 0.0;           // the show time the last live seek reached
    int64_t framesAfterEnd = 0;         // frames ticked after the music's end (the
                                        // offline renderer stops one second after it)
};
extern SeekState Seek;

// A moment of the show.
struct SeekTarget {
    int64_t showFrame = -1;  // >= 0: this show frame (frames since the music started)
    int part = 0;            // with showFrame < 0: the first frame of this part, 1..9
};

// The first show frame at fps whose show time is at or past seconds: the
// frame --seconds stops before, so a run to S and one from S meet exactly.
int64_t ShowFrameAt(double seconds, int fps);

// A command line's show time (--from, --seconds): decimal digits with at most
// one '.', so no "inf", "nan", hex or exponent; at most a day of show.
// Returns false, leaving out as it was, for anything else.
bool ParseSeconds(const char* text, double& out);

// Lock-step (StartLockStep) from the show's start (Demo.stage DEMO_SHOW, no
// show frame run yet): ticks every frame up to and including the target's,
// rendering the music as a straight run does but delivering no sync (nothing
// is printed), counts the part changes, then puts every part back to its
// start (reset) and replays the current part's frames before the target
// without presenting them. The target frame is left ticked with its syncs
// delivered: FinishTickedFrame draws and presents it, and DemoStep goes on
// from there, every frame the frame of the same number in a straight run.
// Returns 1, or 0 when the show ends before the target as the offline
// renderer ends it (the tenth part change; the music's end and one second
// more), or the target part was passed over or cannot come (no music).
int SeekLockStep(const SeekTarget& target);

// Puts every part back to its start and replays the current part's frames
// in r without presenting them: each is advanced (DemoPart.advance: the
// state changes and the part's own pictures its next frame reads, no
// drawing into the Screen), a last one with renderLast rendered. Without renderLast the
// last frame is not rendered: its syncs are delivered and Timer.delta is its
// delta, ready to be drawn.
void ReplayPart(const PartReplay& r, int renderLast);

// The live demo's replay steps, frames per second of music.
constexpr int kLiveReplayFps = 60;

// The live demo on the wall clock (the music heard, its syncs delivered by
// the output): goes to seconds of show time (>= 0), or else to the start of
// part (1..9). The output stops, the module is rendered afresh from its
// start up to there without being heard, the part changes are counted and
// the current part is replayed in steps of 1 / kLiveReplayFps seconds (the
// last one drawn, none presented); then the frame timer starts again and the
// music goes on from that point (without resume it stays held there: a
// paused show). Frame times on the wall clock vary, so the
// pictures are not those of a lock-step run, but the part is, and its syncs
// stay in step with what is heard. Returns 1, or 0 when the show ends before
// (the music stays stopped: seek again to where it was).
int SeekLive(double seconds, int part, int resume);
