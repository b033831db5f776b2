// The Screen: the one 32-bit frame buffer every part draws into, and its
// size. It sits at the bottom because every layer draws into it or needs its
// size (the 2D operations clip to it, the 3D pipeline takes it as its default
// render target and scales its viewport by it). The driver chooses the size
// (from the start-up dialog) and owns the per-frame cycle that clears it.
#pragma once

#include "base/image.h"

struct ScreenState {
    int width = 640;       // 320, 640, 1024, 1152 or 1280, set before AllocScreen
    int height = 480;      // 240, 480, 768, 864 or 1024, matching the width
    Image image;           // the frame buffer, width x height words 0x00RRGGBB
    int* rows = nullptr;   // rows[y] = y * width: where row y starts in image
};
extern ScreenState TheScreen;

// The names the demo's code knows the Screen's state by.
inline int& ScreenWidth = TheScreen.width;
inline int& ScreenHeight = TheScreen.height;
inline Image& Screen = TheScreen.image;
inline int*& ScreenRows = TheScreen.rows;

// Allocates the Screen and the row table from ScreenWidth x ScreenHeight.
// Returns 1, or 0 (with a message box) for a zero size.
int AllocScreen();
// Sets every pixel of the Screen to 0.
void ClearScreen();
