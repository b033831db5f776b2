// The demo's process-wide state and the per-frame helpers of the driver.
#pragma once
#include <atomic>

#include "media/image.h"

extern int ScreenWidth;    // 320, 640, 1024, 1152 or 1280 (default 640)
extern int ScreenHeight;   // 240, 480, 768, 864 or 1024 (default 480)
extern int SoundEnabled;   // 1: play on the default output device
extern int ExitRequested;  // set by the start-up dialog's Exit
extern int WindowedMode;   // 1: a window of the chosen size, not fullscreen
// 0 before the first part, 1..9 a part, 10 or more ends the program. Written
// by the music's sync thread, read by the main loop.
extern std::atomic<int> CurrentPart;
extern Image Screen;       // the frame buffer, ScreenWidth x ScreenHeight
extern int* ScreenRows;    // ScreenRows[y] = y * ScreenWidth

// Allocates the Screen and the row table from ScreenWidth x ScreenHeight.
// Returns 1, or 0 (with a message box) for a zero size.
int AllocScreen();
void ClearScreen();
void PresentScreen();
void RenderPart(int n);
void SyncPart(int n, int value);
