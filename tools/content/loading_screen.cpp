// The loading screen: a winter night sky with an aurora over icy ridges, the
// group's name as the title, the production's name and a "loading" line.
// Both sizes are drawn at their own resolution from the same layout, so the
// small one has crisp text instead of a downscaled copy.
#include <cmath>

#include "base/colour.h"
#include "base/noise.h"
#include "tools/content/content.h"
#include "tools/content/draw2d.h"
#include "tools/content/show.h"
#include "base/fmath.h"

namespace {

// Text sizes per screen size: the small screen gets its own sizes, a little
// larger than half, so its lines stay legible.
struct Layout {
    int titleSize, titleSpacing, titleBaseline;
    int nameSize, nameSpacing, nameBaseline;
    int loadSize, loadSpacing, loadBaseline;
    int ruleY, ruleHalf;
    int glowRadius;
};

const Layout kLarge = {82, 6, 246, 21, 15, 300, 13, 5, 452, 270, 150, 7};
const Layout kSmall = {42, 3, 123, 12, 7, 151, 10, 3, 227, 135, 75, 4};

// Height (0 top .. 1 bottom) of the aurora curtain's lower edge at u.
float CurtainEdge(float u, float base, float wave, uint32_t seed) {
    return base + wave * Sin(u * 5.3f + 0.7f) + 0.4f * wave * Sin(u * 11.0f + 2.0f) +
           0.08f * (FractalNoise(u * 2.6f, 0.5f, 3, seed) - 0.5f);
}

// Light of one aurora curtain at (u, v): a sharp lower edge, a long fade
// upwards and fine vertical rays. Returns green-edge and violet-top weights.
void Curtain(float u, float v, float base, float wave, float strength, uint32_t seed, float& green,
             float& violet) {
    float edge = CurtainEdge(u, base, wave, seed);
    float d = v - edge;  // < 0 above the edge
    float body = d > 0.0f ? Exp(-d * d / 0.00012f) : Exp(d / 0.13f);
    // Rays lean with the height above the edge, as the folds of a curtain do.
    float rays = FractalNoise(u * 38.0f - d * 9.0f, v * 0.8f, 3, seed + 7);
    rays = 0.25f + 1.1f * rays * rays;
    float along = FractalNoise(u * 3.1f + 11.0f, 0.25f, 2, seed + 13);
    along = SmoothStep(0.25f, 0.75f, along);
    float light = body * rays * along * strength;
    float up = Clamp01(-d / 0.11f);  // 0 at the edge, 1 high above it
    green += light * (1.0f - up);
    violet += light * up;
}

void DrawSky(Image& img) {
    const GradientStop sky[] = {
        {0.00f, Rgb(0x01030a)}, {0.45f, Rgb(0x061330)}, {0.66f, Rgb(0x0d2a52)}, {0.78f, Rgb(0x17406e)},
    };
    const Rgbf green = {40, 235, 160}, violet = {150, 70, 240};
    for (int y = 0; y < img.height; y++) {
        float v = ((float)y + 0.5f) / (float)img.height;
        Rgbf base = ToRgbf(GradientAt(sky, 4, v));
        for (int x = 0; x < img.width; x++) {
            float u = ((float)x + 0.5f) / (float)img.width;
            float g = 0.0f, p = 0.0f;
            Curtain(u, v, 0.29f, 0.045f, 0.62f, 0x51a7u, g, p);
            Curtain(u * 0.8f + 0.3f, v, 0.17f, 0.03f, 0.34f, 0x9e11u, g, p);
            Rgbf c = base;
            c.r += green.r * g + violet.r * p;
            c.g += green.g * g + violet.g * p;
            c.b += green.b * g + violet.b * p;
            img.pixels[(size_t)y * img.width + x] = PackRgbf(c);
        }
    }
}

void DrawStars(Image& img) {
    float s = (float)img.width / 640.0f;
    Lcg rng(0x7a1f00du);
    for (int i = 0; i < 260; i++) {
        float u = rng.Unit(), v = rng.Unit() * 0.72f;
        float b = rng.Unit();
        b = b * b * b;
        uint32_t tint = rng.Unit() < 0.3f ? Rgb(0xcfe6ff) : Rgb(0xffffff);
        int amount = 40 + (int)(b * 215.0f);
        float x = u * (float)img.width, y = v * (float)img.height;
        if (b > 0.55f)
            AddGlowSpot(img, x, y, 3.2f * s + 0.8f, tint, amount);
        else
            AddGlowSpot(img, x, y, 1.1f, tint, amount * 2 / 3);
    }
}

// A ridge line (0 top .. 1 bottom) made of sharp-crested noise.
float Ridge(float u, float base, float height, float freq, uint32_t seed) {
    float n = 0.0f, w = 1.0f, total = 0.0f, f = freq;
    for (int o = 0; o < 4; o++) {
        float r = 1.0f - std::fabs(2.0f * ValueNoise(u * f, 3.7f, seed + (uint32_t)o) - 1.0f);
        n += r * r * r * w;
        total += w;
        w *= 0.45f;
        f *= 2.2f;
    }
    return base - height * n / total;
}

void DrawRidges(Image& img) {
    struct Layer {
        float base, height, freq;
        uint32_t seed;
        uint32_t top, bottom, rim;
        float rimWidth;
    };
    const Layer layers[] = {
        {0.86f, 0.28f, 2.6f, 0x3311u, Rgb(0x122a4e), Rgb(0x081530), Rgb(0x9ad6ff), 1.4f},
        {0.97f, 0.26f, 1.9f, 0x4a07u, Rgb(0x081429), Rgb(0x030812), Rgb(0x4aa0e8), 1.1f},
    };
    float s = (float)img.width / 640.0f;
    for (const Layer& L : layers) {
        for (int x = 0; x < img.width; x++) {
            float u = ((float)x + 0.5f) / (float)img.width;
            float top = Ridge(u, L.base, L.height, L.freq, L.seed) * (float)img.height;
            // Slope of the ridge: lit flanks face the left, where the aurora is bright.
            float next = Ridge(u + 0.002f, L.base, L.height, L.freq, L.seed) * (float)img.height;
            float lit = Clamp01((next - top) * 0.6f / s + 0.15f);
            for (int y = (int)std::floor(top); y < img.height; y++) {
                if (y < 0) continue;
                float cover = Clamp01((float)y + 1.0f - top);  // antialiased crest
                float depth = ((float)y - top) / ((float)img.height - top + 1.0f);
                uint32_t c = LerpColour(L.top, L.bottom, depth);
                float rim = Exp(-((float)y - top) / (L.rimWidth * s)) * lit;
                c = LerpColour(c, L.rim, rim * 0.85f);
                BlendPixel(img, x, y, c, (int)std::lround(cover * 255.0f));
            }
        }
    }
}

void DrawVignette(Image& img) {
    for (int y = 0; y < img.height; y++) {
        float v = ((float)y + 0.5f) / (float)img.height - 0.5f;
        for (int x = 0; x < img.width; x++) {
            float u = ((float)x + 0.5f) / (float)img.width - 0.5f;
            float d = u * u * 1.3f + v * v * 1.6f;
            float k = 1.0f - 0.55f * SmoothStep(0.08f, 0.6f, d);
            uint32_t& p = img.pixels[(size_t)y * img.width + x];
            p = PackRgbf(ToRgbf(p) * k);
        }
    }
}

int CentreX(const Image& img, const TextFont& font, int size, const char* text, int spacing) {
    return (img.width - TextWidth(font, size, text, spacing)) / 2;
}

void DrawTexts(Image& img, const ContentFonts& f, const Layout& L) {
    const char* title = "Vormark";
    const char* name = "TALVREN";
    const char* loading = "loading";
    int tx = CentreX(img, f.bold, L.titleSize, title, L.titleSpacing);

    // A soft dark pool behind the title keeps it clear of the aurora.
    Mask shade = MakeMask(img.width, img.height);
    RenderText(shade, f.bold, L.titleSize, tx, L.titleBaseline, title, L.titleSpacing);
    BlurMask(shade, L.glowRadius * 2, 3);
    BlendMask(img, shade, Rgb(0x000208), 150);

    Mask title_ = MakeMask(img.width, img.height);
    RenderText(title_, f.bold, L.titleSize, tx, L.titleBaseline, title, L.titleSpacing);
    Mask glow = title_;
    BlurMask(glow, L.glowRadius, 3);
    AddMask(img, glow, Rgb(0x2aa8ff), 230);
    BlendMask(img, title_, Rgb(0xf4fbff), 255);

    // A thin ice-blue rule under the title, fading out at both ends.
    int cx = img.width / 2;
    for (int x = cx - L.ruleHalf; x <= cx + L.ruleHalf; x++) {
        float t = 1.0f - std::fabs((float)(x - cx)) / (float)L.ruleHalf;
        int a = (int)std::lround(255.0f * SmoothStep(0.0f, 0.6f, t));
        BlendPixel(img, x, L.ruleY, Rgb(0x9fdcff), a);
        AddPixel(img, x, L.ruleY - 1, Rgb(0x2a78c0), a / 3);
        AddPixel(img, x, L.ruleY + 1, Rgb(0x2a78c0), a / 3);
    }

    Mask nameMask = MakeMask(img.width, img.height);
    RenderText(nameMask, f.regular, L.nameSize, CentreX(img, f.regular, L.nameSize, name, L.nameSpacing),
               L.nameBaseline, name, L.nameSpacing);
    Mask nameGlow = nameMask;
    BlurMask(nameGlow, L.glowRadius / 2 + 1, 2);
    AddMask(img, nameGlow, Rgb(0x1a6cc0), 160);
    BlendMask(img, nameMask, Rgb(0xb4e2ff), 255);

    // "loading" in the monospaced face between two short dashes of light.
    int lw = TextWidth(f.mono, L.loadSize, loading, L.loadSpacing);
    int lx = (img.width - lw) / 2;
    DrawText(img, f.mono, L.loadSize, lx, L.loadBaseline, loading, Rgb(0x8ad8f0), L.loadSpacing);
    int dashY = L.loadBaseline - L.loadSize * 3 / 10;
    int gap = L.loadSize, dash = L.loadSize * 2;
    for (int i = 0; i < dash; i++) {
        int a = 60 + 160 * i / dash;
        BlendPixel(img, lx - gap - dash + i, dashY, Rgb(0x5fc8f0), a);
        BlendPixel(img, lx + lw + gap + dash - 1 - i, dashY, Rgb(0x5fc8f0), a);
    }
}

Image MakeLoading(int w, int h, const ContentFonts& fonts, const Layout& layout) {
    Image img = AllocImage(w, h);
    if (IsEmpty(img)) return img;
    DrawSky(img);
    DrawStars(img);
    DrawRidges(img);
    DrawVignette(img);
    DrawTexts(img, fonts, layout);
    return img;
}

}  // namespace

void MakeLoadingScreens(ContentPack& pack, const ContentFonts& fonts) {
    Image big = MakeLoading(640, 480, fonts, kLarge), small = MakeLoading(320, 240, fonts, kSmall);
    AddPNG(pack, "load.png", big, false);
    AddPNG(pack, "load_320.png", small, false);
}
