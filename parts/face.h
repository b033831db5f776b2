// Part 3: the face image as backdrop with a scene added over it. Each
// trigger turns the scene's first object a further ~80 degrees about z: for
// 0.4 s the extra angle grows at 200 degrees a second, and the turns add up.
#pragma once
#include "base/image.h"
#include "parts/part_common.h"
#include "scene/scene.h"

struct FaceState {
    Scene scene;
    Image face;  // opaque full-screen backdrop
    BeatClock beat{kBeatClockStart};
    float spin = 0.0f;  // degrees, never reset
};

extern FaceState FacePart;

void InitFace(FaceState& state);
void RenderFace(FaceState& state);
void SyncFace(FaceState& state, int value);
