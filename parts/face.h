// Part 3: the face image as backdrop with a scene added over it. Each
// trigger turns the scene's first object a further ~80 degrees about z: for
// 0.4 s the extra angle grows at 200 degrees a second, and the turns add up.
#pragma once
#include "base/image.h"
#include "parts/part_common.h"
#include "parts/part_table.h"
#include "scene/scene.h"
#include "scene/scene_snapshot.h"

// What carries from one frame of the part to the next, besides the scene.
struct FaceClocks {
    BeatClock beat;     // since the last trigger (value 1)
    float spin = 0.0f;  // the first object's extra z turn, degrees; the show never resets it
};

struct FaceState {
    Scene scene;                 // "scene02.xml", texture "envmap06.png"
    Image face;                  // opaque full-screen backdrop
    FaceClocks clocks;           // this frame's
    FaceClocks clocksAtStart;    // as init left them; reset copies them back
    SceneSnapshot sceneAtStart;  // the scene's motion as init left it

    // The show never lets go of its parts; the record releases what it
    // holds when it is destroyed (at exit, or a test rebuilding it).
    FaceState() = default;
    ~FaceState();
    FaceState(const FaceState&) = delete;
    FaceState& operator=(const FaceState&) = delete;
};

extern FaceState Face;
extern const DemoPart FacePart;  // part 3
