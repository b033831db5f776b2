// The demo's entry: choose, open the display, then step the demo until the
// show is over.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "base/msgbox.h"
#include "base/workers.h"
#include "display/display.h"
#include "driver/demo.h"
#include "driver/demo_step.h"
#include "driver/dialog.h"
#include "driver/own_console.h"

// A reason to stop, as "vormark: text" on stderr; on Windows in a box as well,
// since a console of its own is hidden.
static void Fail(const char* text) {
#ifdef _WIN32
    ShowMessageBox(text, "vormark");
#else
    fprintf(stderr, "vormark: %s\n", text);
#endif
}

int main(int, char**) {
    // The program keeps its own main() (SDL_MAIN_HANDLED on Windows).
    SDL_SetMainReady();
    HideOwnConsole();
    if (RunStartupDialog()) {
        while (StartupDialogStep()) {
        }
        CloseStartupDialog();
    }
    if (ExitRequested) return 0;

    // The frames are drawn on every core (VORMARK_THREADS=N sets how many).
    StartWorkers();
    if (!OpenDisplay("Vormark  -  Talvren ", ScreenWidth, ScreenHeight, WindowedMode)) {
        char text[600];
        snprintf(text, sizeof(text), "cannot open the display: %s", DisplayError());
        Fail(text);
        return 1;
    }
    while (DemoStep()) {
    }
    if (Demo.failed) {
        char text[100];
        snprintf(text, sizeof(text), "cannot allocate a %dx%d screen", ScreenWidth, ScreenHeight);
        Fail(text);
        CloseDisplay();
        return 1;
    }
    // The show is over (or its music could not be played, or a scene
    // description could not be used: Demo.exitStatus). Nothing loaded is
    // released: the process ends here, as after Escape, so no destructor runs
    // while the audio thread plays.
    CloseDisplay();
    fflush(stdout);
    _Exit(Demo.exitStatus);
}
