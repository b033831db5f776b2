// The demo's entry: read the command line (where the show starts, the
// development switch), choose, open the display, then step the demo until
// the show is over.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/env_flag.h"
#include "base/msgbox.h"
#include "base/workers.h"
#include "display/display.h"
#include "driver/demo.h"
#include "driver/demo_step.h"
#include "driver/dev.h"
#include "driver/dialog.h"
#include "driver/own_console.h"
#include "driver/seek.h"
#include "parts/part_table.h"

// A reason to stop, as "vormark: text" on stderr; on Windows in a box as well,
// since a console of its own is hidden.
static void Fail(const char* text) {
#ifdef _WIN32
    ShowMessageBox(text, "vormark");
#else
    fprintf(stderr, "vormark: %s\n", text);
#endif
}

// A wrong command line: the reason and the usage, status 2.
[[noreturn]] static void Usage(const char* why) {
    char text[900];
    snprintf(text, sizeof(text),
             "%s%susage: vormark [--from T | --part N] [--dev]\n"
             "  --from  start the show at T seconds of show time (the music from there)\n"
             "  --part  start the show at the first frame of part N (1..9)\n"
             "  --dev   development keys (also VORMARK_DEV=1): Space pause, Left/Right\n"
             "          5 s back/on, PageUp/PageDown previous/next part, '.' one frame\n"
             "          while paused, F5 reload the content; a readout in the corner",
             why ? why : "", why ? "\n" : "");
    if (why) Fail(text);
    else printf("%s\n", text);
    exit(why ? 2 : 0);
}

static void ParseArguments(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!strcmp(a, "--from")) {
            if (!value || !ParseSeconds(value, Demo.startSeconds))
                Usage("--from takes a decimal number of seconds from 0 to 86400");
            i++;
        } else if (!strcmp(a, "--part")) {
            if (!value || strlen(value) != 1 || value[0] < '1' || value[0] > '0' + kPartCount)
                Usage("--part takes a part number from 1 to 9");
            Demo.startPart = value[0] - '0';
            i++;
        } else if (!strcmp(a, "--dev")) {
            Dev.on = 1;
        } else if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
            Usage(nullptr);
        } else {
            char why[200];
            snprintf(why, sizeof(why), "unknown option %.100s", a);
            Usage(why);
        }
    }
    if (Demo.startSeconds >= 0 && Demo.startPart) Usage("--from and --part both say where to start: give one");
    if (EnvFlag("VORMARK_DEV")) Dev.on = 1;
}

int main(int argc, char** argv) {
    // The program keeps its own main() (SDL_MAIN_HANDLED on Windows).
    SDL_SetMainReady();
    HideOwnConsole();
    ParseArguments(argc, argv);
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
    if (Dev.on) StartDev();
    while (DevStep()) {
    }
    if (Demo.failed) {
        Fail(DemoFailureText(Demo));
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
