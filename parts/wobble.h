// Part 6: the tunnel backdrop, a chrome mesh that bulges on each trigger
// (value 1) while a radial blur streaks the picture, and the credits rising
// from the bottom edge.
#pragma once
#include <vector>

#include "base/image.h"
#include "parts/part_common.h"
#include "scene/scene.h"

struct WobbleState {
    Scene scene;
    Image tunnel;
    Image credits;
    std::vector<MeshVertex> rest;  // the first mesh's frame 0 as loaded
    float partClock = 0.0f;
    BeatClock beatClock{kBeatClockStart};
};
extern WobbleState Wobble;

constexpr int kBlurStep = 6000;

// Whether the credits are still drawn, and where: their top edge starts at
// the bottom of the Screen and rises one Screen height every 7 s.
bool CreditsVisible(int creditsHeight, int screenHeight, float partClock);
int CreditsY(int screenHeight, float partClock);
