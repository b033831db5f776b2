// Part 7: a scene under the text overlay; from 20 s on it fades to black
// within a second and then stays cleared. No trigger.
#pragma once
#include "base/image.h"
#include "scene/scene.h"

struct TextSceneState {
    Scene scene;
    Image overlay;  // blended when its file has an alpha channel
    float partClock = 0.0f;
};
extern TextSceneState TextScene;

constexpr float kTextFadeStart = 20.0f;
