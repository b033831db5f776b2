// The demo's start-up after the display is open, and its per-frame cycle.
// The real demo and the offline renderer run exactly this code.
#pragma once

// Allocates the Screen, initialises the 3D pipeline, opens "data.pak", shows
// the loading image, runs every part's init, fades the loading image out over
// one second of timer time and presents one black frame. Returns 0 when the
// Screen cannot be allocated.
int RunStartup();

// Fades the loading image to black over one second of timer time: every
// frame redraws it and fades the Screen by LoadingFadeFactor, then presents.
struct Image;
// "load_320.png" at its own size for 320x240, else "load.png" scaled by
// ScreenWidth / 640 and ScreenHeight / 480 (an empty image when missing).
Image LoadLoadingImage();
void FadeOutLoading(const Image& loading);

// Loads "demo03b.xm" and starts the music. Offline, the module is only
// loaded: the offline renderer plays it frame by frame with RenderMusic.
// Returns 1 when the module could be loaded, 0 when it cannot be played
// (MusicProblem says why).
int StartDemoMusic(int offline = 0);

// One pass of the per-frame cycle: clear, tick, end test, render, present.
// Returns 0 once CurrentPart has passed the last part (nothing drawn then).
int RunFrame();

// Measured with the monotonic clock for the offline renderer's statistics:
// the time every part's init took, and the time of the last frame's
// ClearScreen plus the part's render.
extern double PartsInitSeconds;
extern double FrameDrawSeconds;

// The loading-fade factor for an accumulated time t: 255 - t * 250,
// truncated, never below 0 (a long last frame would make it negative).
int LoadingFadeFactor(float t);
