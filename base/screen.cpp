#include "base/screen.h"

#include <cstdlib>
#include <cstring>

#include "base/msgbox.h"
#include "base/workers.h"

int ScreenWidth = ScreenSizes[kDefaultScreenSize].width;
int ScreenHeight = ScreenSizes[kDefaultScreenSize].height;
Image Screen;
int* ScreenRows = nullptr;

int AllocScreen() {
    if (ScreenWidth <= 0 || ScreenHeight <= 0) {
        ShowMessageBox("aaaaaaaaaaaaaaargg...  HUSK:    \nint  WIDTH = 320, HEIGHT = 240;", "huff");
        return 0;
    }
    Screen = AllocImage(ScreenWidth, ScreenHeight);
    ScreenRows = (int*)malloc(sizeof(int) * (size_t)ScreenHeight);
    if (!Screen.pixels || !ScreenRows) return 0;
    for (int y = 0; y < ScreenHeight; y++) ScreenRows[y] = y * ScreenWidth;
    return 1;
}

// Rows y0..y1-1 of the Screen to zero: the clear runs in bands on the
// worker pool like the rest of the frame.
static void ClearRows(void*, int y0, int y1) {
    memset(Screen.pixels + (size_t)y0 * Screen.width, 0,
           sizeof(uint32_t) * (size_t)Screen.width * (size_t)(y1 - y0));
}

void ClearScreen() {
    if (Screen.pixels) RunPixelBands(Screen.height, Screen.width, ClearRows, nullptr);
}
