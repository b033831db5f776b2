// Part 8: the scene rendered twice a frame. The first pass draws it without
// its second and third objects, from a fixed camera, into a 256x256 image
// that the second mesh wears as its texture; the second pass draws the whole
// scene into the Screen. The first mesh wears an environment image that
// flashes towards a second one on each trigger (value 1), which also adds
// spin to the first object. From 17.3 s the picture flickers to black.
#pragma once
#include "base/image.h"
#include "parts/part_common.h"
#include "parts/part_table.h"
#include "scene/scene.h"
#include "scene/scene_snapshot.h"

// What carries from one frame of the part to the next, besides the scene
// and the two targets.
struct MirrorClocks {
    BeatClock beatClock;     // since the last trigger (value 1); the flash runs below 2 s
    float partClock = 0.0f;  // seconds since the part's first frame
    float spin = 0.0f;       // the first object's extra z turn, degrees; the show never resets it
};

struct MirrorState {
    Scene scene;          // "scene07.xml"; slots 0, 1 the targets, 2, 3 "envmap10_5/6.png"
    Image mirrorTarget;   // 256x256, texture of slot 0
    Image envTarget;      // 256x256, texture of slot 1
    Image envBase;        // "envmap02.png"
    Image envFlash;       // "envmap343.png"
    Image overlay;        // "tal_overlay.png" / "tal_overlay_320.png"
    MirrorClocks clocks;         // this frame's
    MirrorClocks clocksAtStart;  // as init left them; reset copies them back
    SceneSnapshot sceneAtStart;  // the scene's motion as init left it
    // The two targets' pixels as init left them. Both are drawn over every
    // frame before they are read, but the environment target only through
    // DrawImage, which blends when the base image has alpha: reset puts
    // both back so the next frame reads what the part's first frame read.
    Image mirrorAtStart;
    Image envAtStart;
    // The first object's z turn in this frame's two passes, as the advance
    // left them: the spin is added once before the mirror pass and once
    // more before the Screen's.
    float mirrorPassTurn = 0.0f;
    float screenPassTurn = 0.0f;

    // The show never lets go of its parts; the record releases what it
    // holds when it is destroyed (at exit, or a test rebuilding it).
    MirrorState() = default;
    ~MirrorState();
    MirrorState(const MirrorState&) = delete;
    MirrorState& operator=(const MirrorState&) = delete;
};
extern MirrorState Mirror;
extern const DemoPart MirrorPart;  // part 8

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
