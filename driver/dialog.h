// The start-up dialog: the viewer picks the resolution, sound and (beyond the
// classic dialog) windowed mode, can open the information box with the
// credits, and then runs the demo or leaves. It writes its choice into
// ScreenWidth, ScreenHeight, SoundEnabled, WindowedMode and ExitRequested.
//
// The driver runs it as a message loop before the display opens:
//
//     if (RunStartupDialog()) {
//         while (StartupDialogStep()) {}
//         CloseStartupDialog();
//     }
//
// Two borderless windows (the dialog and the information box) drawn with
// Dear ImGui on SDL2 + OpenGL 2; everything is torn down by
// CloseStartupDialog, so the display can open its own window afterwards.
// VORMARK_NO_DIALOG=1 in the environment skips the dialog and keeps the
// defaults (640x480, sound on, fullscreen) for automated runs.
#pragma once
#include <cstdint>

#include "base/screen.h"

union SDL_Event;

// Control ids of the classic dialog; StartupDialogCommand takes them.
enum {
    DIALOG_VIEW_INFO = 3,
    DIALOG_RESOLUTION = 1000,
    DIALOG_EXIT = 1002,
    DIALOG_RUN_DEMO = 1003,
    DIALOG_SOUND = 1004,
    DIALOG_OK = 1007,
    DIALOG_WINDOWED = 1010,
};

// One item of the resolution list per screen size (base/screen.h), made from
// the size at compile time: "640x480 32bpp", with the width as item data.
struct ResolutionItem {
    char text[24];  // "WxH 32bpp"
    int width;      // the item data; the height follows from it on Run Demo
};
constexpr int kResolutionCount = kScreenSizeCount;

constexpr ResolutionItem MakeResolutionItem(ScreenSize size) {
    ResolutionItem item{};
    int n = 0;
    auto number = [&](int value) {
        char digits[12] = {};
        int d = 0;
        do {
            digits[d++] = (char)('0' + value % 10);
            value /= 10;
        } while (value);
        while (d) item.text[n++] = digits[--d];
    };
    number(size.width);
    item.text[n++] = 'x';
    number(size.height);
    for (const char* tail = " 32bpp"; *tail; tail++) item.text[n++] = *tail;
    item.width = size.width;
    return item;
}

constexpr ResolutionItem ResolutionItems[kResolutionCount] = {
    MakeResolutionItem(ScreenSizes[0]), MakeResolutionItem(ScreenSizes[1]), MakeResolutionItem(ScreenSizes[2]),
    MakeResolutionItem(ScreenSizes[3]), MakeResolutionItem(ScreenSizes[4]),
};
static_assert(kScreenSizeCount == 5, "ResolutionItems lists every screen size: add the new one there");

// What the controls show; the window layer draws it and our event handling
// changes it.
struct StartupDialog {
    int selected = kDefaultScreenSize;  // index into ResolutionItems
    int sound = 1;        // "Sound" ticked
    int windowed = 0;     // "Windowed" ticked
    int infoVisible = 0;  // the information box is shown
    int comboOpen = 0;    // the resolution list is dropped down (set by the window layer)
    int closeCombo = 0;   // asks the window layer to close the list
    int quitPosted = 0;   // Run Demo or Exit was chosen: the loop ends
    uint32_t mainWindowId = 0;  // SDL window ids, for routing keys and closes
    uint32_t infoWindowId = 0;
};
extern StartupDialog Dialog;

// Puts the controls in their starting state: "640x480 32bpp" selected,
// "Sound" ticked, "Windowed" off, information box hidden.
void ResetStartupDialog();

// A command from a control, as a click on it: View Info shows the
// information box, OK hides it, Exit sets ExitRequested and ends the loop,
// Run Demo writes the choice into the globals and ends the loop; the check
// boxes toggle. Any other id does nothing. Returns 1 (handled).
int StartupDialogCommand(int controlId);

// Our event handling for both windows: Enter runs the demo (in the
// information box it is OK), Escape or closing the dialog is Exit (in the
// information box it hides the box), Up/Down/Home/End move through the
// resolution list. Returns 1 when the event was taken here, 0 when it should
// go on to the widgets.
int StartupDialogProc(const SDL_Event& event);

// Opens the two windows and fills the controls. Returns 0 without opening
// anything when VORMARK_NO_DIALOG is set or no window can be opened (the
// defaults then stand); 1 when the loop should run.
int RunStartupDialog();
// One pass of the dialog's loop: pumps events through StartupDialogProc and
// the widgets, draws both windows. Returns 0 once Run Demo or Exit was chosen.
int StartupDialogStep();
// Destroys the windows, the GL context and the ImGui state.
void CloseStartupDialog();
