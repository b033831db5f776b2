// Part 8: the scene rendered twice a frame. The first pass draws it without
// its second and third objects, from a fixed camera, into a 256x256 image
// that the second mesh wears as its texture; the second pass draws the whole
// scene into the Screen. The first mesh wears an environment image that
// flashes towards a second one on each trigger (value 1), which also adds
// spin to the first object. From 17.3 s the picture flickers to black.
#pragma once
#include "base/image.h"
#include "parts/part_common.h"
#include "scene/scene.h"

struct MirrorState {
    Scene scene;
    Image mirrorTarget;  // 256x256, texture of slot 0
    Image envTarget;     // 256x256, texture of slot 1
    Image envBase;       // "envmap02.png"
    Image envFlash;      // "envmap343.png"
    Image overlay;
    BeatClock beatClock{kBeatClockStart};
    float partClock = 0.0f;
    float spin = 0.0f;  // degrees, never reset
};
extern MirrorState Mirror;

constexpr int kMirrorSize = 256;
constexpr float kFlickerStart = 17.3f;

// The fixed camera of the first pass.
constexpr float kMirrorCameraPosition[3] = {1.0f, -29.2451f, -0.3276f};
constexpr float kMirrorCameraRotation[3] = {90.00763f, 0.002647f, 0.0f};

// The flash factor of the environment image (meaningful below 2 s).
int MirrorFlashFactor(float beatClock);
// The flicker's fade factor; FadeToColor uses its low 8 bits, so successive
// frames land on unrelated brightnesses.
int MirrorFlickerFactor(float partClock);
