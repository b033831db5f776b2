// Content of part 5, the greetings (parts/greetings.cpp): the scrolling
// page of thanks, opaque, 1024x480 (512x240) since it travels 1.6 screen
// widths in the part's 11.5 s, and the amber city at night added over it
// (black except the city).
#include <algorithm>
#include <vector>

#include "base/colour.h"
#include "base/noise.h"
#include "tools/content/draw2d.h"
#include "tools/content/show.h"

namespace {

// A line of text with a blurred glow under it, onto an opaque image.
void GlowText(Image& img, const TextFont& font, int size, int x, int baseline, const char* text,
              int spacing, uint32_t colour, uint32_t glow, int glowRadius, int glowAmount) {
    // The mask has to be as large as the image, because x and baseline are image coordinates. The
    // glow goes down before the letters, so the letters cover it with their own full colour.
    Mask m = MakeMask(img.width, img.height);
    RenderText(m, font, size, x, baseline, text, spacing);
    if (glowAmount > 0) {
        // The blur runs on a copy, so m keeps its sharp edges for the final blend.
        Mask g = m;
        BlurMask(g, glowRadius, 3);
        AddMask(img, g, glow, glowAmount);
    }
    BlendMask(img, m, colour, 255);
}

// A row ends at its first nullptr, or after six names if it has none. Keep at least two names in
// each row: the layout divides the spare width by the number of names minus one.
const char* const kThanks[4][6] = {
    {"SDL2", "libxmp", "zlib", "minizip", "libpng", nullptr},
    {"expat", "FreeType", "Dear ImGui", "DejaVu fonts", nullptr, nullptr},
    {"GoogleTest", "Google Benchmark", "CMake", "GCC", nullptr, nullptr},
    {"Debian", "FFmpeg", "SoX", "Xvfb", "Linux", nullptr},
};

}  // namespace

// The width is derived from the height and s.w is not used: a height of 480 gives k = 1 and 1024
// pixels, a height of 240 gives k = 0.5 and 512. Positions are written for the 480-line picture
// and scaled by k, while font sizes and letter spacing are picked by s.small.
Image MakeGreetingsLayer(const LayerSize& s, const ContentFonts& f) {
    const float k = s.h / 480.0f;
    const int w = Scaled(1024, k), h = s.h;
    Image img = AllocImage(w, h);
    const GradientStop bg[] = {
        {0.0f, Rgb(0x010309)}, {0.5f, Rgb(0x051127)}, {0.72f, Rgb(0x0a1c38)}, {1.0f, Rgb(0x040a16)}};
    FillVerticalGradient(img, bg, 4);
    Lcg rng(0x9ee7);
    for (int i = 0; i < 260; i++) {
        // The factor 0.6 keeps the stars in the upper part of the sky, above row 288 when h is
        // 480.
        float x = rng.Unit() * w, y = rng.Unit() * h * 0.6f, b = rng.Unit();
        // Squaring b makes faint stars the more common ones: b = 0.5 gives a strength of 97, well
        // below the midpoint of the range 60 to 210.
        AddPixel(img, (int)x, (int)y, Rgb(0xbfe8ff), (int)(60 + 150 * b * b));
    }
    // Left block: the title and why.
    const int titleSize = s.small ? 22 : 40, subSize = s.small ? 11 : 17;
    const int left = Scaled(40, k);
    GlowText(img, f.bold, titleSize, left, Scaled(118, k), "GREETINGS", s.small ? 1 : 3, Rgb(0xbdf0ff),
             Rgb(0x2fb8ff), Scaled(8, k) + 1, 150);
    Mask rule = MakeMask(w, h);
    // The line under the title is written straight into the mask without a bounds check, so it
    // must stay inside the image. At k = 1 it covers x 40 to 309 on rows 134 and 135.
    for (int y = Scaled(134, k); y < Scaled(134, k) + (s.small ? 1 : 2); y++)
        for (int x = left; x < left + Scaled(270, k); x++) rule.cover[(size_t)y * w + x] = 255;
    BlendMask(img, rule, Rgb(0x46c8ff), 230);
    const char* why[] = {"Talvren is built with,", "and runs on, these", "open-source projects.",
                         "Thank you, all of you."};
    for (int i = 0; i < 4; i++)
        GlowText(img, f.regular, subSize, left, Scaled(170 + 27 * i, k), why[i], s.small ? 0 : 1,
                 Rgb(i == 3 ? 0xffffff : 0xa9c4de), 0, 0, 0);

    // Four justified rows of names, one size for all, with small cyan dots
    // between the names.
    const int rowLeft = Scaled(384, k), rowRight = Scaled(1000, k);
    const int spacing = s.small ? 0 : 1, minGap = Scaled(30, k);
    std::vector<std::vector<const char*>> rows(4);
    for (int r = 0; r < 4; r++)
        for (int i = 0; i < 6 && kThanks[r][i]; i++) rows[r].push_back(kThanks[r][i]);
    int size = s.small ? 15 : 28;
    // Shrinks the common size a step at a time until the widest row fits with at least minGap
    // between its names. At k = 1 a row has 616 pixels, so five names may take up 616 - 4 * 30 =
    // 496. The search ends at size 8 whether or not the rows fit, which keeps the loop finite.
    for (bool fits = false; !fits && size > 8;) {
        fits = true;
        for (const auto& names : rows) {
            int total = 0;
            for (const char* n : names) total += TextWidth(f.bold, size, n, spacing);
            if (total + minGap * ((int)names.size() - 1) > rowRight - rowLeft) fits = false;
        }
        if (!fits) size--;
    }
    for (int r = 0; r < 4; r++) {
        const auto& names = rows[r];
        int total = 0;
        for (const char* n : names) total += TextWidth(f.bold, size, n, spacing);
        // What the names leave free is split evenly, so the last name ends at rowRight: names
        // totalling 400 pixels in a 616-pixel row of five give gaps of 216 / 4 = 54. The width
        // must be measured with the same font, size and spacing as the drawing below.
        float gap = (float)(rowRight - rowLeft - total) / (float)(names.size() - 1);
        // The position stays a float and is cut to whole pixels only when drawing, so rounding
        // does not add up along the row.
        float x = (float)rowLeft;
        int baseline = Scaled(112 + 58 * r, k);
        for (size_t i = 0; i < names.size(); i++) {
            int wName = TextWidth(f.bold, size, names[i], spacing);
            GlowText(img, f.bold, size, (int)x, baseline, names[i], spacing, r % 2 ? Rgb(0xd4f2ff) : Rgb(0xffffff),
                     Rgb(0x1f8fff), Scaled(6, k) + 1, 110);
            if (i + 1 < names.size()) {
                // The dot sits in the middle of the gap and, as y grows downwards, above the
                // baseline: about 10 pixels up at size 28.
                float dotX = x + wName + gap * 0.5f, dotY = baseline - size * 0.36f;
                AddGlowSpot(img, dotX, dotY, size * 0.16f + 1.0f, Rgb(0x5fe0ff), 255);
            }
            x += wName + gap;
        }
    }
    GlowText(img, f.regular, s.small ? 10 : 15, rowLeft, Scaled(352, k),
             "...and to everyone who shares code, fonts and tools in the open.", 1, Rgb(0x8fb2d2), 0, 0,
             0);
    return img;
}

// The amber city at night, to be added: black sky, lit windows, haze.
Image MakeCityLayer(const LayerSize& s) {
    const float k = s.h / 480.0f;
    Image img = AllocImage(s.w, s.h);
    const int w = s.w, h = s.h;
    std::vector<int> top(w, h);  // highest building pixel per column, near layer
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            float v = (float)y / h;
            // The haze builds up from 55% to 86% of the height and sinks to 40% of its strength at
            // the bottom edge. The noise coordinates are divided by k so that its patches scale
            // with the picture.
            float haze = SmoothStep(0.55f, 0.86f, v) * (1.0f - 0.6f * SmoothStep(0.9f, 1.0f, v));
            haze *= 0.75f + 0.25f * FractalNoise(x / (60.0f * k), y / (30.0f * k), 3, 5);
            img.pixels[y * w + x] = PackRgbf(ToRgbf(0x5a2a06) * haze);
        }
    Lcg rng(0xc171);
    // The far layer is drawn first and dimmer. It paints only its lit windows, so the haze stays
    // visible between them, whereas the near layer fills its whole silhouette.
    for (int layer = 0; layer < 2; layer++) {
        float dim = layer == 0 ? 0.45f : 1.0f;
        // Starting left of the picture lets its edge cut through the first building; the pixel
        // loop clips to the picture.
        int x = -Scaled(10, k);
        while (x < w) {
            int bw = Scaled(18 + rng.Unit() * (layer ? 44 : 30), k) + 3;
            // Near towers are 60 to 190 units tall, and the product of two random numbers makes
            // the high ones rare. Far ones are 40 to 110.
            float tall = layer ? 60 + rng.Unit() * rng.Unit() * 130 : 40 + rng.Unit() * 70;
            int bt = h - Scaled(tall, k);
            // The lower limits keep the remainders below valid and a window at least one pixel
            // wide at small sizes.
            int cell = std::max(2, Scaled(6, k)), win = std::max(1, Scaled(3, k));
            for (int y = bt; y < h; y++)
                for (int xx = std::max(0, x); xx < std::min(w, x + bw); xx++) {
                    if (layer == 1) top[xx] = std::min(top[xx], bt);
                    // The near layer hides the haze and the far layer behind it.
                    if (layer == 1) img.pixels[y * w + xx] = PackRgbf(ToRgbf(0x0a0402));
                    // Counted from the building's own corner, so the window grid moves with it.
                    // With cell = 6 and win = 3, a window takes columns 1 to 3 of every 6 and rows
                    // 1 to 4 of every 7.
                    int cx = (xx - x) % cell, cy = (y - bt) % (cell + 1);
                    if (cx >= 1 && cx <= win && cy >= 1 && cy <= win + 1 && y > bt + 2) {
                        // The hash depends on the window's column and row and on the building's x,
                        // not on the pixel, so a window has one state and one colour throughout.
                        uint32_t hsh = Hash32((uint32_t)((xx - x) / cell) * 7919u + (uint32_t)((y - bt) / (cell + 1)) * 131u + (uint32_t)x * 31u);
                        // Separate bits of the hash decide separate things: the low byte lights 95
                        // of 256 values, about 37%, the next byte sets the brightness from 0.45 to
                        // 1, and the rest picks the paler colour for about one window in seven.
                        if ((hsh & 0xFF) < 95) {
                            float b = (0.45f + 0.55f * ((hsh >> 8) & 0xFF) / 255.0f) * dim;
                            Rgbf c = (hsh >> 16) % 7 == 0 ? ToRgbf(0xffe0a0) : ToRgbf(0xffa032);
                            img.pixels[y * w + xx] = PackRgbf(c * b);
                        }
                    }
                }
            if (layer == 1 && tall > 150)  // a warning light on the tallest towers
                AddGlowSpot(img, x + bw * 0.5f, (float)bt - 2, 2.5f * k + 1.5f, Rgb(0xff7020), 255);
            // bw is at least 3 even at small scales, so x advances and the loop ends.
            x += bw + Scaled(rng.Unit() * 8, k);
        }
    }
    return img;
}
