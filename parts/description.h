// Part 4: the description image as backdrop with a scene over it. No
// trigger and no clock of its own: only the scene's keyframed motion moves.
#pragma once
#include "base/image.h"
#include "parts/part_table.h"
#include "scene/scene.h"
#include "scene/scene_snapshot.h"

struct DescriptionState {
    Scene scene;                 // "scene03.xml", textures "tex3.png" and "envmap06.png"
    Image description;           // opaque full-screen backdrop
    SceneSnapshot sceneAtStart;  // the scene's motion as init left it; reset puts it back

    // The show never lets go of its parts; the record releases what it
    // holds when it is destroyed (at exit, or a test rebuilding it).
    DescriptionState() = default;
    ~DescriptionState();
    DescriptionState(const DescriptionState&) = delete;
    DescriptionState& operator=(const DescriptionState&) = delete;
};

extern DescriptionState Description;
extern const DemoPart DescriptionPart;  // part 4
