// The demo's process-wide choices and the per-frame helpers of the driver.
// The Screen and its size live in base/screen.h; the resolution chosen in
// the start-up dialog is the Screen's size.
#pragma once
#include <atomic>

#include "base/screen.h"

// What the viewer chose in the start-up dialog (the resolution is the
// Screen's size). Nothing is kept between runs.
struct DemoOptions {
    int soundEnabled = 1;   // 1: the music plays on the default output device
    int windowed = 0;       // 1: a window of the chosen size, not fullscreen
    int exitRequested = 0;  // 1: the dialog's Exit was chosen; no show
};
extern DemoOptions Options;

// The names the demo's code knows the options by.
inline int& SoundEnabled = Options.soundEnabled;
inline int& WindowedMode = Options.windowed;
inline int& ExitRequested = Options.exitRequested;

// 0 before the first part, 1..9 a part, 10 or more ends the program. Written
// by the music's sync thread, read by the main loop.
extern std::atomic<int> CurrentPart;

void PresentScreen();
void RenderPart(int n);
void SyncPart(int n, int value);
