// What a camera flying along a motion path can ever see: a scene whose
// camera flies low over a wide field keeps only the triangles that come into
// view at some moment of the flight, so the frame's pool does not transform,
// project and cull, on every frame, ice that lies behind the camera or far
// out to its sides for the whole part.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "tools/content/mesh_builder.h"
#include "tools/content/scene_writers.h"

// Sets the camera's key (position and rotation, as the SMOT file holds them)
// for a time in seconds; the function MotionPath takes.
using CameraPath = std::function<void(float t, SMOTKey& key)>;

// How generously a triangle counts as seen. The path is sampled, and the
// scene plays it through a spline between its keys at any frame rate, so a
// triangle counts as seen when it comes near the picture, not only into it.
// A slow camera (a few units and degrees a second) moves well under a pixel
// between samples, and its spline keeps within a small fraction of a unit of
// the path through keys a second apart: a few pixels of margin cover both.
struct ViewMargin {
    float pixels = 4.0f;   // around the 320x240 frame the scenes are laid out in
    float behind = 0.5f;   // camera-space depth a corner may lie behind the eye
    float edgeOn = 0.05f;  // cosine by which a back face still counts as facing
    int perSecond = 60;    // samples of the path per second
};

// Whether the triangle (a, b, c), mesh coordinates and drawing order, may
// be drawn by a camera with this key: it faces the camera, no corner is
// behind it and a corner lands on or near the picture (each test widened by
// the margin). An object at the origin, unturned, as the field's meshes are.
bool MaySee(const SMOTKey& camera, Vec3 a, Vec3 b, Vec3 c, const ViewMargin& margin);

// Drops from the mesh every group of triangles of which the camera may see
// none over 0 .. seconds of its path; returns how many triangles were
// dropped (the points stay). `firsts` lists each group's first triangle in
// ascending order, a group running to the next one's first or to the end.
// A group goes whole or not at all: the scene loader averages a vertex's
// normal over every corner at its position, so dropping a crystal's hidden
// faces would turn the normals, and with them the environment map, of the
// faces that are drawn.
int KeepSeenGroups(MeshBuilder& mesh, const std::vector<size_t>& firsts, float seconds,
                   const CameraPath& path, const ViewMargin& margin = ViewMargin());
