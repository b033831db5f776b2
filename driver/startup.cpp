/*
 * Takes the demo from an open display to its running frames. RunStartup goes first: it sets up the
 * Screen, the renderer and the parts that RunFrame draws with, and opens the pack that
 * StartDemoMusic loads from. RunFrame then draws whichever part CurrentPart names.
 */
#include "driver/startup.h"

#include "display/display.h"
#include "driver/demo.h"
#include "driver/music.h"
#include "driver/timer.h"
#include "media/compose.h"
#include "media/datapack.h"
#include "media/png.h"
#include "parts/part_table.h"
#include "render3d/renderer.h"

double PartsInitSeconds = 0.0;
double FrameDrawSeconds = 0.0;

static double Now() {
    int64_t perSecond = 1;
    int64_t t = MonotonicClock(&perSecond);
    return (double)t / (double)perSecond;
}

int LoadingFadeFactor(float t) {
    // FadeToColor keeps only the low byte of the factor, hence the clamp: t = 0.5 gives 130, but t
    // = 1.1 gives -20, which would act as 236, almost full brightness.
    int k = (int)(255.0f - t * 250.0f);
    return k < 0 ? 0 : k;
}

Image LoadLoadingImage() {
    if (ScreenWidth == 320) return DecodePNG(Pack.Load("load_320.png"));
    Image img = DecodePNG(Pack.Load("load.png"));
    ScaleImage(img, (float)ScreenWidth / 640.0f, (float)ScreenHeight / 480.0f);
    return img;
}

void FadeOutLoading(const Image& loading) {
    float t = 0.0f;
    Timer.Start();
    while (t < 1.0f) {
        Timer.Tick();
        t += Timer.delta;
        DrawImage(Screen, loading, 0, 0);
        FadeToColor(Screen, LoadingFadeFactor(t), PackColor(0, 0, 0, 255));
        PresentScreen();
    }
}

int RunStartup() {
    if (!AllocScreen()) return 0;
    InitRenderer();
    Enable(R3D_TEXTURE);
    Enable(0x1002);
    Pack.Open("data.pak");
    ClearScreen();

    Image loading = LoadLoadingImage();
    DrawImage(Screen, loading, 0, 0);
    PresentScreen();

    double initStart = Now();
    for (int i = 0; i < 9; i++) {
        PartTable[i].init();
        PumpDisplayEvents();
    }
    PartsInitSeconds = Now() - initStart;
    CurrentPart = 0;

    FadeOutLoading(loading);
    FreeImage(loading);

    // At t = 1.0 the fade factor is still 5, so a cleared frame completes the fade.
    ClearScreen();
    PresentScreen();
    return 1;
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

int RunFrame() {
    double t0 = Now();
    ClearScreen();
    // Timed apart from the render to keep Timer.Tick out of FrameDrawSeconds.
    double clearTime = Now() - t0;
    Timer.Tick();
    // Read once, so the end test and RenderPart use the same part even if CurrentPart changes
    // meanwhile.
    int part = CurrentPart.load();
    if (part > 9) return 0;
    double t1 = Now();
    RenderPart(part);
    FrameDrawSeconds = clearTime + (Now() - t1);
    PresentScreen();
    return 1;
}
