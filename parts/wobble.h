// Part 6: the tunnel backdrop, a chrome mesh that bulges on each trigger
// (value 1) while a radial blur streaks the picture, and the credits rising
// from the bottom edge.
#pragma once
#include <vector>

#include "base/image.h"
#include "parts/part_common.h"
#include "parts/part_table.h"
#include "scene/scene.h"
#include "scene/scene_snapshot.h"

// What carries from one frame of the part to the next, besides the scene
// and the first mesh's vertices.
struct WobbleClocks {
    float partClock = 0.0f;  // seconds since the part's first frame
    BeatClock beatClock;     // since the last trigger (value 1)
};

struct WobbleState {
    Scene scene;                   // "scene05.xml", textures "envmap02.png" and "envmap208.png"
    Image tunnel;                  // the backdrop
    Image credits;                 // rises from the bottom edge
    // The first mesh's frame 0 as loaded: the wobble's rest shape, and what
    // reset puts back (the mesh keeps its last deformed shape otherwise).
    std::vector<MeshVertex> rest;
    WobbleClocks clocks;           // this frame's
    WobbleClocks clocksAtStart;    // as init left them; reset copies them back
    float frameBeat = kBeatClockStart;  // the beat clock as this frame's advance left it
    SceneSnapshot sceneAtStart;    // the scene's motion as init left it

    // The show never lets go of its parts; the record releases what it
    // holds when it is destroyed (at exit, or a test rebuilding it).
    WobbleState() = default;
    ~WobbleState();
    WobbleState(const WobbleState&) = delete;
    WobbleState& operator=(const WobbleState&) = delete;
};
extern WobbleState Wobble;
extern const DemoPart WobblePart;  // part 6

constexpr int kBlurStep = 6000;

// Whether the credits are still drawn, and where: their top edge starts at
// the bottom of the Screen and rises one Screen height every 7 s.
bool CreditsVisible(int creditsHeight, int screenHeight, float partClock);
int CreditsY(int screenHeight, float partClock);
