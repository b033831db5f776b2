// Parts 1 and 9: the intro scene in flashes. The scene animates on every
// frame but is covered with black except in the second after each trigger,
// in which it fades from full brightness to black. The two parts run the
// same code on separate state records, so part 9 replays the animation from
// its start; each has its own entry.
#pragma once
#include "parts/part_common.h"
#include "parts/part_table.h"
#include "scene/scene.h"
#include "scene/scene_snapshot.h"

// What carries from one frame of the part to the next, besides the scene.
struct IntroClocks {
    BeatClock beat;  // since the last trigger (value 1)
};

struct IntroState {
    Scene scene;                 // "intro.xml", textures "tex3.png" and "envmap.png"
    IntroClocks clocks;          // this frame's
    IntroClocks clocksAtStart;   // as init left them; reset copies them back
    float frameBeat = kBeatClockStart;  // the beat clock as this frame's advance left it
    SceneSnapshot sceneAtStart;  // the scene's motion as init left it
};

extern IntroState IntroFirst;  // part 1's record
extern IntroState IntroLast;   // part 9's record

extern const DemoPart IntroPart;  // part 1, over IntroFirst
extern const DemoPart OutroPart;  // part 9, over IntroLast
