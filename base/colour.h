// Colour maths for pictures painted by code (the content tool's textures and
// layers, the start-up dialog's pictures): 0xAARRGGBB words, colours as
// three float channels on the 0..255 scale, blends and the rounding back to
// words. Plain float arithmetic, so a picture is the same bits on every run.
#pragma once
#include <cmath>
#include <cstdint>

inline float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }
// 0 below a, 1 above b, the cubic ease in between (a > b runs downhill).
inline float SmoothStep(float a, float b, float v) {
    float t = Clamp01((v - a) / (b - a));
    return t * t * (3.0f - 2.0f * t);
}

// ---- 0xAARRGGBB words ----

inline int ColourR(uint32_t c) { return (int)((c >> 16) & 0xFF); }
inline int ColourG(uint32_t c) { return (int)((c >> 8) & 0xFF); }
inline int ColourB(uint32_t c) { return (int)(c & 0xFF); }
// An opaque colour from 0xRRGGBB.
inline uint32_t Rgb(uint32_t rgb) { return 0xFF000000u | (rgb & 0xFFFFFFu); }

// ---- Float colours ----

// Channels on the 0..255 scale; sums may leave it until they are packed.
struct Rgbf {
    float r, g, b;
};
inline Rgbf operator+(Rgbf a, Rgbf b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgbf operator*(Rgbf a, float k) { return {a.r * k, a.g * k, a.b * k}; }
// a * (1 - t) + b * t; t is not clamped.
inline Rgbf Mix(Rgbf a, Rgbf b, float t) { return a * (1.0f - t) + b * t; }
// The colour channels of 0xAARRGGBB (or 0xRRGGBB); alpha is dropped.
inline Rgbf ToRgbf(uint32_t c) { return {(float)ColourR(c), (float)ColourG(c), (float)ColourB(c)}; }
// 0xAARRGGBB with every channel and the alpha (0..255 scale) clamped and
// rounded to the nearest level.
inline uint32_t PackRgbf(Rgbf c, float alpha = 255.0f) {
    auto ch = [](float v) { return (uint32_t)std::lround(v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v); };
    return ch(alpha) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}
