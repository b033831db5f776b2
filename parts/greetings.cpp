// Part 5: the greetings scroll with the horizontal smear.
#include "parts/greetings.h"

#include "base/screen.h"
#include "base/timer.h"
#include "media/compose.h"
#include "parts/zoom_blur.h"

GreetingsState Greetings;

GreetingsState::~GreetingsState() {
    FreeImage(greetings);
    FreeImage(city);
}

int GreetingsX(int screenWidth, float partClock) {
    float w = (float)screenWidth;
    // On a 640 pixel screen this gives 640 at 0 s, 320 at 3.6 s and 0 at 7.2 s; after that it goes
    // negative and the image moves out to the left.
    return (int)(w - w * partClock / 7.2f);
}

int GreetingsSmearWeight(float beatClock) {
    // Half a second after a trigger the weight is 32 + 75 = 107. The ramp ends at 32 + 150 = 182,
    // the rest weight, so there is no jump at one second.
    return beatClock < 1.0f ? (int)(32.0f + 150.0f * beatClock) : kSmearRestWeight;
}

static void InitGreetings() {
    GreetingsState& g = Greetings;
    g.greetings = LoadLayer("greets.png", "greets_320.png");
    g.city = LoadLayer("city2.png", "city2_320.png");
    // Both are drawn as opaque layers whatever their files hold.
    g.greetings.hasAlpha = 0;
    g.city.hasAlpha = 0;
    g.clocksAtStart = g.clocks;
}

static void AdvanceGreetings() {
    GreetingsState& g = Greetings;
    float delta = Timer.delta;
    g.clocks.partClock += delta;
    g.frameBeat = AdvanceBeatClock(g.clocks.beatClock, delta);
}

// No scene: the 3D pipeline is not used.
static void RenderGreetings() {
    GreetingsState& g = Greetings;
    AdvanceGreetings();
    float partClock = g.clocks.partClock;
    float beat = g.frameBeat;

    ClearScreen();
    DrawImage(Screen, g.greetings, GreetingsX(ScreenWidth, partClock), 0);
    AddImage(g.city, Screen);
    // The smear works on the finished mix of greetings and city, so it has to follow both draws
    // and come before the fade.
    HorizontalZoomBlur(0, kSmearStep, GreetingsSmearWeight(beat));
    // Fades in from black: the factor is 128 at 2 s and would reach 256 at 4 s, where the fade
    // stops being applied.
    if (partClock < 4.0f) FadeToColor(Screen, FadeFactor(64.0f * partClock), OpaqueBlack());
}

static void SyncGreetings(int value) {
    if (value == kGreetingsTrigger) ResetBeatClock(Greetings.clocks.beatClock);
}

// frameBeat is not restored, because the next advance overwrites it before it is drawn from.
static void ResetGreetings() { Greetings.clocks = Greetings.clocksAtStart; }

const DemoPart GreetingsPart = {InitGreetings, RenderGreetings, SyncGreetings, "greetings",
                                ResetGreetings, AdvanceGreetings};
