// Textures of parts 1 to 4: the icy surface texture "tex3.png", the chrome
// environment map "envmap.png", the aurora glass map "envmap06.png" and the
// seamless tunnel texture "finfin.png". All 256x256.
#include <cmath>

#include "base/fmath.h"
#include "tools/content/parts_first.h"

using namespace first;

namespace {

constexpr int kSize = 256;
constexpr float kPi = 3.14159265f;

// How an environment map looks: a sky over a bright horizon band, a dark
// floor, a sharp sun and a few soft studio lights, optionally an aurora.
struct EnvStyle {
    Rgbf zenith, sky, horizon, floorNear, floorFar;
    float bandWidth;     // of the bright horizon band, in elevation
    float bandStrength;
    Rgbf band;
    float sunAzimuth, sunElevation;  // radians
    Rgbf sun;
    bool aurora;
    uint32_t seed;
};

Rgbf EnvColour(const EnvStyle& s, float rx, float ry, float rz) {
    float e = -ry;  // camera space y points down
    float az = Atan2(rx, -rz);
    Rgbf c;
    if (e >= 0.0f) {
        float t = Pow(Clamp01(e), 0.6f);
        c = t < 0.35f ? Mix(s.horizon, s.sky, t / 0.35f) : Mix(s.sky, s.zenith, (t - 0.35f) / 0.65f);
        if (s.aurora) {
            // Curtains: a wavy lower edge in elevation, vertical rays in azimuth.
            float edge = 0.22f + 0.07f * Sin(az * 3.0f + 0.6f) + 0.03f * Sin(az * 7.0f);
            float d = e - edge;
            float body = d < 0.0f ? Exp(-d * d / 0.0012f) : Exp(-d / 0.22f);
            float rays = PeriodicNoise((az / kPi + 1.0f) * 24.0f, 0.5f, 48, s.seed);
            rays = 0.35f + rays * rays * 1.2f;
            float green = body * rays * Clamp01(1.0f - d / 0.12f);
            float violet = body * rays * Clamp01(d / 0.12f);
            c = c + Rgbf{30, 255, 150} * (0.85f * green) + Rgbf{170, 60, 255} * (0.8f * violet);
        }
    } else {
        float t = Pow(Clamp01(-e), 0.5f);
        c = Mix(s.floorNear, s.floorFar, t);
        // Faint ripples on the dark floor give reflections some structure.
        float ripple = PeriodicNoise((az / kPi + 1.0f) * 16.0f, t * 10.0f, 32, s.seed + 5);
        c = c * (0.75f + 0.5f * ripple);
    }
    float band = Exp(-(e * e) / (s.bandWidth * s.bandWidth));
    c = c + s.band * (band * s.bandStrength);
    // The sun: a hard core and a softer halo.
    float cosAngle = Cos(e) * Cos(s.sunElevation) * Cos(az - s.sunAzimuth) +
                     Sin(e) * Sin(s.sunElevation);
    float angle = Acos(cosAngle < -1.0f ? -1.0f : cosAngle > 1.0f ? 1.0f : cosAngle);
    c = c + s.sun * (Exp(-angle * angle / 0.0025f) * 1.6f + Exp(-angle * angle / 0.05f) * 0.45f);
    // Two tall soft boxes to the sides, which chrome edges pick up as stripes.
    for (float boxAz : {1.9f, -2.3f}) {
        float dx = std::fabs(std::remainder(az - boxAz, 2.0f * kPi));
        float box = SmoothStep(0.16f, 0.1f, dx) * SmoothStep(-0.05f, 0.08f, e) * SmoothStep(0.75f, 0.55f, e);
        c = c + Rgbf{200, 230, 255} * (0.55f * box);
    }
    return c;
}

// A sphere map: texel (x, y) holds what a mirror whose camera-space normal
// is ((x - 128) / 128, (y - 128) / 128, towards the viewer) reflects.
Image MakeEnvironment(const EnvStyle& style) {
    Image img = AllocImage(kSize, kSize);
    for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++) {
            Rgbf sum{0, 0, 0};
            for (int sy = 0; sy < 2; sy++)
                for (int sx = 0; sx < 2; sx++) {
                    float nx = ((float)x + 0.25f + 0.5f * sx - 128.0f) / 128.0f;
                    float ny = ((float)y + 0.25f + 0.5f * sy - 128.0f) / 128.0f;
                    float r2 = nx * nx + ny * ny;
                    if (r2 > 0.998f) {
                        float k = std::sqrt(0.998f / r2);
                        nx *= k;
                        ny *= k;
                        r2 = 0.998f;
                    }
                    float nz = -std::sqrt(1.0f - r2);
                    // Reflect the view direction (0, 0, 1) about the normal.
                    float rx = -2.0f * nz * nx, ry = -2.0f * nz * ny, rz = 1.0f - 2.0f * nz * nz;
                    sum = sum + EnvColour(style, rx, ry, rz);
                }
            img.pixels[y * kSize + x] = FromRgbf(sum * 0.25f);
        }
    return img;
}

// Cellular pattern: distance to the nearest and second-nearest feature point
// on a periodic grid of cells.
void Cells(float x, float y, int cells, uint32_t seed, float& f1, float& f2) {
    int cx = (int)std::floor(x), cy = (int)std::floor(y);
    f1 = f2 = 1e9f;
    for (int j = -1; j <= 1; j++)
        for (int i = -1; i <= 1; i++) {
            int gx = cx + i, gy = cy + j;
            int wx = ((gx % cells) + cells) % cells, wy = ((gy % cells) + cells) % cells;
            uint32_t h = Hash32((uint32_t)(wx * 73856093) ^ (uint32_t)(wy * 19349663) ^ seed);
            float px = (float)gx + (float)(h & 0xFFFF) / 65536.0f;
            float py = (float)gy + (float)(h >> 16) / 65536.0f;
            float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < f1) {
                f2 = f1;
                f1 = d;
            } else if (d < f2) {
                f2 = d;
            }
        }
}

// Frosted ice: bright at the top, deep blue at the bottom (so it also works
// as a rough environment), crossed by glowing cracks between ice cells.
Image MakeIce() {
    Image img = AllocImage(kSize, kSize);
    const GradientStop grad[] = {{0.0f, Rgb(0xe8f6ff)}, {0.3f, Rgb(0x7cc4ec)}, {0.55f, Rgb(0x2a6aa8)},
                                 {0.8f, Rgb(0x0e2a5a)}, {1.0f, Rgb(0x061028)}};
    for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++) {
            float u = (float)x / kSize, v = (float)y / kSize;
            Rgbf c = ToRgbf(GradientAt(grad, 5, v));
            float f1, f2;
            Cells(u * 6.0f, v * 6.0f, 6, 0x1ce5u, f1, f2);
            float crack = Exp(-(f2 - f1) * (f2 - f1) / 0.0016f);
            float frost = PeriodicNoise(u * 32.0f, v * 32.0f, 32, 0x77u) * 0.6f +
                          PeriodicNoise(u * 64.0f, v * 64.0f, 64, 0x78u) * 0.4f;
            c = c * (0.8f + 0.35f * frost);
            c = c + Rgbf{150, 225, 255} * (crack * 0.8f);
            c = c * (0.85f + 0.3f * f1);
            img.pixels[y * kSize + x] = FromRgbf(c);
        }
    return img;
}

// The tunnel wall, seamless in both directions: columns run along the
// tunnel, rows around it. Ice panels between bright ribs, with cyan lights.
Image MakeTunnelWall() {
    Image img = AllocImage(kSize, kSize);
    for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++) {
            float u = (float)x / kSize, v = (float)y / kSize;
            // 4 rings along the tunnel, 8 panels around it.
            float ru = std::fmod(u * 4.0f, 1.0f), rv = std::fmod(v * 8.0f, 1.0f);
            int panel = (int)(u * 4.0f) * 8 + (int)(v * 8.0f);
            uint32_t h = Hash32((uint32_t)panel * 2654435761u + 17u);
            float shade = 0.35f + 0.65f * (float)(h & 255) / 255.0f;
            float noise = PeriodicNoise(u * 32.0f, v * 32.0f, 32, 0xf1u) * 0.55f +
                          PeriodicNoise(u * 8.0f, v * 8.0f, 8, 0xf2u) * 0.45f;
            Rgbf base = Mix(Rgbf{8, 22, 60}, Rgbf{70, 150, 215}, shade * (0.6f + 0.5f * noise));
            // Bevelled edges: light on one side, shadow on the other.
            float edgeU = std::fmin(ru, 1.0f - ru), edgeV = std::fmin(rv, 1.0f - rv);
            float bevel = SmoothStep(0.0f, 0.08f, std::fmin(edgeU * 0.5f, edgeV));
            Rgbf c = base * (0.25f + 0.75f * bevel);
            float rib = Exp(-edgeU * edgeU / 0.00015f);
            c = c + Rgbf{170, 235, 255} * (rib * 0.9f);
            // Every few panels carries a glowing slot.
            if ((h >> 8) % 5 == 0) {
                float slot = SmoothStep(0.12f, 0.05f, std::fabs(rv - 0.5f)) *
                             SmoothStep(0.35f, 0.25f, std::fabs(ru - 0.5f));
                c = c + Rgbf{40, 230, 255} * (slot * 0.9f);
            }
            img.pixels[y * kSize + x] = FromRgbf(c);
        }
    return img;
}

void AddPNG(ContentPack& pack, const char* name, Image img) {
    pack.Add(name, EncodePNG(img, false));
    FreeImage(img);
}

}  // namespace

void MakeFirstPartsTextures(ContentPack& pack) {
    AddPNG(pack, "tex3.png", MakeIce());

    // Winter chrome: navy sky, white-cyan horizon, black floor, a hard sun.
    EnvStyle chrome;
    chrome.zenith = {8, 20, 56};
    chrome.sky = {50, 110, 190};
    chrome.horizon = {170, 225, 255};
    chrome.floorNear = {50, 78, 118};
    chrome.floorFar = {4, 6, 16};
    chrome.bandWidth = 0.06f;
    chrome.bandStrength = 1.0f;
    chrome.band = {230, 250, 255};
    chrome.sunAzimuth = -0.7f;
    chrome.sunElevation = 0.6f;
    chrome.sun = {255, 255, 255};
    chrome.aurora = false;
    chrome.seed = 0xc401u;
    AddPNG(pack, "envmap.png", MakeEnvironment(chrome));

    // Aurora glass: violet and green curtains over a cyan horizon.
    EnvStyle glass = chrome;
    glass.zenith = {8, 2, 26};
    glass.sky = {30, 16, 80};
    glass.horizon = {60, 170, 210};
    // A lifted violet floor: glass over a backdrop never turns to holes.
    glass.floorNear = {70, 60, 150};
    glass.floorFar = {26, 18, 64};
    glass.bandWidth = 0.05f;
    glass.bandStrength = 0.8f;
    glass.band = {160, 255, 240};
    glass.sunAzimuth = 0.8f;
    glass.sunElevation = 0.75f;
    glass.sun = {235, 220, 255};
    glass.aurora = true;
    glass.seed = 0xa550u;
    AddPNG(pack, "envmap06.png", MakeEnvironment(glass));

    AddPNG(pack, "finfin.png", MakeTunnelWall());
}
