// Full-screen layers of parts 5 to 8, each drawn at its own resolution from
// one layout (640x480 units scaled by k), with text sizes chosen per size so
// that the 320x240 variants stay legible:
// - "greets": opaque, 1024x480 (512x240); it scrolls, and 1.6 screen widths
//   is how far it travels in the part's 11.5 s;
// - "city2": opaque, black except the amber city, added over the greetings;
// - "tunnel": opaque backdrop of part 6;
// - "credits": with alpha, 640x960 (320x480); it rises two screen heights,
//   and its last line leaves the top after 15 s, as the part ends;
// - "special_text_only", "tal_overlay": with alpha, over scenes.
#include <algorithm>
#include <string>
#include <vector>

#include "base/fmath.h"
#include "tools/content/parts_rest.h"

using namespace rest;

namespace {

// One output resolution. `small` picks between hand-chosen text sizes and spacings, because plain
// halving would make the small text unreadable, while positions come from the scale h / 480.
struct Size {
    int w, h;
    const char* suffix;
    bool small;
};
const Size kSizes[] = {{640, 480, "", false}, {320, 240, "_320", true}};

// The suffix goes before the extension, so "greets" becomes "greets.png" at 640x480 and
// "greets_320.png" at 320x240.
std::string Name(const char* base, const Size& s) { return std::string(base) + s.suffix + ".png"; }

// Converts layout units to whole pixels, rounding halves away from zero: 3 units at k = 0.5 make
// 1.5, which becomes 2. Thin features can therefore come out wider than half their full size.
int Scaled(float v, float k) { return (int)std::lround(v * k); }

// A line of text with a blurred glow under it, onto an opaque image.
void GlowText(Image& img, const TextFont& font, int size, int x, int baseline, const char* text,
              int spacing, uint32_t colour, uint32_t glow, int glowRadius, int glowAmount) {
    Mask m = MakeMask(img.width, img.height);
    RenderText(m, font, size, x, baseline, text, spacing);
    // An amount of 0 skips the copy and the blur, which plain text lines use. The glow needs its
    // own copy because the sharp mask is blended afterwards, on top of it.
    if (glowAmount > 0) {
        Mask g = m;
        BlurMask(g, glowRadius, 3);
        AddMask(img, g, glow, glowAmount);
    }
    BlendMask(img, m, colour, 255);
}

// ---- Part 5: greetings ----

const char* const kThanks[4][6] = {
    {"SDL2", "libxmp", "zlib", "minizip", "libpng", nullptr},
    {"expat", "FreeType", "Dear ImGui", "DejaVu fonts", nullptr, nullptr},
    {"GoogleTest", "Google Benchmark", "CMake", "GCC", nullptr, nullptr},
    {"Debian", "FFmpeg", "SoX", "Xvfb", "Linux", nullptr},
};

Image MakeGreetings(const Size& s, const Fonts& f) {
    // The scale follows the height alone, so the wide page keeps its proportions: 1024x480 at k =
    // 1 and 512x240 at k = 0.5. The caller frees the returned image.
    const float k = s.h / 480.0f;
    const int w = Scaled(1024, k), h = s.h;
    Image img = AllocImage(w, h);
    const GradientStop bg[] = {
        {0.0f, Rgb(0x010309)}, {0.5f, Rgb(0x051127)}, {0.72f, Rgb(0x0a1c38)}, {1.0f, Rgb(0x040a16)}};
    FillVerticalGradient(img, bg, 4);
    // The fixed seed and positions taken as fractions of the page put the same stars in both
    // sizes. Adding or removing a draw in the loop shifts all the later stars.
    Lcg rng(0x9ee7);
    for (int i = 0; i < 260; i++) {
        float x = rng.Unit() * w, y = rng.Unit() * h * 0.6f, b = rng.Unit();
        // Squaring b keeps most stars dim with a few bright ones: b = 0.5 adds about 97 of a
        // possible 210, not 135.
        AddPixel(img, (int)x, (int)y, Rgb(0xbfe8ff), (int)(60 + 150 * b * b));
    }
    // Left block: the title and why.
    const int titleSize = s.small ? 22 : 40, subSize = s.small ? 11 : 17;
    const int left = Scaled(40, k);
    GlowText(img, f.bold, titleSize, left, Scaled(118, k), "GREETINGS", s.small ? 1 : 3, Rgb(0xbdf0ff),
             Rgb(0x2fb8ff), Scaled(8, k) + 1, 150);
    Mask rule = MakeMask(w, h);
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
    // Shorter rows are padded with nullptr, so the copy stops at the first null or after six
    // names, and names.size() is the true count below.
    for (int r = 0; r < 4; r++)
        for (int i = 0; i < 6 && kThanks[r][i]; i++) rows[r].push_back(kThanks[r][i]);
    int size = s.small ? 15 : 28;
    // Shrinks the common size one step at a time until every row fits with its minimum gaps, or
    // stops at 8. At full size a row has 616 pixels; five names need four gaps of 30, which leaves
    // 496 for the words. `fits` starts false only so that the first size gets measured.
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
        // The space left over is shared equally between the names: words totalling 456 in a
        // 616-pixel row of five leave gaps of 40. A row needs at least two names, or this divides
        // by zero.
        float gap = (float)(rowRight - rowLeft - total) / (float)(names.size() - 1);
        // Kept as a float so that fractions of a gap add up across the row and the last name still
        // ends at the right edge; only the drawing position is cut to a whole pixel.
        float x = (float)rowLeft;
        int baseline = Scaled(112 + 58 * r, k);
        for (size_t i = 0; i < names.size(); i++) {
            int wName = TextWidth(f.bold, size, names[i], spacing);
            GlowText(img, f.bold, size, (int)x, baseline, names[i], spacing, r % 2 ? Rgb(0xd4f2ff) : Rgb(0xffffff),
                     Rgb(0x1f8fff), Scaled(6, k) + 1, 110);
            // No dot follows the last name. The others sit in the middle of the gap, raised by
            // about a third of the text size to lie level with the middle of the letters.
            if (i + 1 < names.size()) {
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
Image MakeCity(const Size& s) {
    const float k = s.h / 480.0f;
    Image img = AllocImage(s.w, s.h);
    const int w = s.w, h = s.h;
    std::vector<int> top(w, h);  // highest building pixel per column, near layer
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            float v = (float)y / h;
            // The haze builds up from 55% of the height to 86%, then falls to 40% of its strength
            // at the bottom edge. Dividing the noise coordinates by k below gives both sizes the
            // same cloud shapes.
            float haze = SmoothStep(0.55f, 0.86f, v) * (1.0f - 0.6f * SmoothStep(0.9f, 1.0f, v));
            haze *= 0.75f + 0.25f * FractalNoise(x / (60.0f * k), y / (30.0f * k), 3, 5);
            img.pixels[y * w + x] = Pack(Hex(0x5a2a06) * haze);
        }
    Lcg rng(0xc171);
    // Far buildings must be drawn first, because the near layer overwrites their pixels instead of
    // blending with them.
    for (int layer = 0; layer < 2; layer++) {
        float dim = layer == 0 ? 0.45f : 1.0f;
        // Starting left of the picture lets the first building be cut by the edge instead of
        // lining up with it, so the pixel loop clips its columns to the image.
        int x = -Scaled(10, k);
        while (x < w) {
            // The constant 3 is added after scaling and guarantees a usable width in the small
            // size. It also makes x advance on each pass, which ends the loop.
            int bw = Scaled(18 + rng.Unit() * (layer ? 44 : 30), k) + 3;
            // Multiplying two draws makes tall near buildings rare: two draws of 0.5 give 92.5
            // units, while the ceiling is 190.
            float tall = layer ? 60 + rng.Unit() * rng.Unit() * 130 : 40 + rng.Unit() * 70;
            int bt = h - Scaled(tall, k);
            // At full size a window is 3 wide in a cell of 6; at half size it is 2 in a cell of 3.
            // The minimums keep the cell and the window from vanishing at smaller scales.
            int cell = std::max(2, Scaled(6, k)), win = std::max(1, Scaled(3, k));
            for (int y = bt; y < h; y++)
                for (int xx = std::max(0, x); xx < std::min(w, x + bw); xx++) {
                    if (layer == 1) top[xx] = std::min(top[xx], bt);
                    // The near layer hides the haze and the far layer behind it.
                    if (layer == 1) img.pixels[y * w + xx] = Pack(Hex(0x0a0402));
                    // Cells are counted from the building's own left edge and roof, so windows
                    // line up with the walls. Rows are one pixel taller than columns are wide.
                    int cx = (xx - x) % cell, cy = (y - bt) % (cell + 1);
                    if (cx >= 1 && cx <= win && cy >= 1 && cy <= win + 1 && y > bt + 2) {
                        // The hash takes cell numbers, not pixels, so all pixels of a window agree
                        // on being lit and on their colour. Including x gives each building its
                        // own pattern.
                        uint32_t hsh = Hash32((uint32_t)((xx - x) / cell) * 7919u + (uint32_t)((y - bt) / (cell + 1)) * 131u + (uint32_t)x * 31u);
                        // Separate bits decide separate things: the low byte lights 95 windows in
                        // 256, the next byte sets the brightness, and the rest picks the paler
                        // colour for about one in seven.
                        if ((hsh & 0xFF) < 95) {
                            float b = (0.45f + 0.55f * ((hsh >> 8) & 0xFF) / 255.0f) * dim;
                            Rgbf c = (hsh >> 16) % 7 == 0 ? Hex(0xffe0a0) : Hex(0xffa032);
                            img.pixels[y * w + xx] = Pack(c * b);
                        }
                    }
                }
            // Above 150 units the two height draws must multiply to more than about 0.69, so few
            // towers get a light.
            if (layer == 1 && tall > 150)  // a warning light on the tallest towers
                AddGlowSpot(img, x + bw * 0.5f, (float)bt - 2, 2.5f * k + 1.5f, Rgb(0xff7020), 255);
            x += bw + Scaled(rng.Unit() * 8, k);
        }
    }
    return img;
}

// ---- Part 6: tunnel backdrop and credits ----

Image MakeTunnel(const Size& s) {
    Image img = AllocImage(s.w, s.h);
    // Distances are in half screen heights, so r is 1 at the middle of the top and bottom edges
    // and about 1.67 in the corners, the same for both sizes.
    const float cx = s.w * 0.5f, cy = s.h * 0.5f, unit = s.h * 0.5f;
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++) {
            float dx = (x + 0.5f - cx) / unit, dy = (y + 0.5f - cy) / unit;
            float r = std::sqrt(dx * dx + dy * dy), a = Atan2(dy, dx);
            // Depth is the reciprocal of the radius, which packs the rings closer towards the
            // centre. The 0.06 avoids a division by zero and limits the depth to about 16.7.
            float z = 1.0f / (r + 0.06f);
            float u = (a / (2.0f * kPi) + 0.5f) * 24.0f;
            // The sixth power narrows the cosine's wide humps into thin bright rings, one for each
            // 1.11 of depth.
            float ribs = Pow(0.5f + 0.5f * Cos(z * 2.0f * kPi * 0.9f), 6.0f);
            float panel = FractalNoise(u, z * 3.0f, 4, 71);
            // Peaks at whole values of u, giving 24 lines that run into the distance. The 40th
            // power keeps them thin: a tenth of a panel away, the seam is down to about 13%.
            float seam = Pow(std::fabs(Cos(u * kPi)), 40.0f);
            float fog = Exp(-z * 0.16f);
            Rgbf c = Mix(Hex(0x04102a), Hex(0x2a6fa8), panel * 0.8f) * fog;
            c = c + Hex(0x8fe8ff) * ((ribs * 0.55f + seam * 0.3f) * fog);
            // Added after the fog, which leaves only about 7% of the wall's light at the centre,
            // so that the far end glows instead of going dark.
            c = c + Hex(0xd8f8ff) * (Exp(-r * r / 0.012f) * 1.1f + 0.35f * Exp(-r * r / 0.08f));
            float vignette = 1.0f - 0.55f * SmoothStep(0.8f, 1.6f, r);
            img.pixels[y * s.w + x] = Pack(c * vignette);
        }
    return img;
}

// One centred line with its text size and letter spacing for both resolutions. The baseline is
// scaled by k, but the sizes are used as they stand.
struct CreditLine {
    float baseline;  // 640x960 units
    int large, small, spacingLarge, spacingSmall;
    bool bold;
    uint32_t colour;
    const char* text;
};

const CreditLine kCredits[] = {
    {52, 54, 28, 10, 5, true, 0xe8f8ff, "VORMARK"},
    {92, 17, 11, 5, 3, false, 0xa8c8e4, "presents"},
    {194, 74, 38, 12, 6, true, 0xffb347, "TALVREN"},
    {232, 15, 10, 4, 2, false, 0xffd9a0, "a winter demo in software"},
    {312, 15, 10, 7, 4, true, 0xffb347, "CODE"},
    {348, 30, 17, 2, 1, true, 0xffffff, "Vormark"},
    {418, 15, 10, 7, 4, true, 0xffb347, "GRAPHICS"},
    {454, 30, 17, 2, 1, true, 0xffffff, "Vormark"},
    {524, 15, 10, 7, 4, true, 0xffb347, "MUSIC"},
    {560, 30, 17, 2, 1, true, 0xffffff, "Vormark"},
};

Image MakeCredits(const Size& s, const Fonts& f) {
    // Taken from the screen height, not from the doubled canvas height, so the baselines keep the
    // same units as the other layers.
    const float k = s.h / 480.0f;
    const int w = s.w, h = s.h * 2;
    Canvas canvas(w, h);
    Mask text = MakeMask(w, h), amber = MakeMask(w, h);
    for (const CreditLine& l : kCredits) {
        const TextFont& font = l.bold ? f.bold : f.regular;
        int size = s.small ? l.small : l.large, sp = s.small ? l.spacingSmall : l.spacingLarge;
        int tw = TextWidth(font, size, l.text, sp);
        // The blue byte sorts the lines: 0xffb347 has 0x47 and goes to the amber mask, which also
        // gets a glow, while 0xffd9a0 has 0xa0 and counts as ordinary text. A new colour is sorted
        // by the same test.
        Mask& m = (l.colour & 0xFF) < 0x80 ? amber : text;
        RenderText(m, font, size, (w - tw) / 2, Scaled(l.baseline, k), l.text, sp);
    }
    // A dark halo under all the words keeps them readable over the bright
    // tunnel core and the chrome.
    Mask halo = text;
    for (size_t i = 0; i < halo.cover.size(); i++) halo.cover[i] = std::max(halo.cover[i], amber.cover[i]);
    BlurMask(halo, Scaled(9, k) + 1, 3);
    // Blurring thins the coverage, so it is tripled and capped: anything from 85 up becomes solid,
    // leaving a soft rim only at the outside.
    for (auto& v : halo.cover) v = (uint8_t)std::min(255, v * 3);
    canvas.PaintMask(halo, Hex(0x01040c), 0.8f);
    Mask glow = amber;
    BlurMask(glow, Scaled(7, k) + 1, 3);
    canvas.PaintMask(glow, Hex(0xff8a20), 0.55f);
    // A thin amber rule under the production's name.
    Mask rule = MakeMask(w, h);
    int ry = Scaled(252, k), half = Scaled(80, k);
    for (int x = w / 2 - half; x < w / 2 + half; x++) {
        // Doubling the fade and capping it keeps the inner half of the rule solid. At full size,
        // 60 pixels from the centre, fade is 0.25 and the coverage about half.
        float fade = 1.0f - std::fabs((float)(x - w / 2) / half);
        rule.cover[(size_t)ry * w + x] = (uint8_t)(255 * std::min(1.0f, fade * 2.0f));
    }
    canvas.PaintMask(rule, Hex(0xffb347), 0.9f);
    // Words in their own colours.
    for (const CreditLine& l : kCredits) {
        const TextFont& font = l.bold ? f.bold : f.regular;
        int size = s.small ? l.small : l.large, sp = s.small ? l.spacingSmall : l.spacingLarge;
        int tw = TextWidth(font, size, l.text, sp);
        // A mask carries no colour, so each line gets its own. Size, spacing and position must
        // match the first pass, or the words would slip off their halo and glow.
        Mask m = MakeMask(w, h);
        RenderText(m, font, size, (w - tw) / 2, Scaled(l.baseline, k), l.text, sp);
        canvas.PaintMask(m, Hex(l.colour), 1.0f);
    }
    return canvas.ToImage();
}

// ---- Part 7: lines about the production over the ice field ----

Image MakeSpecialText(const Size& s, const Fonts& f) {
    const float k = s.h / 480.0f;
    Canvas canvas(s.w, s.h);
    // A navy shade rising from the bottom under the text block, and a faint
    // night sky over the horizon so that the top is not a flat black.
    for (int y = 0; y < s.h; y++) {
        float v = (float)y / s.h;
        // The shade starts at 52% of the height, below the point at 42% where the sky tint ends,
        // so the middle of the scene shows through untouched.
        float a = 0.72f * SmoothStep(0.52f, 0.8f, v);
        float sky = 0.8f * Pow(1.0f - SmoothStep(0.0f, 0.42f, v), 1.5f);
        for (int x = 0; x < s.w; x++) {
            if (sky > 0.0f) canvas.Over(x, y, Mix(Hex(0x0c2448), Hex(0x16305e), (float)x / s.w), sky);
            canvas.Over(x, y, Hex(0x020814), a);
        }
    }
    const int left = Scaled(44, k);
    Mask label = MakeMask(s.w, s.h);
    // The escaped bytes are the UTF-8 form of a middle dot. The space after them matters, since a
    // hex escape would swallow any hex digit that followed directly.
    RenderText(label, f.mono, s.small ? 9 : 13, left, Scaled(46, k), "VORMARK  \xC2\xB7  TALVREN", s.small ? 1 : 3);
    canvas.PaintMask(label, Hex(0x9fdcf4), 0.85f);
    Mask heading = MakeMask(s.w, s.h);
    RenderText(heading, f.bold, s.small ? 9 : 14, left, Scaled(338, k), "ABOUT THIS PRODUCTION", s.small ? 2 : 5);
    canvas.PaintMask(heading, Hex(0x6fdcff), 1.0f);
    Mask rule = MakeMask(s.w, s.h);
    for (int x = left; x < left + Scaled(56, k); x++) rule.cover[(size_t)Scaled(350, k) * s.w + x] = 255;
    canvas.PaintMask(rule, Hex(0x6fdcff), 1.0f);
    const char* lines[] = {"Every pixel here is drawn in software,", "one frame at a time, with no 3D card.",
                           "The meshes are code, the snow is noise,", "the music synthesised note by note."};
    Mask body = MakeMask(s.w, s.h);
    for (int i = 0; i < 4; i++)
        RenderText(body, f.regular, s.small ? 11 : 20, left, Scaled(384 + 28 * i, k), lines[i], s.small ? 0 : 1);
    // The blurred copy is painted before the sharp text, so it darkens the surroundings without
    // dulling the letters.
    Mask shadow = body;
    BlurMask(shadow, Scaled(3, k) + 1, 2);
    canvas.PaintMask(shadow, Hex(0x000000), 0.7f);
    canvas.PaintMask(body, Hex(0xf2f9ff), 1.0f);
    return canvas.ToImage();
}

// ---- Part 8: letterbox bars with the title ----

Image MakeTalOverlay(const Size& s, const Fonts& f) {
    const float k = s.h / 480.0f;
    Canvas canvas(s.w, s.h);
    const int bar = Scaled(40, k);
    for (int y = 0; y < s.h; y++) {
        bool inBar = y < bar || y >= s.h - bar;
        // These are the first rows inside the bars, 40 and 439 at full size. The line drawn there
        // is strongest at mid-width and fades to nothing at the sides.
        bool edge = y == bar || y == s.h - bar - 1;
        for (int x = 0; x < s.w; x++) {
            if (inBar) canvas.Over(x, y, Hex(0x01040a), 0.88f);
            else if (edge) canvas.Over(x, y, Hex(0x5fd0ff), 0.6f * (1.0f - std::fabs(2.0f * x / s.w - 1.0f)));
        }
    }
    Mask title = MakeMask(s.w, s.h);
    // The baseline lies a little below the bar's middle, which centres the capitals: 480 - 20 + 7
    // = 467 at full size. Both texts in the bar share it.
    int base = s.h - bar / 2 + (s.small ? 4 : 7);
    RenderText(title, f.bold, s.small ? 11 : 17, Scaled(28, k), base, "TALVREN", s.small ? 4 : 8);
    canvas.PaintMask(title, Hex(0xffffff), 1.0f);
    const char* right = "the scene, watching itself";
    int size = s.small ? 9 : 14, sp = s.small ? 1 : 2;
    Mask sub = MakeMask(s.w, s.h);
    // Right-aligned by subtracting the margin and the measured width, so the measurement must use
    // the same font, size and spacing as the drawing.
    RenderText(sub, f.regular, size, s.w - Scaled(28, k) - TextWidth(f.regular, size, right, sp), base, right, sp);
    canvas.PaintMask(sub, Hex(0x9fdcf4), 1.0f);
    Mask top = MakeMask(s.w, s.h);
    const char* group = "VORMARK";
    int gs = s.small ? 9 : 13, gsp = s.small ? 3 : 6;
    RenderText(top, f.bold, gs, s.w - Scaled(28, k) - TextWidth(f.bold, gs, group, gsp), bar / 2 + gs / 2 - 1, group, gsp);
    canvas.PaintMask(top, Hex(0x6fdcff), 0.9f);
    return canvas.ToImage();
}

}  // namespace

void MakeRestLayers(ContentPack& pack) {
    Fonts f;
    // If a font fails to open, no layer is added to the pack. Otherwise one set of fonts serves
    // both sizes and is closed when f goes out of scope.
    if (!f.Open()) return;
    for (const Size& s : kSizes) {
        // The one image variable is reused, so each picture is encoded and freed before the next
        // is made.
        Image img = MakeGreetings(s, f);
        pack.Add(Name("greets", s), EncodePNG(img, false));
        FreeImage(img);
        img = MakeCity(s);
        pack.Add(Name("city2", s), EncodePNG(img, false));
        FreeImage(img);
        img = MakeTunnel(s);
        pack.Add(Name("tunnel", s), EncodePNG(img, false));
        FreeImage(img);
        img = MakeCredits(s, f);
        // The layers painted on a Canvas are encoded with true because they carry alpha; the three
        // opaque ones pass false.
        pack.Add(Name("credits", s), EncodePNG(img, true));
        FreeImage(img);
        img = MakeSpecialText(s, f);
        pack.Add(Name("special_text_only", s), EncodePNG(img, true));
        FreeImage(img);
        img = MakeTalOverlay(s, f);
        pack.Add(Name("tal_overlay", s), EncodePNG(img, true));
        FreeImage(img);
    }
}
