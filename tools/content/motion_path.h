// Motions of the scenes' objects and cameras: SMOT keys sampled from a
// function of time in seconds, and camera angles that aim at a point.
#pragma once
#include <functional>
#include <vector>

#include "tools/content/scene_writers.h"
#include "tools/content/vec3.h"

// SMOT key times count frames at this rate.
constexpr int kMotionFramesPerSecond = 30;

// Keys every `every` seconds from 0 to `seconds` (both rounded to whole
// frames); at(t, key) sets each key for its time t in seconds.
std::vector<SMOTKey> MotionPath(float seconds, float every,
                                const std::function<void(float t, SMOTKey& key)>& at);

// v[0..2] = x, y, z: a key's position, rotation or scale.
void Set3(float* v, float x, float y, float z);

// Camera angles in degrees (about x, then y) that put `target` in the middle
// of the picture of a camera at `pos`, found by search through the scene
// renderer's own matrices so that they agree with it whatever its sign
// conventions.
void LookAt(Vec3 pos, Vec3 target, float& rx, float& ry);
