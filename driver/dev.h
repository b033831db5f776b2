// The demo's development switch (--dev, or VORMARK_DEV=1): while the show
// runs, keys act on it, and a readout of the show time, the part and the
// frames per second is drawn in the top left corner of the picture that is
// presented (never into the Screen, which captures and digests see).
//   Space      pauses and resumes, the music too
//   Left/Right seek 5 s back / on
//   PageUp     the previous part's start (the first part: its start)
//   PageDown   the next part's start
//   .          one frame on (1/60 s), while paused
//   F5         reloads the content (loose files in the working folder and
//              data/ win over the pack) and goes back to the same moment
// Without the switch no key but Escape does anything.
#pragma once
#include "base/image.h"

// Everything the development switch keeps, in one place.
struct DevState {
    int on = 0;              // 1: --dev or VORMARK_DEV; the keys act, the readout shows
    int paused = 0;          // 1: Space held the show and its music
    Image frame;             // the presented picture: a copy of the Screen with the readout
    double fpsSince = 0.0;   // monotonic seconds when the frames being counted began
    int fpsFrames = 0;       // frames presented since fpsSince
    int fps = 0;             // frames presented in the last whole second counted
};
extern DevState Dev;

// Turns the switch on: keys are kept by the display, and the demo presents
// through the readout (PresentHook). Call before the first DemoStep.
void StartDev();

// One step of the demo with the keys handled first: while the show runs,
// each kept key acts; while paused nothing moves and the same picture is
// presented again. Otherwise (or without the switch) it is DemoStep.
// Returns as DemoStep does.
int DevStep();

// The show time heard now, in seconds: the music's position.
double ShowSeconds();
