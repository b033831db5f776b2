// The Screen: the one 32-bit frame buffer every part draws into, and its
// size. It sits at the bottom because every layer draws into it or needs its
// size (the 2D operations clip to it, the 3D pipeline takes it as its default
// render target and scales its viewport by it). The driver chooses the size
// (from the start-up dialog) and owns the per-frame cycle that clears it.
#pragma once

#include "base/image.h"

// The Screen's state: four process-wide globals, by the names every layer's
// code knows them by (no record holds a second copy or a second name).
extern int ScreenWidth;    // 320, 640, 1024, 1152 or 1280 (ScreenSizes), set before AllocScreen; 640 at start
extern int ScreenHeight;   // 240, 480, 768, 864 or 1024, matching the width; 480 at start
extern Image Screen;       // the frame buffer, ScreenWidth x ScreenHeight words 0x00RRGGBB
extern int* ScreenRows;    // ScreenRows[y] = y * ScreenWidth: where row y starts in Screen

// The five screen sizes the demo offers, smallest first: the start-up
// dialog's list, the capture tool's sizes and the browser page's choices all
// come from here (the page's list is checked against it by a test).
struct ScreenSize {
    int width, height;
};
constexpr int kScreenSizeCount = 5;
constexpr ScreenSize ScreenSizes[kScreenSizeCount] = {
    {320, 240}, {640, 480}, {1024, 768}, {1152, 864}, {1280, 1024},
};
// The size the demo starts with (index into ScreenSizes): 640x480.
constexpr int kDefaultScreenSize = 1;

// The height that goes with a width of ScreenSizes; any other width gives
// `otherwise`.
constexpr int ScreenHeightForWidth(int width, int otherwise) {
    for (const ScreenSize& s : ScreenSizes)
        if (s.width == width) return s.height;
    return otherwise;
}

// Allocates the Screen and the row table from ScreenWidth x ScreenHeight.
// Returns 1, or 0 (with a message box) for a zero size.
int AllocScreen();
// Sets every pixel of the Screen to 0.
void ClearScreen();
