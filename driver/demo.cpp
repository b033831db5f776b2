/*
 * Routes part numbers to PartTable, where part n sits at index n - 1, and hands the finished
 * Screen to PresentHook or, without one, to the display.
 */
#include "driver/demo.h"

#include "base/screen.h"
#include "display/display.h"
#include "driver/present.h"
#include "parts/part_table.h"

int SoundEnabled = 1;
int WindowedMode = 0;
int ExitRequested = 0;
std::atomic<int> CurrentPart{0};

void (*PresentHook)() = nullptr;

void PresentScreen() {
    if (PresentHook)
        PresentHook();
    else if (Screen.pixels)
        UpdateDisplay(Screen.pixels);
}

void RenderPart(int n) {
    if (n >= 1 && n <= kPartCount)
        PartTable[n - 1].render();
    else
        ClearScreen();  // the black before the first part
}

// Numbers outside 1..kPartCount are ignored, including 0.
void SyncPart(int n, int value) {
    if (n >= 1 && n <= kPartCount) PartTable[n - 1].sync(value);
}
