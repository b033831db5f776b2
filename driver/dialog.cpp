// The start-up dialog's logic: the controls' state, the commands of the
// buttons and our keyboard and window handling. The windows themselves are
// drawn by the files dialog_ui.h lists.
#include "driver/dialog.h"

#include <SDL.h>

#include "base/debug_log.h"
#include "driver/demo.h"

// One shared state drives the dialog: SDL events arrive through StartupDialogProc, while clicks on
// the drawn controls call StartupDialogCommand directly. Enter, Escape and window closes are
// turned into the same command ids, so a key and a click act alike. Only Run Demo copies the
// choices into the globals, and it and Exit merely raise quitPosted; no window is closed here.
StartupDialog Dialog;

// The window ids outlive the reset: with infoWindowId back at 0, Enter in the information box
// would run the demo instead of closing the box.
void ResetStartupDialog() {
    StartupDialog fresh;
    fresh.mainWindowId = Dialog.mainWindowId;
    fresh.infoWindowId = Dialog.infoWindowId;
    Dialog = fresh;
}

static void RunDemo() {
    int index = Dialog.selected;
    if (index < 0 || index >= kResolutionCount) index = kDefaultScreenSize;
    ScreenWidth = ResolutionItems[index].width;
    // Needs the new ScreenWidth, so it must follow the line above.
    ScreenHeight = ScreenHeightForWidth(ScreenWidth, ScreenHeight);
    SoundEnabled = Dialog.sound ? 1 : 0;
    WindowedMode = Dialog.windowed ? 1 : 0;
    Dialog.quitPosted = 1;
    DebugLog("dialog: Run Demo %dx%d, sound %s, %s\n", ScreenWidth, ScreenHeight,
         SoundEnabled ? "on" : "off", WindowedMode ? "windowed" : "fullscreen");
}

int StartupDialogCommand(int controlId) {
    switch (controlId) {
    case DIALOG_VIEW_INFO: Dialog.infoVisible = 1; break;
    case DIALOG_OK: Dialog.infoVisible = 0; break;
    case DIALOG_EXIT:
        // Run Demo posts the quit too; only this flag tells the two apart afterwards.
        ExitRequested = 1;
        Dialog.quitPosted = 1;
        DebugLog("dialog: Exit\n");
        break;
    case DIALOG_RUN_DEMO: RunDemo(); break;
    case DIALOG_SOUND: Dialog.sound = !Dialog.sound; break;
    case DIALOG_WINDOWED: Dialog.windowed = !Dialog.windowed; break;
    default: break;
    }
    return 1;
}

// Clamps instead of wrapping: with five items, Down on index 4 asks for 5 and stays at 4.
static void MoveSelection(int to) {
    if (to < 0) to = 0;
    if (to >= kResolutionCount) to = kResolutionCount - 1;
    Dialog.selected = to;
}

static int KeyDown(const SDL_KeyboardEvent& key) {
    // An unopened box has id 0, so the nonzero test keeps an event without a window from matching
    // it.
    bool inInfo = Dialog.infoVisible && key.windowID != 0 && key.windowID == Dialog.infoWindowId;
    switch (key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (inInfo) return StartupDialogCommand(DIALOG_OK);
        // An open list takes Enter as the choice of the marked item.
        if (Dialog.comboOpen) {
            Dialog.closeCombo = 1;
            return 1;
        }
        return StartupDialogCommand(DIALOG_RUN_DEMO);
    case SDLK_ESCAPE:
        if (inInfo) return StartupDialogCommand(DIALOG_OK);
        if (Dialog.comboOpen) {
            // The arrows have already written Dialog.selected, so Escape closes the list but keeps
            // the item they reached.
            Dialog.closeCombo = 1;
            return 1;
        }
        return StartupDialogCommand(DIALOG_EXIT);
    case SDLK_UP:
        if (inInfo) return 0;
        MoveSelection(Dialog.selected - 1);
        return 1;
    case SDLK_DOWN:
        if (inInfo) return 0;
        MoveSelection(Dialog.selected + 1);
        return 1;
    case SDLK_HOME:
        if (inInfo) return 0;
        MoveSelection(0);
        return 1;
    case SDLK_END:
        if (inInfo) return 0;
        MoveSelection(kResolutionCount - 1);
        return 1;
    default: return 0;
    }
}

int StartupDialogProc(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: return StartupDialogCommand(DIALOG_EXIT);
    case SDL_WINDOWEVENT:
        if (event.window.event != SDL_WINDOWEVENT_CLOSE) return 0;
        if (Dialog.infoWindowId != 0 && event.window.windowID == Dialog.infoWindowId)
            return StartupDialogCommand(DIALOG_OK);
        return StartupDialogCommand(DIALOG_EXIT);
    case SDL_KEYDOWN: return KeyDown(event.key);
    default: return 0;
    }
}
