// Content of part 2, the tunnels (parts/tunnels.cpp): the seamless wall
// texture the ray caster maps and the "mind" frame laid over the second
// tunnel.
#include <cmath>

#include "base/colour.h"
#include "base/noise.h"
#include "tools/content/draw2d.h"
#include "tools/content/show.h"
#include "base/fmath.h"

namespace {

// A colour over an unpremultiplied RGBA pixel ("over" compositing).
void OverRGBA(uint32_t& pixel, Rgbf colour, float alpha) {
    float da = (float)(pixel >> 24) / 255.0f;
    float oa = alpha + da * (1.0f - alpha);
    if (oa <= 0.0f) return;
    Rgbf d = ToRgbf(pixel);
    Rgbf o = (colour * alpha + d * (da * (1.0f - alpha))) * (1.0f / oa);
    pixel = PackRgbf(o, oa * 255.0f);
}

void OverMask(Image& img, const Mask& mask, Rgbf colour, float opacity) {
    for (int i = 0; i < img.width * img.height; i++)
        if (mask.cover[i]) OverRGBA(img.pixels[i], colour, opacity * mask.cover[i] / 255.0f);
}

}  // namespace

// The tunnel wall, seamless in both directions: columns run along the
// tunnel, rows around it. Ice panels between bright ribs, with cyan lights.
Image MakeTunnelWall() {
    Image img = AllocImage(kTextureSize, kTextureSize);
    for (int y = 0; y < kTextureSize; y++)
        for (int x = 0; x < kTextureSize; x++) {
            float u = (float)x / kTextureSize, v = (float)y / kTextureSize;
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
            img.pixels[y * kTextureSize + x] = PackRgbf(c);
        }
    return img;
}

// A frame with alpha over the tunnel: a cold vignette, letterbox bars with
// ice lines, viewfinder corners and the word "MIND".
Image MakeMindLayer(const LayerSize& size, const ContentFonts& f) {
    const int w = size.w, h = size.h;
    float s = (float)w / 640.0f;
    Image img = AllocImage(w, h);
    for (int i = 0; i < w * h; i++) img.pixels[i] = 0;
    // A cold vignette, transparent in the middle.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            float u = ((float)x + 0.5f) / w - 0.5f, v = ((float)y + 0.5f) / h - 0.5f;
            float d = std::sqrt(u * u * 1.2f + v * v * 1.8f);
            float a = 0.9f * SmoothStep(0.34f, 0.78f, d);
            OverRGBA(img.pixels[(size_t)y * w + x], {2, 8, 24}, a);
        }
    // Letterbox bars with an ice line on their inner edge.
    int bar = (int)std::lround(46 * s);
    for (int y = 0; y < h; y++) {
        bool inBar = y < bar || y >= h - bar;
        float edge = std::fmin(std::fabs((float)y - (bar - 0.5f)), std::fabs((float)y - (h - bar - 0.5f)));
        for (int x = 0; x < w; x++) {
            uint32_t& p = img.pixels[(size_t)y * w + x];
            if (inBar) OverRGBA(p, {1, 4, 12}, 0.94f);
            float line = Exp(-edge * edge / (0.5f * s + 0.3f));
            float fade = SmoothStep(0.0f, 0.25f, std::fmin((float)x, (float)(w - x)) / w);
            if (line > 0.01f) OverRGBA(p, {120, 220, 255}, 0.85f * line * fade);
        }
    }
    // Viewfinder corners.
    Mask corners = MakeMask(w, h);
    float m = 70 * s, len = 34 * s, top = bar + 18 * s, bottom = h - bar - 18 * s;
    float lw = 1.6f * s + 0.4f;
    Point2 cs[4] = {{m, top}, {w - m, top}, {m, bottom}, {w - m, bottom}};
    for (int i = 0; i < 4; i++) {
        float sx = (i % 2) ? -1.0f : 1.0f, sy = (i / 2) ? -1.0f : 1.0f;
        StrokeLine(corners, cs[i], {cs[i].x + sx * len, cs[i].y}, lw, 255);
        StrokeLine(corners, cs[i], {cs[i].x, cs[i].y + sy * len}, lw, 255);
    }
    Mask glow = corners;
    BlurMask(glow, (int)(4 * s) + 1, 2);
    OverMask(img, glow, {40, 170, 255}, 0.6f);
    OverMask(img, corners, {210, 245, 255}, 0.95f);
    // Type: the word in the bottom bar, a line in the top bar.
    int big = (int)std::lround(24 * s), small = s < 0.75f ? 10 : 13;
    Mask word = MakeMask(w, h);
    int ww = TextWidth(f.bold, big, "MIND", (int)(14 * s));
    RenderText(word, f.bold, big, w - (int)(70 * s) - ww, h - bar / 2 + big * 7 / 20, "MIND", (int)(14 * s));
    Mask wordGlow = word;
    BlurMask(wordGlow, (int)(5 * s) + 1, 3);
    OverMask(img, wordGlow, {30, 160, 255}, 0.8f);
    OverMask(img, word, {235, 250, 255}, 1.0f);
    Mask line = MakeMask(w, h);
    RenderText(line, f.regular, small, (int)(70 * s), bar / 2 + small * 7 / 20, "TALVREN  /  cold light, long nights",
               s < 0.75f ? 1 : 2);
    OverMask(img, line, {150, 205, 240}, 0.95f);
    img.hasAlpha = 1;
    return img;
}
