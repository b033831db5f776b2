// Content of parts 1 to 4 (and 9), split by kind. Shared helpers of those
// makers live here too.
#pragma once
#include <cmath>
#include <cstdint>

#include "tools/content/content.h"
#include "tools/content/draw2d.h"

// "tex3.png", "envmap.png", "envmap06.png", "finfin.png"
void MakeFirstPartsTextures(ContentPack& pack);
// "mind.png", "face.png", "tal_desc.png" and their _320 variants
void MakeFirstPartsLayers(ContentPack& pack);
// "intro.xml", "scene02.xml", "scene03.xml" with their meshes and motions
void MakeFirstPartsScenes(ContentPack& pack);

namespace first {

inline float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }
inline float SmoothStep(float a, float b, float v) {
    float t = Clamp01((v - a) / (b - a));
    return t * t * (3.0f - 2.0f * t);
}

struct Rgbf {
    float r, g, b;
};
inline Rgbf ToRgbf(uint32_t c) {
    return {(float)ColourR(c), (float)ColourG(c), (float)ColourB(c)};
}
inline uint32_t FromRgbf(Rgbf c, int alpha = 255) {
    auto ch = [](float v) {
        return (uint32_t)std::lround(v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v);
    };
    return (uint32_t)(alpha & 0xFF) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}
inline Rgbf operator+(Rgbf a, Rgbf b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgbf operator*(Rgbf a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgbf Mix(Rgbf a, Rgbf b, float t) { return a * (1.0f - t) + b * t; }

// Value noise whose lattice repeats every `period` cells, so a picture made
// from it tiles seamlessly.
float PeriodicNoise(float x, float y, int period, uint32_t seed);

}  // namespace first
