// Part 7: a scene under the text overlay; from 20 s on it fades to black
// within a second and then stays cleared. No trigger.
#pragma once
#include "base/image.h"
#include "parts/part_table.h"
#include "scene/scene.h"
#include "scene/scene_snapshot.h"

// What carries from one frame of the part to the next, besides the scene.
struct TextSceneClocks {
    float partClock = 0.0f;  // seconds since the part's first frame
};

struct TextSceneState {
    Scene scene;                   // "scene06.xml", textures "tex3.png" and "envmap06.png"
    Image overlay;                 // blended when its file has an alpha channel
    TextSceneClocks clocks;        // this frame's
    TextSceneClocks clocksAtStart; // as init left them; reset copies them back
    SceneSnapshot sceneAtStart;    // the scene's motion as init left it

    // The show never lets go of its parts; the record releases what it
    // holds when it is destroyed (at exit, or a test rebuilding it).
    TextSceneState() = default;
    ~TextSceneState();
    TextSceneState(const TextSceneState&) = delete;
    TextSceneState& operator=(const TextSceneState&) = delete;
};
extern TextSceneState TextScene;
extern const DemoPart TextScenePart;  // part 7

constexpr float kTextFadeStart = 20.0f;
