// Textures of parts 6 and 8, all 256x256. The environment maps are indexed
// by the camera-space normal: the image centre faces the viewer, the top is
// the sky straight up, the bottom the floor, so a mesh wearing one reads as
// chrome in a winter landscape.
#include <algorithm>

#include "base/fmath.h"
#include "tools/content/parts_rest.h"

using namespace rest;

namespace {

constexpr int kSize = 256;

struct Sky {
    Rgbf zenith, horizonSky, band, floorNear, floorFar, spot;
    float bandAt;        // v of the horizon band (-1 top .. 1 bottom)
    float spotX, spotY;  // the sharp sky highlight
    float aurora;        // strength of aurora curtains in the sky
    uint32_t seed;
};

Rgbf SkyAt(const Sky& s, float u, float v) {
    float d = v - s.bandAt;
    Rgbf c;
    if (d < 0.0f) {
        float up = Clamp01(-d / (1.0f + s.bandAt));
        c = Mix(s.horizonSky, s.zenith, Pow(up, 0.6f));
        // Distant ridges just above the horizon.
        float ridge = 0.05f + 0.09f * FractalNoise(u * 3.0f + 4.0f, 0.5f, 4, s.seed);
        if (-d < ridge) c = Mix(c, s.floorFar, 0.75f);
        if (s.aurora > 0.0f) {
            float curtain = Exp(-Pow((-d - 0.45f - 0.15f * Sin(u * 4.0f)) / 0.22f, 2.0f));
            float rays = FractalNoise(u * 22.0f, v * 1.5f, 3, s.seed + 3);
            Rgbf green = {40, 230, 150}, violet = {170, 80, 250};
            c = c + Mix(green, violet, Clamp01(-d)) * (s.aurora * curtain * (0.4f + rays));
        }
    } else {
        float down = Clamp01(d / (1.0f - s.bandAt));
        c = Mix(s.floorFar, s.floorNear, Pow(down, 0.7f));
        float streak = FractalNoise(u * 40.0f, v * 3.0f, 3, s.seed + 9);
        c = c + s.band * (0.18f * streak * (1.0f - down));
    }
    // The bright horizon band and its glow.
    float band = Exp(-d * d / 0.0012f) + 0.35f * Exp(-d * d / 0.02f);
    c = c + s.band * band;
    // The sharp highlight with a soft halo.
    float sx = u - s.spotX, sy = v - s.spotY, r2 = sx * sx + sy * sy;
    c = c + s.spot * (Exp(-r2 / 0.0025f) * 1.2f + 0.3f * Exp(-r2 / 0.05f));
    return c;
}

Image MakeSkyMap(const Sky& s) {
    Image img = AllocImage(kSize, kSize);
    for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++) {
            float u = ((float)x + 0.5f) / kSize * 2.0f - 1.0f, v = ((float)y + 0.5f) / kSize * 2.0f - 1.0f;
            img.pixels[y * kSize + x] = Pack(SkyAt(s, u, v));
        }
    return img;
}

// Frosted ice in hexagon-like cells with engraved rings: the platform and
// the crystals of part 8.
Image MakeIce() {
    Image img = AllocImage(kSize, kSize);
    Lcg rng(0x1ce5);
    float px[40], py[40];
    for (int i = 0; i < 40; i++) px[i] = rng.Unit() * kSize, py[i] = rng.Unit() * kSize;
    for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++) {
            float d1 = 1e9f, d2 = 1e9f;
            for (int i = 0; i < 40; i++) {
                float dx = std::fabs(x - px[i]), dy = std::fabs(y - py[i]);
                dx = std::min(dx, kSize - dx);  // tiles
                dy = std::min(dy, kSize - dy);
                float d = std::sqrt(dx * dx + dy * dy);
                if (d < d1) d2 = d1, d1 = d;
                else if (d < d2) d2 = d;
            }
            float edge = 1.0f - SmoothStep(0.0f, 3.0f, d2 - d1);
            float frost = FractalNoise(x / 18.0f, y / 18.0f, 4, 77);
            float r = std::sqrt((x - 128.0f) * (x - 128.0f) + (y - 128.0f) * (y - 128.0f));
            float ring = Exp(-Pow(std::fmod(r, 32.0f) - 16.0f, 2.0f) / 1.5f) * 0.5f;
            Rgbf c = Mix(Hex(0x0b2546), Hex(0x3f7fb0), frost);
            c = c + Hex(0xb8f0ff) * (edge * 0.8f + ring);
            img.pixels[y * kSize + x] = Pack(c);
        }
    return img;
}

// The glass of the live screen: averaged with the mirror picture, so it
// tints it ice blue, adds faint scan lines and a bright bezel.
Image MakeScreenGlass() {
    Image img = AllocImage(kSize, kSize);
    for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++) {
            float ex = std::min(x, kSize - 1 - x), ey = std::min(y, kSize - 1 - y), e = std::min(ex, ey);
            Rgbf c = Hex(0x4d6d8e);
            if (y % 3 == 0) c = c * 0.82f;
            float sheen = Clamp01(1.0f - std::fabs((x - y) / 256.0f - 0.25f) * 4.0f);
            c = c + Hex(0x203040) * sheen;
            if (e < 7.0f) c = Mix(Hex(0xe8fbff), Hex(0x7fb8d8), e / 7.0f);
            else if (e < 10.0f) c = Hex(0x06101c);
            img.pixels[y * kSize + x] = Pack(c);
        }
    return img;
}

}  // namespace

void MakeRestTextures(ContentPack& pack) {
    // Winter day on chrome: navy zenith, ice-blue sky, white horizon, dark floor.
    Sky day = {Hex(0x1a3f7a), Hex(0x8fc8f0), Hex(0xd8f8ff), Hex(0x0c1a30), Hex(0x2a5080),
               Hex(0xffffff), 0.12f, -0.42f, -0.55f, 0.0f, 11};
    // The flash sky: the aurora night.
    Sky aurora = {Hex(0x0a0420), Hex(0x3a2a78), Hex(0xf0c0ff), Hex(0x040210), Hex(0x1a1040),
                  Hex(0xc0fff0), 0.18f, 0.35f, -0.6f, 1.0f, 23};
    // Part 6's reflection layer: bright, so that modulating keeps the colours.
    Sky bright = {Hex(0xb0c8e8), Hex(0xe8f4ff), Hex(0x606060), Hex(0x405070), Hex(0x8098b8),
                  Hex(0x505050), 0.1f, -0.45f, -0.5f, 0.0f, 31};
    Image img = MakeSkyMap(day);
    pack.Add("envmap02.png", EncodePNG(img, false));
    FreeImage(img);
    img = MakeSkyMap(aurora);
    pack.Add("envmap343.png", EncodePNG(img, false));
    FreeImage(img);
    img = MakeSkyMap(bright);
    pack.Add("envmap208.png", EncodePNG(img, false));
    FreeImage(img);
    img = MakeIce();
    pack.Add("envmap10_5.png", EncodePNG(img, false));
    FreeImage(img);
    img = MakeScreenGlass();
    pack.Add("envmap10_6.png", EncodePNG(img, false));
    FreeImage(img);
}
