// The demo's process-wide choices and the per-frame helpers of the driver.
// The Screen and its size live in base/screen.h; the resolution chosen in
// the start-up dialog is the Screen's size.
#pragma once
#include <atomic>

#include "base/screen.h"

// What the viewer chose in the start-up dialog (the resolution is the
// Screen's size, base/screen.h). Nothing is kept between runs.
extern int SoundEnabled;   // 1 (start): the music plays on the default output device
extern int WindowedMode;   // 1: a window of the chosen size, not fullscreen; 0 at start
extern int ExitRequested;  // 1: the dialog's Exit was chosen; no show; 0 at start

// 0 before the first part, 1..9 a part, 10 or more ends the program. Written
// by the music's sync thread, read by the main loop.
extern std::atomic<int> CurrentPart;

void PresentScreen();
void RenderPart(int n);
void SyncPart(int n, int value);
