// Part 4: the description image as backdrop with a scene over it. No
// trigger and no clock of its own: only the scene's keyframed motion moves.
#pragma once
#include "base/image.h"
#include "scene/scene.h"

struct DescriptionState {
    Scene scene;
    Image description;  // opaque full-screen backdrop
};

extern DescriptionState DescriptionPart;

void InitDescription(DescriptionState& state);
void RenderDescription(DescriptionState& state);
