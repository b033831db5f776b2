// The start-up dialog's two pictures, painted by code so that the dialog
// needs no data files: a 226x51 night-sky band behind the logo word and a
// 76x200 side picture with an aurora, an ice crystal and frozen ridges.
#include "driver/dialog_art.h"

#include <cmath>

#include "base/colour.h"
#include "base/noise.h"
#include "base/fmath.h"

namespace {

// The dialog's blends clamp their weight: a ridge's first row starts above
// its crest, where the weight would be negative.
Rgbf Blend(Rgbf a, Rgbf b, float t) { return Mix(a, b, Clamp01(t)); }

const Rgbf kNight = {3, 6, 18}, kDeep = {10, 28, 62}, kIce = {150, 215, 255};
const Rgbf kGreen = {40, 230, 160}, kViolet = {140, 70, 235};

// Night sky with an aurora curtain whose lower edge runs along `edge`(u)
// and whose light fades upwards from green into violet.
Rgbf Sky(float u, float v, float edge, float strength, uint32_t seed) {
    Rgbf c = Blend(kNight, kDeep, v);
    float d = v - edge;
    float body = d > 0.0f ? Exp(-d * d / 0.0015f) : Exp(d / 0.22f);
    float rays = CubicValueNoise(u * 26.0f - d * 6.0f, v * 1.5f, seed);
    rays = 0.3f + rays * rays * 1.2f;
    float light = body * rays * strength;
    float up = Clamp01(-d / 0.2f);
    return c + Mix(kGreen, kViolet, up) * light;
}

void Stars(Image& img, int count, uint32_t seed, float maxV) {
    for (int i = 0; i < count; i++) {
        uint32_t h = Hash32(seed + (uint32_t)i * 0x9e3779b9u);
        int x = (int)(h % (uint32_t)img.width);
        int y = (int)((h >> 12) % (uint32_t)(img.height * maxV));
        int bright = 90 + (int)((h >> 24) % 166);
        uint32_t& p = img.pixels[y * img.width + x];
        int r = ColourR(p) + bright, g = ColourG(p) + bright, b = ColourB(p) + bright;
        p = 0xFF000000u | (uint32_t)(r > 255 ? 255 : r) << 16 | (uint32_t)(g > 255 ? 255 : g) << 8 |
            (uint32_t)(b > 255 ? 255 : b);
    }
}

// Height (0 top .. 1 bottom) of a sharp ice ridge at u.
float Ridge(float u, float base, float height, float freq, uint32_t seed) {
    float n = 0.0f, w = 1.0f, total = 0.0f;
    for (int o = 0; o < 3; o++) {
        float r = 1.0f - std::fabs(2.0f * CubicValueNoise(u * freq, 1.5f, seed + (uint32_t)o) - 1.0f);
        n += r * r * w;
        total += w;
        w *= 0.45f;
        freq *= 2.2f;
    }
    return base - height * n / total;
}

// Paints one ridge: dark ice below the crest, a thin rim of light on top.
void Ridges(Image& img, float base, float height, float freq, uint32_t seed, Rgbf body, Rgbf rim) {
    for (int x = 0; x < img.width; x++) {
        float u = ((float)x + 0.5f) / (float)img.width;
        float top = Ridge(u, base, height, freq, seed) * (float)img.height;
        for (int y = (int)top; y < img.height; y++) {
            if (y < 0) continue;
            float below = (float)y - top;
            Rgbf c = Blend(body, body * 0.4f, below / ((float)img.height - top + 1.0f));
            c = Blend(c, rim, Exp(-below / 1.2f) * 0.8f);
            uint32_t& p = img.pixels[y * img.width + x];
            float cover = Clamp01(below + 1.0f);
            p = PackRgbf(Blend(ToRgbf(p), c, cover));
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
            float edge = 0.62f + 0.12f * Sin(u * 6.0f + 0.4f) + 0.1f * (CubicValueNoise(u * 3.0f, 0.3f, 17) - 0.5f);
            img.pixels[y * img.width + x] = PackRgbf(Sky(u, v, edge, 0.55f, 0x2b1u));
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
            img.pixels[y * img.width + x] = PackRgbf(Sky(u, v * 0.9f + 0.05f, edge, 0.6f, 0x6c3u));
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
            Rgbf c = ToRgbf(p) + Rgbf{40, 170, 255} * halo;
            p = PackRgbf(Blend(c, {240, 250, 255}, line));
        }
    }
    Ridges(img, 0.97f, 0.16f, 1.6f, 0x91u, {22, 48, 88}, kIce);
    Ridges(img, 1.02f, 0.12f, 2.3f, 0xa4u, {8, 20, 42}, {90, 170, 235});
    return img;
}
