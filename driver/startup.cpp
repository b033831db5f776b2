#include "driver/startup.h"

#include "driver/demo.h"
#include "driver/music.h"
#include "driver/timer.h"
#include "media/compose.h"
#include "media/datapack.h"
#include "media/png.h"
#include "parts/part_table.h"
#include "render3d/renderer.h"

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

    for (int i = 0; i < 9; i++) PartTable[i].init();
    CurrentPart = 0;

    FadeOutLoading(loading);
    FreeImage(loading);

    ClearScreen();
    PresentScreen();
    return 1;
}

void StartDemoMusic() {
    InitMusic(Pack.Load("demo03b.xm"), SoundEnabled);
    StartMusic();
}

int RunFrame() {
    ClearScreen();
    Timer.Tick();
    int part = CurrentPart.load();
    if (part > 9) return 0;
    RenderPart(part);
    PresentScreen();
    return 1;
}
