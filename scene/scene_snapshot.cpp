/*
 * Copies the per-frame values of a scene into plain records and back, so that it can be replayed
 * from that moment. Entries carry no name or pointer: restoring pairs them with objects by list
 * position, so the list order must not change in between. StateOf and PutBack mirror each other,
 * and a field added to one needs the other.
 */
#include "scene/scene_snapshot.h"

#include <cstring>

static ObjectMotionState StateOf(const SceneObject& o) {
    ObjectMotionState s;
    memcpy(s.position, o.position, sizeof(s.position));
    memcpy(s.rotation, o.rotation, sizeof(s.rotation));
    memcpy(s.scale, o.scale, sizeof(s.scale));
    memcpy(s.alpha, o.alpha, sizeof(s.alpha));
    memcpy(s.fov, o.fov, sizeof(s.fov));
    s.clock = o.clock;
    s.hidden = o.hidden;
    return s;
}

static void PutBack(SceneObject& o, const ObjectMotionState& s) {
    memcpy(o.position, s.position, sizeof(s.position));
    memcpy(o.rotation, s.rotation, sizeof(s.rotation));
    memcpy(o.scale, s.scale, sizeof(s.scale));
    memcpy(o.alpha, s.alpha, sizeof(s.alpha));
    memcpy(o.fov, s.fov, sizeof(s.fov));
    o.clock = s.clock;
    o.hidden = s.hidden;
}

SceneSnapshot TakeSceneSnapshot(const Scene& scene) {
    SceneSnapshot snapshot;
    snapshot.time = scene.time;
    snapshot.timeStep = scene.timeStep;
    for (const SceneObject* o = scene.objects; o; o = o->next) snapshot.objects.push_back(StateOf(*o));
    if (scene.camera) snapshot.objects.push_back(StateOf(*scene.camera));
    return snapshot;
}

void RestoreSceneSnapshot(Scene& scene, const SceneSnapshot& snapshot) {
    scene.time = snapshot.time;
    scene.timeStep = snapshot.timeStep;
    // Without this return, size() - 1 would wrap around and back() would read an empty vector.
    if (snapshot.objects.empty()) return;
    // The camera's entry is the last one.
    size_t objectEntries = snapshot.objects.size() - 1;
    size_t i = 0;
    // Three objects and a camera make four entries, so at most three are handed out here; a fourth
    // object added later keeps its values.
    for (SceneObject* o = scene.objects; o && i < objectEntries; o = o->next) PutBack(*o, snapshot.objects[i++]);
    if (scene.camera) PutBack(*scene.camera, snapshot.objects.back());
}
