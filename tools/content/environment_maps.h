// Environment maps: the pictures chrome and glass meshes reflect, square,
// indexed by the camera-space normal (the middle faces the viewer, the top
// is the sky straight up, the bottom the floor). Two kinds: a sphere map
// traced through a mirror ball (the intro's chrome, the face's glass) and a
// flat sky picture laid out by the normal's x and y (the wobble and mirror
// parts' winter skies).
#pragma once
#include <cstdint>

#include "base/colour.h"
#include "base/image.h"
#include "tools/content/content.h"

// How an environment map looks: a sky over a bright horizon band, a dark
// floor, a sharp sun and a few soft studio lights, optionally an aurora.
struct EnvStyle {
    Rgbf zenith, sky, horizon;       // the sky from straight up down to the horizon
    Rgbf floorNear, floorFar;        // the floor from just below the horizon to straight down
    float bandWidth;                 // of the bright horizon band, in elevation
    float bandStrength;              // how much of `band` its middle adds
    Rgbf band;                       // the horizon band's colour
    float sunAzimuth, sunElevation;  // radians
    Rgbf sun;                        // the sun's colour (core and halo)
    bool aurora;                     // green and violet curtains in the sky
    uint32_t seed;                   // of the aurora's rays and the floor's ripples
};

// A sphere map: texel (x, y) holds what a mirror whose camera-space normal
// is ((x - 128) / 128, (y - 128) / 128, towards the viewer) reflects.
Image MakeSphereEnvironment(const EnvStyle& style);

// How a flat sky picture looks: a zenith fading to a horizon band with far
// ridges, a floor below it, a sharp highlight and optionally an aurora.
struct Sky {
    Rgbf zenith, horizonSky;  // the sky from the top down to the horizon
    Rgbf band;                // the bright horizon band and the floor's streaks
    Rgbf floorNear, floorFar; // the floor from the bottom up to the horizon
    Rgbf spot;                // the sharp highlight's colour
    float bandAt;             // v of the horizon band (-1 top .. 1 bottom)
    float spotX, spotY;       // where the sharp highlight is, in u and v
    float aurora;             // strength of aurora curtains in the sky
    uint32_t seed;            // of the ridges, the aurora's rays and the streaks
};

// The sky picture: pixel (x, y) shows the sky at u, v = its centre mapped
// to -1..1 (v = -1 the top).
Image MakeSkyMap(const Sky& sky);
