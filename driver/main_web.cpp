// The demo's entry in a web page (the browser build only). The page asks the
// viewer (resolution, sound, full window or fullscreen), puts data.pak into
// the program's file system and calls vormark_start; from then on the browser
// calls Frame once per display frame (emscripten_set_main_loop on
// requestAnimationFrame, no Asyncify): the syncs whose moment has come are
// delivered and the demo advances by one DemoStep, as the desktop's loop
// does. Escape, the show's end or a content error stop the loop and end this
// instance of the program with a status the page receives (Module.onExit):
// 0 takes the page back to its form, anything else shows the program's error
// text. The page makes a fresh instance for every run. Before starting, the
// page may say where the show starts and switch the development keys on
// (vormark_set_start).
#include <emscripten.h>

#include <cstdio>

#include "display/display.h"
#include "driver/demo.h"
#include "driver/demo_step.h"
#include "driver/dev.h"
#include "driver/lockstep.h"
#include "driver/music.h"
#include "driver/present.h"
#include "parts/part_table.h"

namespace {

// One part's frames: the draw time (the part's render of the whole frame, as
// the offline renderer's statistics measure it) summed, and their number.
struct PartTimes {
    double ms = 0.0;  // sum of FrameDrawSeconds, in milliseconds
    int frames = 0;   // frames drawn while the part was current
};

// Everything the browser's entry keeps, in one place.
struct WebState {
    int running = 0;       // 1 from vormark_start until the run ends
    int timing = 0;        // 1: a timing run, in lock-step on a virtual clock
    int frames = 0;        // frames of the show drawn so far
    int presents = 0;      // frames handed to the display in a timing run
    PartTimes parts[kPartCount + 2];  // by CurrentPart, 0 (before the first sync) to kPartCount + 1
    double startSeconds = -1.0;  // vormark_set_start: where the next run starts (< 0: not a time)
    int startPart = 0;       // vormark_set_start: the part the next run starts at (0: none)
    int dev = 0;             // vormark_set_start: the development keys and readout
};
// What vormark_set_start asked for, carried into the run's fresh WebState.
struct WebStart {
    double seconds;
    int part;
    int dev;
};
WebState Web;

// Stops the loop, the music and the display, then ends the program; the page
// hears the status through Module.onExit.
[[noreturn]] void End(int status) {
    emscripten_cancel_main_loop();
    Web.running = 0;
    StopMusic();
    CloseDisplay();
    fflush(stdout);
    fflush(stderr);
    emscripten_force_exit(status);
}

// A timing run shows every hundredth frame only: the browser's compositor
// would otherwise take its share of the processor from the frames being timed
// (the draw time excludes presenting either way).
void PresentSomeFrames() {
    if (Web.presents++ % 100 == 0) UpdateDisplay(Screen.pixels);
}

void Frame() {
    if (!Web.timing) PumpMusic();
    int stage = Demo.stage;
    int part = CurrentPart.load();
    int more = Web.timing ? DemoStep() : DevStep();
    if (stage == DEMO_SHOW && more) {
        Web.frames++;
        PartTimes& p = Web.parts[part < 0 ? 0 : part > kPartCount + 1 ? kPartCount + 1 : part];
        p.ms += FrameDrawSeconds * 1000.0;
        p.frames++;
    }
    if (Display.quitRequested) End(0);
    if (!more) {
        if (Demo.failed)
            fprintf(stderr, "vormark: %s\n", DemoFailureText(Demo));
        // Over: the show's end (0), music that cannot be played or a scene
        // description that cannot be used (its box or line is on stderr,
        // where the page reads it).
        End(Demo.failed ? 1 : Demo.exitStatus);
    }
}

int KnownSize(int width, int height) {
    for (const ScreenSize& s : ScreenSizes)
        if (s.width == width && s.height == height) return 1;
    return 0;
}

}  // namespace

extern "C" {

// Starts a run with the viewer's choices: one of the five resolutions, sound
// 1 or 0. timingFps > 0 makes it a timing run instead: the show in lock-step
// on a virtual clock of that many frames a second, silent, as fast as the
// browser runs it (for measuring each part's frame time). data.pak must be in
// the working folder. Returns 1 when the run started, 0 when it could not.
EMSCRIPTEN_KEEPALIVE int vormark_start(int width, int height, int sound, int timingFps) {
    if (Web.running || !KnownSize(width, height)) return 0;
    ScreenWidth = width;
    ScreenHeight = height;
    SoundEnabled = timingFps > 0 ? 0 : sound;
    // The page scales the canvas itself and asks for fullscreen in the click
    // that started the run: the display is a canvas of the Screen's size.
    WindowedMode = 1;
    Display.inPage = 1;
    if (!OpenDisplay("Vormark  -  Talvren ", ScreenWidth, ScreenHeight, 1)) {
        fprintf(stderr, "vormark: cannot open the display: %s\n", DisplayError());
        return 0;
    }
    WebStart start = {Web.startSeconds, Web.startPart, Web.dev};
    Web = WebState();
    Web.startSeconds = start.seconds;
    Web.startPart = start.part;
    Web.dev = start.dev;
    Web.running = 1;
    Web.timing = timingFps > 0;
    if (Web.timing) {
        StartLockStep(timingFps, nullptr);
        PresentHook = PresentSomeFrames;
    }
    if (!Web.timing) {
        Demo.startSeconds = Web.startSeconds;
        Demo.startPart = Web.startPart;
        if (Web.dev) StartDev();
    }
    emscripten_set_main_loop(Frame, 0, 0);
    if (Web.timing) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    return 1;
}

// Where the next run starts and whether the development keys act (the
// page's #t=, #part= and #dev, and its form): seconds of show time (>= 0),
// else part 1..9 (0: the beginning), dev 1 or 0. A start past the show's end
// ends the run with status 2 and its line on stderr. Timing runs always
// start at the beginning. Returns 1, or 0 for values out of range.
EMSCRIPTEN_KEEPALIVE int vormark_set_start(double seconds, int part, int dev) {
    if (Web.running || part < 0 || part > kPartCount || seconds > 86400.0 || (seconds >= 0 && part)) return 0;
    Web.startSeconds = seconds;
    Web.startPart = part;
    Web.dev = dev ? 1 : 0;
    return 1;
}

// The show time heard now, in seconds (the music's position).
EMSCRIPTEN_KEEPALIVE double vormark_show_seconds() { return ShowSeconds(); }

// Asks the run to end, as Escape does (the page calls it when the viewer
// leaves fullscreen, which takes the Escape key away from the page).
EMSCRIPTEN_KEEPALIVE void vormark_quit() { Display.quitRequested = 1; }

// Frames of the show drawn so far.
EMSCRIPTEN_KEEPALIVE int vormark_frames() { return Web.frames; }

// The current part: 0 before the first, 1 to kPartCount, more once the show is over.
EMSCRIPTEN_KEEPALIVE int vormark_part() { return CurrentPart.load(); }

// The stage of the demo's machine (DemoStage: 0 start-up, 1 loading, 2 fade,
// 3 black frame, 4 show, 5 over).
EMSCRIPTEN_KEEPALIVE int vormark_stage() { return Demo.stage; }

// Times the sound device asked for samples.
EMSCRIPTEN_KEEPALIVE int vormark_audio_callbacks() { return MusicAudioCallbacks(); }

// Frames drawn while part was current, and their mean draw time in ms.
EMSCRIPTEN_KEEPALIVE int vormark_part_frames(int part) {
    return part >= 0 && part <= kPartCount + 1 ? Web.parts[part].frames : 0;
}
EMSCRIPTEN_KEEPALIVE double vormark_part_ms(int part) {
    if (part < 0 || part > kPartCount + 1 || !Web.parts[part].frames) return 0.0;
    return Web.parts[part].ms / Web.parts[part].frames;
}

// The number of parts of the show (the page tallies parts 0 to this + 1).
EMSCRIPTEN_KEEPALIVE int vormark_part_count() { return kPartCount; }

// The part loading took, in ms (every part's init).
EMSCRIPTEN_KEEPALIVE double vormark_load_ms() { return PartsInitSeconds * 1000.0; }

}  // extern "C"
