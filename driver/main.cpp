// The demo's entry: choose, open the display, then step the demo until the
// show is over.
#include <unistd.h>

#include <cstdio>

#include "display/display.h"
#include "driver/demo.h"
#include "driver/demo_step.h"
#include "driver/dialog.h"

int main(int, char**) {
    if (RunStartupDialog()) {
        while (StartupDialogStep()) {
        }
        CloseStartupDialog();
    }
    if (ExitRequested) return 0;

    if (!OpenDisplay("Vormark  -  Talvren ", ScreenWidth, ScreenHeight, WindowedMode)) {
        fprintf(stderr, "vormark: cannot open the display: %s\n", DisplayError());
        return 1;
    }
    while (DemoStep()) {
    }
    if (Demo.failed) {
        fprintf(stderr, "vormark: cannot allocate a %dx%d screen\n", ScreenWidth, ScreenHeight);
        CloseDisplay();
        return 1;
    }
    // The show is over (or its music could not be played). Nothing loaded is
    // released: the process ends here, as after Escape, so no destructor runs
    // while the audio thread plays.
    CloseDisplay();
    fflush(stdout);
    _exit(Demo.exitStatus);
}
