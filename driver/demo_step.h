// The demo as one small machine: start-up, the parts' loading, the loading
// fade, one black frame and the show are stages, and DemoStep advances it by
// one step (a frame, or one part's load). Nothing inside a stage waits or
// loops over frames, so any host can drive it: the native main loop, the
// offline renderer and a browser's frame callback all call the same step.
#pragma once

#include "base/image.h"

enum DemoStage {
    DEMO_START,    // next: Screen, 3D pipeline, pack, the loading image shown
    DEMO_LOADING,  // each step runs one part's init under the loading image
    DEMO_FADE,     // each step draws one frame of the loading image's fade
    DEMO_BLACK,    // next: one black frame, then the music starts
    DEMO_SHOW,     // each step is one pass of the per-frame cycle
    DEMO_OVER,     // the show has ended, or could not start: steps do nothing
};

// Why the show could not start (DemoMachine::failed).
enum DemoFailure {
    DEMO_STARTED = 0,          // nothing failed
    DEMO_NO_SCREEN,            // the Screen could not be allocated
    DEMO_NO_POLYGON_POOL,      // the 3D pipeline's per-polygon pools could not be allocated
};

struct DemoMachine {
    int stage = DEMO_START;  // the DemoStage the next step works in
    int partsLoaded = 0;     // parts whose init has run, 0..9
    Image loading;           // the loading image, from its decoding to the fade's end
    float fadeTime = 0.0f;   // timer seconds the fade has accumulated
    int fadeStarted = 0;     // 1 once the frame timer was started for the fade
    int offlineMusic = 0;    // 1: the host renders the music itself (lock-step)
    int failed = 0;          // a DemoFailure: nonzero when the show could not start; nothing shown
    int musicLoaded = 0;     // 1: the module could be loaded when the show began
    int exitStatus = 0;      // the process's status once over (1: no music to play, 3: empty
                             // show; 255 or 1: a scene description a part could not use,
                             // see scene_error.h)
    unsigned partsShown = 0; // bit P set once part P has drawn a frame
    double loadStart = 0.0;  // monotonic seconds when the parts' loading began
    double startSeconds = -1.0;  // live: the show starts at this show time (>= 0), --from
    int startPart = 0;       // live: the show starts at this part's first frame (1..9), --part
};
extern DemoMachine Demo;

// Advances the demo by one step. Returns 1 while there is more to do, 0 once
// the show is over (CurrentPart past the last part, or the music has played
// out) or could not start (Demo.failed; or the music cannot be played, with
// a box and Demo.exitStatus 1; or a part's scene description cannot be used,
// with its box or line and Demo.exitStatus 255 or 1). The first step allocates the Screen, so
// ScreenWidth and ScreenHeight must be set before it. With offlineMusic the
// host renders the music and decides itself when to stop. Live, a start at
// startSeconds or startPart is reached by a seek (SeekLive) as the music
// starts; one past the show's end says so on stderr and ends the show with
// exitStatus kStartPastEndStatus.
int DemoStep();

// What a host tells its viewer when the show could not start (failed is
// nonzero), e.g. "cannot allocate a 1280x1024 screen"; empty otherwise.
const char* DemoFailureText(const DemoMachine& m);

// The status of a start past the show's end: a wrong command line.
constexpr int kStartPastEndStatus = 2;

// Goes live to startSeconds or startPart (whichever is set), or does
// nothing; says where it went on stdout ("Seek: ..."). 0 when past the end.
int SeekToStart(const DemoMachine& m);

// "load_320.png" at its own size for 320x240, else "load.png" scaled by
// ScreenWidth / 640 and ScreenHeight / 480 (an empty image when missing).
Image LoadLoadingImage();

// Loads "demo03b.xm" and starts the music. Offline, the module is only
// loaded: the offline renderer plays it frame by frame with RenderMusic.
// Returns 1 when the module could be loaded, 0 when it cannot be played
// (MusicProblem says why).
int StartDemoMusic(int offline = 0);

// Ends the show: the stage becomes DEMO_OVER, and a show in which none of
// the nine parts drew a frame is reported (CheckShowWasShown) and sets
// exitStatus. The offline renderer calls it when it stops at the music's
// end; DemoStep when the show ends by itself.
void EndShow(DemoMachine& m);

// One pass of the per-frame cycle: tick, end test, render (the part draws
// the whole frame, clearing what it does not cover), present.
// Returns 0 once CurrentPart has passed the last part (nothing drawn then).
int RunFrame();

// The same pass for a frame whose Tick has already run (a seek that stopped
// on the first frame of a part ticks it to find it): end test, render,
// present. Ends the show (EndShow) and returns 0 once CurrentPart
// has passed the last part.
int FinishTickedFrame();

// Measured with the monotonic clock for the offline renderer's statistics:
// the time every part's init took, and the time of the last frame's render
// (the whole frame, its clearing included).
extern double PartsInitSeconds;
extern double FrameDrawSeconds;

// The loading-fade factor for an accumulated time t: 255 - t * 250,
// truncated, never below 0 (a long last frame would make it negative).
int LoadingFadeFactor(float t);
