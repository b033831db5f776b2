#include "driver/dev.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/screen.h"
#include "base/timer.h"
#include "display/display.h"
#include "driver/demo.h"
#include "driver/demo_step.h"
#include "driver/music.h"
#include "driver/music_output.h"
#include "driver/present.h"
#include "driver/readout.h"
#include "driver/scene_error.h"
#include "driver/seek.h"
#include "driver/show_end.h"
#include "media/datapack.h"
#include "parts/description.h"
#include "parts/face.h"
#include "parts/greetings.h"
#include "parts/intro.h"
#include "parts/mirror.h"
#include "parts/part_common.h"
#include "parts/part_table.h"
#include "parts/textscene.h"
#include "parts/tunnels.h"
#include "parts/wobble.h"

DevState Dev;

namespace {

double Now() {
    int64_t perSecond = 1;
    int64_t t = MonotonicClock(&perSecond);
    return (double)t / (double)perSecond;
}

// The Screen with the readout over a copy of it, to the display.
void PresentWithReadout() {
    if (!Screen.pixels) return;
    if (Dev.frame.width != Screen.width || Dev.frame.height != Screen.height) {
        FreeImage(Dev.frame);
        Dev.frame = AllocImage(Screen.width, Screen.height);
    }
    memcpy(Dev.frame.pixels, Screen.pixels, sizeof(uint32_t) * (size_t)Screen.width * Screen.height);
    double now = Now();
    // While paused the same picture is presented again: the rate shown stays
    // the show's, so the presented picture does not change either.
    if (Dev.paused) {
        Dev.fpsSince = now;
        Dev.fpsFrames = 0;
    } else if (++Dev.fpsFrames, now - Dev.fpsSince >= 1.0) {
        Dev.fps = (int)(Dev.fpsFrames / (now - Dev.fpsSince) + 0.5);
        Dev.fpsFrames = 0;
        Dev.fpsSince = now;
    }
    if (Demo.stage == DEMO_SHOW) {
        char text[96];
        int part = CurrentPart.load();
        snprintf(text, sizeof(text), "%.2f s  %d %s  %d fps%s", ShowSeconds(), part, PartName(part), Dev.fps,
                 Dev.paused ? "  paused" : "");
        DrawReadout(Dev.frame, text, std::max(1, Screen.width / 320));
    }
    UpdateDisplay(Dev.frame.pixels);
}

void SaySeek() {
    int part = CurrentPart.load();
    printf("Seek: %.2f s, part %d %s (%.0f ms)\n", Seek.showSeconds, part, PartName(part), Seek.seconds * 1000.0);
    fflush(stdout);
}

// To seconds or to a part's start; a moment past the end leaves the show
// where it was. The pause holds across the seek.
void SeekTo(double seconds, int part) {
    double was = ShowSeconds();
    if (SeekLive(seconds, part, !Dev.paused)) {
        SaySeek();
    } else {
        SeekLive(was, 0, !Dev.paused);
        printf("Seek: past the show's end; staying at %.2f s\n", was);
        fflush(stdout);
    }
}

// One frame of 1/60 s while paused: its music rendered without being heard
// (its syncs delivered), the part drawn.
void StepOneFrame() {
    static int16_t music[(MusicSampleRate / 60) * 2];
    RenderMusic(music, MusicSampleRate / 60);
    Timer.delta = 1.0f / 60.0f;
    RenderPart(CurrentPart.load());
}

// Every part's record rebuilt and loaded again, and the music; loose files
// win over the pack as at start-up. Music that cannot be played ends the
// program as at start-up. A description that cannot be used ends the program
// as at start-up (its message, the README's status): the records were
// rebuilt in place, so the previous content is gone.
void Reload() {
    double at = ShowSeconds();
    PauseMusic();
    RebuildPartStates();
    double start = Now();
    for (const DemoPart& part : PartTable) {
        PartLoadError = XmlError();
        part.init();
        if (int status = ReportSceneError(PartLoadError)) {
            Demo.exitStatus = status;
            Demo.stage = DEMO_OVER;
            return;
        }
    }
    // The music too: its sync commands place the part changes.
    if (!InitMusic(Pack.Load("demo03b.xm"), SoundEnabled)) {
        Demo.exitStatus = RefuseShowWithoutMusic();
        Demo.stage = DEMO_OVER;
        return;
    }
    printf("Reload: the content loaded again in %.0f ms\n", (Now() - start) * 1000.0);
    fflush(stdout);
    SeekTo(at, 0);
}

void HandleKey(int key) {
    switch (key) {
        case SDLK_SPACE:
            Dev.paused = !Dev.paused;
            if (Dev.paused) {
                PauseMusic();
            } else {
                Timer.Start();  // the paused time does not count as a frame's
                ResumeMusic();
            }
            printf("%s at %.2f s\n", Dev.paused ? "Paused" : "Resumed", ShowSeconds());
            fflush(stdout);
            break;
        case SDLK_LEFT: SeekTo(std::max(0.0, ShowSeconds() - 5.0), 0); break;
        case SDLK_RIGHT: SeekTo(ShowSeconds() + 5.0, 0); break;
        case SDLK_PAGEUP: SeekTo(-1.0, std::max(1, CurrentPart.load() - 1)); break;
        case SDLK_PAGEDOWN:
            if (CurrentPart.load() < kPartCount) SeekTo(-1.0, CurrentPart.load() + 1);
            break;
        case SDLK_PERIOD:
            if (Dev.paused) StepOneFrame();
            break;
        case SDLK_F5: Reload(); break;
        default: break;
    }
}

}  // namespace

double ShowSeconds() { return (double)MusicFramesPlayed() / MusicSampleRate; }

void StartDev() {
    Dev.on = 1;
    Display.keepKeys = 1;
    PresentHook = PresentWithReadout;
    Dev.fpsSince = Now();
}

int DevStep() {
    if (!Dev.on || Demo.stage != DEMO_SHOW) return DemoStep();
    while (int key = TakeKeyPress()) {
        HandleKey(key);
        if (Demo.stage != DEMO_SHOW) return Demo.stage != DEMO_OVER;
    }
    if (Dev.paused) {
        PresentScreen();
#ifndef __EMSCRIPTEN__
        SDL_Delay(10);  // the browser calls once per display frame anyway
#endif
        return 1;
    }
    return DemoStep();
}
