// The start-up dialog's two pictures, painted by code so that the dialog
// needs no data files: a 226x51 night-sky band behind the logo word and a
// 76x200 side picture with an aurora, an ice crystal and frozen ridges.
#include "driver/dialog_art.h"

#include <cmath>

#include "base/fmath.h"

namespace {

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

float Lattice(int x, int y, uint32_t seed) {
    return (float)(Hash((uint32_t)x * 0x8da6b343u ^ Hash((uint32_t)y * 0xd8163841u ^ seed)) >> 8) /
           16777215.0f;
}

// Smooth value noise in 0..1.
float Noise(float x, float y, uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = (int)fx, iy = (int)fy;
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    float a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    float c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

struct Colour {
    float r, g, b;
};

Colour Mix(Colour a, Colour b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint32_t Pack(Colour c) {
    auto ch = [](float v) { return (uint32_t)std::lround(v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v); };
    return 0xFF000000u | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

const Colour kNight = {3, 6, 18}, kDeep = {10, 28, 62}, kIce = {150, 215, 255};
const Colour kGreen = {40, 230, 160}, kViolet = {140, 70, 235};

// Night sky with an aurora curtain whose lower edge runs along `edge`(u)
// and whose light fades upwards from green into violet.
Colour Sky(float u, float v, float edge, float strength, uint32_t seed) {
    Colour c = Mix(kNight, kDeep, v);
    float d = v - edge;
    float body = d > 0.0f ? Exp(-d * d / 0.0015f) : Exp(d / 0.22f);
    float rays = Noise(u * 26.0f - d * 6.0f, v * 1.5f, seed);
    rays = 0.3f + rays * rays * 1.2f;
    float light = body * rays * strength;
    float up = Clamp01(-d / 0.2f);
    c.r += (kGreen.r * (1.0f - up) + kViolet.r * up) * light;
    c.g += (kGreen.g * (1.0f - up) + kViolet.g * up) * light;
    c.b += (kGreen.b * (1.0f - up) + kViolet.b * up) * light;
    return c;
}

void Stars(Image& img, int count, uint32_t seed, float maxV) {
    for (int i = 0; i < count; i++) {
        uint32_t h = Hash(seed + (uint32_t)i * 0x9e3779b9u);
        int x = (int)(h % (uint32_t)img.width);
        int y = (int)((h >> 12) % (uint32_t)(img.height * maxV));
        int bright = 90 + (int)((h >> 24) % 166);
        uint32_t& p = img.pixels[y * img.width + x];
        int r = (int)((p >> 16) & 0xFF) + bright, g = (int)((p >> 8) & 0xFF) + bright,
            b = (int)(p & 0xFF) + bright;
        p = 0xFF000000u | (uint32_t)(r > 255 ? 255 : r) << 16 | (uint32_t)(g > 255 ? 255 : g) << 8 |
            (uint32_t)(b > 255 ? 255 : b);
    }
}

// Height (0 top .. 1 bottom) of a sharp ice ridge at u.
float Ridge(float u, float base, float height, float freq, uint32_t seed) {
    float n = 0.0f, w = 1.0f, total = 0.0f;
    for (int o = 0; o < 3; o++) {
        float r = 1.0f - std::fabs(2.0f * Noise(u * freq, 1.5f, seed + (uint32_t)o) - 1.0f);
        n += r * r * w;
        total += w;
        w *= 0.45f;
        freq *= 2.2f;
    }
    return base - height * n / total;
}

// Paints one ridge: dark ice below the crest, a thin rim of light on top.
void Ridges(Image& img, float base, float height, float freq, uint32_t seed, Colour body,
            Colour rim) {
    for (int x = 0; x < img.width; x++) {
        float u = ((float)x + 0.5f) / (float)img.width;
        float top = Ridge(u, base, height, freq, seed) * (float)img.height;
        for (int y = (int)top; y < img.height; y++) {
            if (y < 0) continue;
            float below = (float)y - top;
            Colour c = Mix(body, {body.r * 0.4f, body.g * 0.4f, body.b * 0.4f},
                           below / ((float)img.height - top + 1.0f));
            c = Mix(c, rim, Exp(-below / 1.2f) * 0.8f);
            uint32_t& p = img.pixels[y * img.width + x];
            float cover = Clamp01(below + 1.0f);
            Colour old = {(float)((p >> 16) & 0xFF), (float)((p >> 8) & 0xFF), (float)(p & 0xFF)};
            p = Pack(Mix(old, c, cover));
        }
    }
}

// Distance from (x, y) to the segment a-b.
float Segment(float x, float y, float ax, float ay, float bx, float by) {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float t = Clamp01((px * dx + py * dy) / (dx * dx + dy * dy));
    float ex = px - dx * t, ey = py - dy * t;
    return std::sqrt(ex * ex + ey * ey);
}

// Distance to a six-armed crystal of radius r centred on the origin: each arm
// a spine with two pairs of side branches.
float Crystal(float x, float y, float r) {
    float best = 1e9f;
    for (int arm = 0; arm < 6; arm++) {
        float a = (float)arm * 3.14159265f / 3.0f - 3.14159265f / 2.0f;
        float ca = Cos(a), sa = Sin(a);
        // Into the arm's frame: the spine runs along +X.
        float lx = x * ca + y * sa, ly = -x * sa + y * ca;
        best = std::fmin(best, Segment(lx, ly, 0.0f, 0.0f, r, 0.0f));
        for (int b = 0; b < 2; b++) {
            float at = r * (b == 0 ? 0.45f : 0.72f), len = r * (b == 0 ? 0.30f : 0.20f);
            float bx = at + len * 0.6f, by = len * 0.8f;
            best = std::fmin(best, Segment(lx, std::fabs(ly), at, 0.0f, bx, by));
        }
    }
    return best;
}

}  // namespace

Image MakeDialogLogoArt() {
    Image img = AllocImage(kDialogLogoWidth, kDialogLogoHeight);
    if (IsEmpty(img)) return img;
    for (int y = 0; y < img.height; y++) {
        float v = ((float)y + 0.5f) / (float)img.height;
        for (int x = 0; x < img.width; x++) {
            float u = ((float)x + 0.5f) / (float)img.width;
            float edge = 0.62f + 0.12f * Sin(u * 6.0f + 0.4f) + 0.1f * (Noise(u * 3.0f, 0.3f, 17) - 0.5f);
            img.pixels[y * img.width + x] = Pack(Sky(u, v, edge, 0.55f, 0x2b1u));
        }
    }
    Stars(img, 40, 0x51u, 0.7f);
    Ridges(img, 1.08f, 0.28f, 3.0f, 0x77u, {12, 30, 60}, kIce);
    return img;
}

Image MakeDialogSideArt() {
    Image img = AllocImage(kDialogSideWidth, kDialogSideHeight);
    if (IsEmpty(img)) return img;
    for (int y = 0; y < img.height; y++) {
        float v = ((float)y + 0.5f) / (float)img.height;
        for (int x = 0; x < img.width; x++) {
            float u = ((float)x + 0.5f) / (float)img.width;
            float edge = 0.36f + 0.05f * Sin(u * 5.0f + 1.3f);
            img.pixels[y * img.width + x] = Pack(Sky(u, v * 0.9f + 0.05f, edge, 0.6f, 0x6c3u));
        }
    }
    Stars(img, 45, 0x3d2u, 0.75f);
    // The crystal: a soft cyan halo, then the crisp white arms.
    float cx = (float)img.width * 0.5f, cy = (float)img.height * 0.47f, r = (float)img.width * 0.4f;
    for (int y = 0; y < img.height; y++) {
        for (int x = 0; x < img.width; x++) {
            float px = (float)x + 0.5f - cx, py = (float)y + 0.5f - cy;
            float d = Crystal(px, py, r);
            float halo = Exp(-d / 4.0f) * 0.55f;
            float line = Clamp01(1.6f - d);  // about 1.5 px wide, antialiased
            uint32_t& p = img.pixels[y * img.width + x];
            Colour c = {(float)((p >> 16) & 0xFF), (float)((p >> 8) & 0xFF), (float)(p & 0xFF)};
            c = {c.r + 40.0f * halo, c.g + 170.0f * halo, c.b + 255.0f * halo};
            c = Mix(c, {240, 250, 255}, line);
            p = Pack(c);
        }
    }
    Ridges(img, 0.97f, 0.16f, 1.6f, 0x91u, {22, 48, 88}, kIce);
    Ridges(img, 1.02f, 0.12f, 2.3f, 0xa4u, {8, 20, 42}, {90, 170, 235});
    return img;
}
