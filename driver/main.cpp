// The demo's entry: choose, open the display, load, fade, play.
#include <unistd.h>

#include <cstdio>

#include "display/display.h"
#include "driver/demo.h"
#include "driver/dialog.h"
#include "driver/music.h"
#include "driver/show_end.h"
#include "driver/startup.h"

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
    if (!RunStartup()) {
        fprintf(stderr, "vormark: cannot allocate a %dx%d screen\n", ScreenWidth, ScreenHeight);
        CloseDisplay();
        return 1;
    }
    if (!StartDemoMusic()) {
        // The music drives the parts: without it the show would stay black.
        int status = RefuseShowWithoutMusic();
        CloseDisplay();
        fflush(stdout);
        _exit(status);
    }
    while (RunFrame() && !ShowIsOver(CurrentPart.load(), MusicPlayedOut())) {
    }
    // The show is over. Nothing loaded is released: the process ends here,
    // as after Escape, so no destructor runs while the audio thread plays.
    CloseDisplay();
    fflush(stdout);
    _exit(0);
}
