// What of a scene changes from frame to frame: its clock and, for every
// object and the camera, the values Update writes (placement, channel
// values, motion clock) and the hidden flag a part may set. A demo part
// takes one after loading its scene and puts it back to play the scene
// again from that moment (tests; jumping to a moment of the show).
//
// The meshes' vertices are not in it: the one part that rewrites vertices
// keeps its own rest copy. If a new SceneObject or Scene field starts
// changing per frame, add it here (ObjectMotionState, TakeSceneSnapshot and
// RestoreSceneSnapshot).
#pragma once
#include <vector>

#include "scene/scene.h"

struct ObjectMotionState {
    float position[3];  // SceneObject::position
    float rotation[3];  // SceneObject::rotation, degrees
    float scale[3];     // SceneObject::scale
    float alpha[3];     // SceneObject::alpha
    float fov[3];       // SceneObject::fov
    float clock;        // SceneObject::clock, the motion clock in frames
    int hidden;         // SceneObject::hidden
};

struct SceneSnapshot {
    float time = 0;      // Scene::time, frames
    float timeStep = 0;  // Scene::timeStep, seconds
    std::vector<ObjectMotionState> objects;  // the objects in list order, then the camera
};

SceneSnapshot TakeSceneSnapshot(const Scene& scene);
// Puts the values back without allocating. Objects added since the snapshot
// are left alone; a scene with fewer objects takes what fits.
void RestoreSceneSnapshot(Scene& scene, const SceneSnapshot& snapshot);
