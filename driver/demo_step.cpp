#include "driver/demo_step.h"

#include <cstdio>

#include "base/screen.h"
#include "base/timer.h"
#include "base/workers.h"
#include "display/display.h"
#include "driver/demo.h"
#include "driver/music.h"
#include "driver/seek.h"
#include "driver/pack_path.h"
#include "driver/scene_error.h"
#include "driver/show_end.h"
#include "media/compose.h"
#include "media/datapack.h"
#include "media/png.h"
#include "parts/part_common.h"
#include "parts/part_table.h"
#include "render3d/renderer.h"

DemoMachine Demo;
double PartsInitSeconds = 0.0;
double FrameDrawSeconds = 0.0;

static double Now() {
    int64_t perSecond = 1;
    int64_t t = MonotonicClock(&perSecond);
    return (double)t / (double)perSecond;
}

int LoadingFadeFactor(float t) {
    int k = (int)(255.0f - t * 250.0f);
    return k < 0 ? 0 : k;
}

Image LoadLoadingImage() {
    if (ScreenWidth == 320) return DecodePNG(Pack.Load("load_320.png"));
    Image img = DecodePNG(Pack.Load("load.png"));
    ScaleImage(img, (float)ScreenWidth / 640.0f, (float)ScreenHeight / 480.0f);
    return img;
}

int StartDemoMusic(int offline) {
    if (offline) {
        // The caller renders the music itself, in lock-step with its frames.
        return InitMusicOffline(Pack.Load("demo03b.xm"));
    }
    int loaded = InitMusic(Pack.Load("demo03b.xm"), SoundEnabled);
    StartMusic();
    return loaded;
}

// The rest of a show frame once its tick is done: end test, render, present.
static int DrawShowFrame() {
    int part = CurrentPart.load();
    if (part > kPartCount) return 0;
    double t1 = Now();
    // The helpers wake while the part advances its state, and stay awake
    // through the frame's dispatches; the display's conversion follows within
    // the pool's short spin, and the wait for the display's vsync sleeps.
    KeepWorkersAwake(true);
    RenderPart(part);
    KeepWorkersAwake(false);
    Demo.partsShown |= 1u << part;
    FrameDrawSeconds = Now() - t1;
    PresentScreen();
    return 1;
}

int RunFrame() {
    Timer.Tick();
    return DrawShowFrame();
}

int FinishTickedFrame() {
    int more = DrawShowFrame();
    if (!more) EndShow(Demo);
    return more;
}

// Screen, 3D pipeline and pack; the loading image goes up at once.
static void StepStart(DemoMachine& m) {
    if (!AllocScreen()) {
        m.failed = DEMO_NO_SCREEN;
        m.stage = DEMO_OVER;
        return;
    }
    if (!InitRenderer()) {
        m.failed = DEMO_NO_POLYGON_POOL;
        m.stage = DEMO_OVER;
        return;
    }
    Enable(R3D_TEXTURE);
    if (!Pack.Open(DataPackPath().c_str())) {
        // The reason is on stderr ("Data pack ... cannot be read: REASON").
        printf("data.pak cannot be opened; only loose files can be loaded\n");
        fflush(stdout);
    }
    ClearScreen();
    m.loading = LoadLoadingImage();
    DrawImage(Screen, m.loading, 0, 0);
    PresentScreen();
    m.loadStart = Now();
    m.stage = DEMO_LOADING;
}

// One part's init. The loading image stays up, nothing is presented; the
// window's events are handled so that Escape works while loading. A scene
// description the part could not use is shown here and ends the show with
// its status (the host ends the program).
static void StepLoading(DemoMachine& m) {
    PartLoadError = XmlError();
    PartTable[m.partsLoaded].init();
    if (int status = ReportSceneError(PartLoadError)) {
        m.exitStatus = status;
        m.stage = DEMO_OVER;
        return;
    }
    PumpDisplayEvents();
    if (++m.partsLoaded < kPartCount) return;
    PartsInitSeconds = Now() - m.loadStart;
    CurrentPart = 0;
    m.stage = DEMO_FADE;
}

// One frame of the fade: the loading image at the factor for the time so
// far. The frame that carries the time to a second or beyond is the last.
static void StepFade(DemoMachine& m) {
    if (!m.fadeStarted) {
        Timer.Start();
        m.fadeStarted = 1;
        m.fadeTime = 0.0f;
    }
    Timer.Tick();
    m.fadeTime += Timer.delta;
    DrawImage(Screen, m.loading, 0, 0);
    FadeToColor(Screen, LoadingFadeFactor(m.fadeTime), PackColor(0, 0, 0, 255));
    PresentScreen();
    if (m.fadeTime < 1.0f) return;
    FreeImage(m.loading);
    m.stage = DEMO_BLACK;
}

static void StepBlack(DemoMachine& m) {
    ClearScreen();
    PresentScreen();
    m.musicLoaded = StartDemoMusic(m.offlineMusic);
    if (!m.musicLoaded && !m.offlineMusic) {
        // The music drives the parts: without it the show would stay black.
        m.exitStatus = RefuseShowWithoutMusic();
        m.stage = DEMO_OVER;
        return;
    }
    if (!m.offlineMusic && !SeekToStart(m)) {
        if (m.startPart)
            fprintf(stderr, "vormark: the show ends without part %d, where it was to start\n", m.startPart);
        else
            fprintf(stderr, "vormark: the show ends before %.3f s, where it was to start\n", m.startSeconds);
        fflush(stderr);
        m.exitStatus = kStartPastEndStatus;
        m.stage = DEMO_OVER;
        return;
    }
    m.stage = DEMO_SHOW;
}

int SeekToStart(const DemoMachine& m) {
    if (m.startSeconds < 0 && !m.startPart) return 1;
    if (!SeekLive(m.startSeconds, m.startPart, 1)) return 0;
    int part = CurrentPart.load();
    printf("Seek: %.2f s, part %d %s (%.0f ms)\n", Seek.showSeconds, part,
           PartName(part), Seek.seconds * 1000.0);
    fflush(stdout);
    return 1;
}

// One frame of the show. Live, the show also ends once the music has played
// out (a module with fewer than ten part changes would otherwise run on).
static void StepShow(DemoMachine& m) {
    if (!RunFrame()) {
        EndShow(m);
        return;
    }
    if (!m.offlineMusic && ShowIsOver(CurrentPart.load(), MusicPlayedOut())) EndShow(m);
}

const char* DemoFailureText(const DemoMachine& m) {
    static char text[100];
    switch (m.failed) {
        case DEMO_NO_SCREEN:
            snprintf(text, sizeof(text), "cannot allocate a %dx%d screen", ScreenWidth, ScreenHeight);
            return text;
        case DEMO_NO_POLYGON_POOL: return "cannot allocate the 3D pipeline's polygon pools";
    }
    return "";
}

void EndShow(DemoMachine& m) {
    m.stage = DEMO_OVER;
    int status = CheckShowWasShown(m.partsShown, CurrentPart.load());
    if (status) m.exitStatus = status;
}

int DemoStep() {
    DemoMachine& m = Demo;
    switch (m.stage) {
        case DEMO_START: StepStart(m); break;
        case DEMO_LOADING: StepLoading(m); break;
        case DEMO_FADE: StepFade(m); break;
        case DEMO_BLACK: StepBlack(m); break;
        case DEMO_SHOW: StepShow(m); break;
        default: break;
    }
    return m.stage != DEMO_OVER;
}
