// Part 5: the greetings scroll with the horizontal smear.
#include "parts/greetings.h"

#include "base/screen.h"
#include "base/timer.h"
#include "media/compose.h"
#include "parts/parts.h"
#include "parts/zoom_blur.h"
#include "render3d/renderer.h"

GreetingsState Greetings;

int GreetingsX(int screenWidth, float partClock) {
    float w = (float)screenWidth;
    return (int)(w - w * partClock / 7.2f);
}

int GreetingsSmearWeight(float beatClock) {
    return beatClock < 1.0f ? (int)(32.0f + 150.0f * beatClock) : kSmearRestWeight;
}

void Part5Init() {
    Greetings.greetings = LoadLayer("greets.png", "greets_320.png");
    Greetings.city = LoadLayer("city2.png", "city2_320.png");
    // Both are drawn as opaque layers whatever their files hold.
    Greetings.greetings.hasAlpha = 0;
    Greetings.city.hasAlpha = 0;
}

void Part5Render() {
    GreetingsState& g = Greetings;
    float delta = Timer.delta;
    g.partClock += delta;
    float beat = AdvanceBeatClock(g.beatClock, delta);

    SetRenderParam(R3D_BLEND_MODE, R3D_COPY);
    SetRenderTarget(Screen);
    DrawImage(Screen, g.greetings, GreetingsX(ScreenWidth, g.partClock), 0);
    AddImage(g.city, Screen);
    HorizontalZoomBlur(0, kSmearStep, GreetingsSmearWeight(beat));
    if (g.partClock < 4.0f) FadeToColor(Screen, FadeFactor(64.0f * g.partClock), OpaqueBlack());
}

void Part5Sync(int value) {
    if (value == kGreetingsTrigger) ResetBeatClock(Greetings.beatClock);
}
