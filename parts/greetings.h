// Part 5: the greetings scroll over the city, smeared away from the left
// edge; the smear is strongest on each trigger (value 2) and relaxes within a
// second. State is a plain record so that tests can set and read the clocks.
#pragma once
#include "base/image.h"
#include "parts/part_common.h"
#include "parts/part_table.h"

// What carries from one frame of the part to the next.
struct GreetingsClocks {
    float partClock = 0.0f;  // seconds since the part's first frame
    BeatClock beatClock;     // since the last trigger (value 2)
};

struct GreetingsState {
    Image greetings;                // opaque, scrolls in from the right
    Image city;                     // the Screen's size, added over everything
    GreetingsClocks clocks;         // this frame's
    GreetingsClocks clocksAtStart;  // as init left them; reset copies them back
    float frameBeat = kBeatClockStart;  // the beat clock as this frame's advance left it

    // The show never lets go of its parts; the record releases what it
    // holds when it is destroyed (at exit, or a test rebuilding it).
    GreetingsState() = default;
    ~GreetingsState();
    GreetingsState(const GreetingsState&) = delete;
    GreetingsState& operator=(const GreetingsState&) = delete;
};
extern GreetingsState Greetings;
extern const DemoPart GreetingsPart;  // part 5

constexpr int kGreetingsTrigger = 2;
constexpr int kSmearStep = 6000;  // about 0.092 of the distance to column 0
constexpr int kSmearRestWeight = 182;

// Left edge of the greetings image: it enters at the right edge and crosses
// one screen width every 7.2 s.
int GreetingsX(int screenWidth, float partClock);
// The pixel's own share in the smear: 32 right after a trigger rising to
// 182 over a second, 182 at rest.
int GreetingsSmearWeight(float beatClock);
