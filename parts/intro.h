// Parts 1 and 9: the intro scene in flashes. The scene animates on every
// frame but is covered with black except in the second after each trigger,
// in which it fades from full brightness to black. The two parts run the
// same code on separate state, so part 9 replays the animation from its start.
#pragma once
#include "parts/part_common.h"
#include "scene/scene.h"

struct IntroState {
    Scene scene;
    BeatClock beat{kBeatClockStart};
};

extern IntroState IntroPart1;
extern IntroState IntroPart9;

void InitIntro(IntroState& state);
void RenderIntro(IntroState& state);
void SyncIntro(IntroState& state, int value);
