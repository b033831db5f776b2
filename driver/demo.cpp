#include "driver/demo.h"

#include <cstdlib>
#include <cstring>

#include "display/display.h"
#include "driver/msgbox.h"
#include "driver/present.h"
#include "parts/part_table.h"

int ScreenWidth = 640;
int ScreenHeight = 480;
int SoundEnabled = 1;
int ExitRequested = 0;
int WindowedMode = 0;
std::atomic<int> CurrentPart{0};
Image Screen;
int* ScreenRows = nullptr;

void (*PresentHook)() = nullptr;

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

void ClearScreen() {
    if (Screen.pixels)
        memset(Screen.pixels, 0, sizeof(uint32_t) * (size_t)Screen.width * (size_t)Screen.height);
}

void PresentScreen() {
    if (PresentHook)
        PresentHook();
    else if (Screen.pixels)
        UpdateDisplay(Screen.pixels);
}

void RenderPart(int n) {
    if (n >= 1 && n <= 9) PartTable[n - 1].render();
}

void SyncPart(int n, int value) {
    if (n >= 1 && n <= 9) PartTable[n - 1].sync(value);
}
