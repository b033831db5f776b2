// Full-screen layers of parts 2 to 4: the "mind" frame over the second
// tunnel (with alpha), the face backdrop and the description page. Each is
// drawn at 640x480 and, from the same layout, at 320x240 for the small
// screen, so that text stays crisp and legible.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/fmath.h"
#include "tools/content/parts_first.h"

using namespace first;

namespace {

// Coordinates come in two scales: kProfile holds 640x480 layout units, while the polygon and
// stroke functions expect pixels of the target mask. SmoothLoop converts by multiplying with s.
struct Point {
    float x, y;
};

// MakeFirstPartsLayers opens the bold and regular fonts, lends them by const reference to the two
// layers that carry text, and closes them once both sizes are drawn.
struct Fonts {
    TextFont bold, regular, light;
};

// Catmull-Rom through the control points (a closed loop), `steps` samples
// per segment, scaled by s.
std::vector<Point> SmoothLoop(const std::vector<Point>& c, int steps, float s) {
    std::vector<Point> out;
    int n = (int)c.size();
    for (int i = 0; i < n; i++) {
        // The indices wrap so that the loop closes. Adding n before subtracting 1 keeps the
        // remainder from going negative: with the 31 points of kProfile and i = 0, p0 is point 30.
        Point p0 = c[(i + n - 1) % n], p1 = c[i], p2 = c[(i + 1) % n], p3 = c[(i + 2) % n];
        for (int k = 0; k < steps; k++) {
            float t = (float)k / steps, t2 = t * t, t3 = t2 * t;
            auto cr = [&](float a, float b, float cc, float d) {
                // At t = 0 this reduces to b, so the curve passes through every control point. At
                // t = 1 it would give cc, which the next segment emits as its own first sample, so
                // no point appears twice.
                return 0.5f * (2 * b + (-a + cc) * t + (2 * a - 5 * b + 4 * cc - d) * t2 +
                               (-a + 3 * b - 3 * cc + d) * t3);
            };
            out.push_back({cr(p0.x, p1.x, p2.x, p3.x) * s, cr(p0.y, p1.y, p2.y, p3.y) * s});
        }
    }
    return out;
}

// Even-odd polygon coverage with 4x4 supersampling.
void FillPolygon(Mask& mask, const std::vector<Point>& poly) {
    int n = (int)poly.size();
    std::vector<float> xs;
    for (int y = 0; y < mask.height; y++) {
        // One row of coverage on the stack, so a mask may be at most 4096 pixels wide. The callers
        // here use 640 and 320.
        float rowCover[4096] = {};
        for (int sy = 0; sy < 4; sy++) {
            float fy = (float)y + (sy + 0.5f) / 4.0f;
            xs.clear();
            for (int i = 0; i < n; i++) {
                Point a = poly[i], b = poly[(i + 1) % n];
                // One end of the edge is inclusive and the other exclusive, so a scan line through
                // a shared vertex is not counted twice where the outline passes on. Horizontal
                // edges fail both tests, which keeps the division by b.y - a.y away from zero.
                if ((a.y <= fy && b.y > fy) || (b.y <= fy && a.y > fy))
                    xs.push_back(a.x + (fy - a.y) * (b.x - a.x) / (b.y - a.y));
            }
            std::sort(xs.begin(), xs.end());
            // Sorted crossings pair up into inside spans. Each of a pixel's 16 samples adds 1/16,
            // so a pixel with 8 samples inside gets 0.5, stored as 128.
            for (size_t i = 0; i + 1 < xs.size(); i += 2)
                for (int sx = 0; sx < 4 * mask.width; sx++) {
                    float fx = (sx + 0.5f) / 4.0f;
                    if (fx >= xs[i] && fx < xs[i + 1]) rowCover[sx / 4] += 1.0f / 16.0f;
                }
        }
        for (int x = 0; x < mask.width; x++) {
            int v = (int)std::lround(Clamp01(rowCover[x]) * 255.0f);
            uint8_t& m = mask.cover[(size_t)y * mask.width + x];
            // Taking the larger value merges the shape with what the mask already holds instead of
            // adding to it.
            if (v > m) m = (uint8_t)v;
        }
    }
}

// A soft line from a to b into the mask (width w, antialiased).
void StrokeLine(Mask& mask, Point a, Point b, float w, int strength) {
    // The box is padded by the width plus a pixel so that the soft edge is not cut off. It may
    // reach outside the mask, hence the bounds test in the loop.
    int x0 = (int)std::floor(std::fmin(a.x, b.x) - w - 1), x1 = (int)std::ceil(std::fmax(a.x, b.x) + w + 1);
    int y0 = (int)std::floor(std::fmin(a.y, b.y) - w - 1), y1 = (int)std::ceil(std::fmax(a.y, b.y) + w + 1);
    float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) continue;
            float px = (float)x + 0.5f - a.x, py = (float)y + 0.5f - a.y;
            // Projects the pixel centre onto the segment and clamps to its ends, which gives round
            // caps. A segment of zero length would divide by zero, so it is treated as a dot at a.
            float t = len2 > 0 ? Clamp01((px * dx + py * dy) / len2) : 0.0f;
            float ex = px - t * dx, ey = py - t * dy;
            float d = std::sqrt(ex * ex + ey * ey);
            // Coverage falls from full to nothing over one pixel around the half width. For w =
            // 2.8 it is full up to a distance of 0.9 and zero from 1.9.
            int v = (int)std::lround(Clamp01(w * 0.5f + 0.5f - d) * strength);
            uint8_t& m = mask.cover[(size_t)y * mask.width + x];
            if (v > m) m = (uint8_t)v;
        }
}

// Neighbouring segments share an end point. StrokeLine keeps the maximum, so these joints do not
// come out brighter than the rest. The path is left open: the last point is not joined to the
// first.
void StrokePath(Mask& mask, const std::vector<Point>& path, float w, int strength) {
    for (size_t i = 0; i + 1 < path.size(); i++) StrokeLine(mask, path[i], path[i + 1], w, strength);
}

// A colour over an unpremultiplied RGBA pixel ("over" compositing).
void OverRGBA(uint32_t& pixel, Rgbf colour, float alpha) {
    float da = (float)(pixel >> 24) / 255.0f;
    float oa = alpha + da * (1.0f - alpha);
    // With nothing below and nothing added there is no colour to recover, and the division by oa
    // below would fail.
    if (oa <= 0.0f) return;
    Rgbf d = ToRgbf(pixel);
    // Dividing by oa returns the sum to unpremultiplied form. With alpha 0.5 over a pixel of alpha
    // 0.5, oa is 0.75, and the new colour weighs two thirds against one third for the old.
    Rgbf o = (colour * alpha + d * (da * (1.0f - alpha))) * (1.0f / oa);
    pixel = FromRgbf(o, (int)std::lround(oa * 255.0f));
}

// Mask and image are walked with one flat index, so they must have the same width and height.
void OverMask(Image& img, const Mask& mask, Rgbf colour, float opacity) {
    for (int i = 0; i < img.width * img.height; i++)
        if (mask.cover[i]) OverRGBA(img.pixels[i], colour, opacity * mask.cover[i] / 255.0f);
}

// ---- the "mind" frame ------------------------------------------------------

Image MakeMind(int w, int h, const Fonts& f) {
    float s = (float)w / 640.0f;
    Image img = AllocImage(w, h);
    // OverRGBA reads the alpha already in the pixel, so the layer has to start out fully
    // transparent.
    for (int i = 0; i < w * h; i++) img.pixels[i] = 0;
    // A cold vignette, transparent in the middle.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            float u = ((float)x + 0.5f) / w - 0.5f, v = ((float)y + 0.5f) / h - 0.5f;
            // The distance is 0 in the centre, about 0.55 at the middle of the left and right
            // sides and 0.87 in the corners, where the vignette reaches its full 0.9.
            float d = std::sqrt(u * u * 1.2f + v * v * 1.8f);
            float a = 0.9f * SmoothStep(0.34f, 0.78f, d);
            OverRGBA(img.pixels[(size_t)y * w + x], {2, 8, 24}, a);
        }
    // Letterbox bars with an ice line on their inner edge.
    int bar = (int)std::lround(46 * s);
    for (int y = 0; y < h; y++) {
        bool inBar = y < bar || y >= h - bar;
        // The half pixel puts the line between two rows. At 640x480 the bar is 46 rows high, and
        // rows 45 and 46 are both 0.5 away from the upper line, so they are equally bright.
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
    Point cs[4] = {{m, top}, {w - m, top}, {m, bottom}, {w - m, bottom}};
    for (int i = 0; i < 4; i++) {
        // Odd corners are on the right and the last two at the bottom, so the signs turn both arms
        // inwards: corner 3 draws to the left and upwards.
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
    // Measured with the same size and spacing as the drawing below, so that the word ends 70
    // layout units from the right edge.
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

// ---- the face ----------------------------------------------------------------

// A woman's profile facing right, in 640x480 units.
const std::vector<Point> kProfile = {
    {268, 480}, {266, 420}, {268, 360}, {274, 326}, {296, 314}, {318, 304}, {326, 288}, {318, 276},
    {330, 268}, {332, 258}, {322, 250}, {330, 240}, {346, 226}, {346, 216}, {330, 196}, {322, 176},
    {318, 150}, {316, 124}, {306, 96},  {286, 70},  {254, 54},  {214, 52},  {176, 64},  {148, 94},
    {134, 136}, {136, 184}, {150, 230}, {168, 270}, {188, 310}, {200, 380}, {204, 480},
};

// The hair: aurora curtains streaming from the back of the head to the
// upper left, two strands of vertical rays, green near the head and violet
// at the far end.
void Hair(Image& img, float s) {
    int w = img.width, h = img.height;
    struct Strand {
        float ox, oy, dx, dy, width, strength, bend;
        uint32_t seed;
    };
    // The directions are close to unit length, so along and across stay in layout units. If they
    // are changed, the lengths must stay near 1 or the widths and fades will stretch.
    const Strand strands[] = {
        {200, 150, -0.86f, -0.5f, 60, 1.0f, 40, 0x4a1u},
        {190, 210, -0.97f, -0.25f, 46, 0.7f, -30, 0x4a2u},
    };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            float px = (x + 0.5f) / s, py = (y + 0.5f) / s;
            Rgbf add{0, 0, 0};
            for (const Strand& st : strands) {
                float ax = px - st.ox, ay = py - st.oy;
                float along = ax * st.dx + ay * st.dy;
                float across = -ax * st.dy + ay * st.dx;
                // The fade below is zero at -80, so skipping these pixels saves work without
                // leaving a visible edge.
                if (along < -80) continue;
                float wave = across - st.bend * Sin(along * 0.011f) - 12 * Sin(along * 0.035f + 1.0f);
                // The strand widens with distance: the first goes from 60 at its origin to 90 at
                // 100 units. At the cut-off of -80 both strands are still wider than zero, which
                // the division below relies on.
                float width = st.width + along * 0.3f;
                float body = Exp(-(wave * wave) / (width * width));
                // The noise changes far faster across the strand than along it, which draws it out
                // into rays.
                float rays = FractalNoise(across * 0.06f + along * 0.003f, along * 0.002f, 3, st.seed);
                rays = 0.25f + 1.4f * rays * rays;
                float fade = SmoothStep(-80, 10, along) * (1.0f - SmoothStep(300, 620, along));
                float t = Clamp01(along / 380.0f);
                Rgbf c = Mix(Rgbf{40, 255, 170}, Rgbf{180, 70, 255}, t);
                add = add + c * (body * rays * fade * st.strength);
            }
            uint32_t& p = img.pixels[(size_t)y * w + x];
            p = FromRgbf(ToRgbf(p) + add);
        }
}

Image MakeFace(int w, int h) {
    float s = (float)w / 640.0f;
    Image img = AllocImage(w, h);
    const GradientStop sky[] = {{0.0f, Rgb(0x030414)}, {0.5f, Rgb(0x0a0e34)}, {1.0f, Rgb(0x101a48)}};
    FillVerticalGradient(img, sky, 3);
    // Stars and snow share this one sequence, three numbers per spot, so changing the number of
    // stars also moves the snow. Positions are fractions of the picture, so both sizes get the
    // same arrangement.
    Lcg rng(0x5eed5u);
    for (int i = 0; i < 180; i++) {
        float x = rng.Unit() * w, y = rng.Unit() * h, b = rng.Unit();
        AddGlowSpot(img, x, y, b > 0.8f ? 2.5f * s + 0.6f : 1.0f, Rgb(0xd8ecff), 40 + (int)(b * b * 200));
    }
    // The head: a violet-to-teal body, darker towards the back, a hard cyan rim
    // along the face.
    std::vector<Point> outline = SmoothLoop(kProfile, 8, s);
    Mask head = MakeMask(w, h);
    FillPolygon(head, outline);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int cover = head.cover[(size_t)y * w + x];
            if (!cover) continue;
            float px = (x + 0.5f) / s, py = (y + 0.5f) / s;
            // Runs from 0 at x = 140, the back of the head, to 1 at x = 340 near the nose.
            // Squaring it below keeps the back dark for longer.
            float front = Clamp01((px - 140) / 200);
            Rgbf c = Mix(Rgbf{26, 10, 70}, Rgbf{120, 40, 170}, front * front);
            c = Mix(c, Rgbf{20, 120, 150}, Clamp01((py - 250) / 230) * 0.6f);
            float sheen = FractalNoise(px * 0.02f, py * 0.02f, 3, 0x9au);
            c = c * (0.8f + 0.4f * sheen);
            uint32_t& p = img.pixels[(size_t)y * w + x];
            p = FromRgbf(Mix(ToRgbf(p), c, cover / 255.0f));
        }
    // Drawn after the head because it adds light to what is there, so the strands also shine over
    // the back of the skull.
    Hair(img, s);
    // The rim: the front edge of the profile, glowing.
    std::vector<Point> rim;
    // Dividing by s brings the points back to layout units for the limits. The points kept must
    // form one unbroken run of the outline, since StrokePath would bridge a gap with a straight
    // line.
    for (const Point& p : outline)
        if (p.x / s > 262 && p.y / s > 66 && p.y / s < 470) rim.push_back(p);
    Mask rimMask = MakeMask(w, h);
    StrokePath(rimMask, rim, 2.2f * s + 0.6f, 255);
    Mask rimGlow = rimMask;
    BlurMask(rimGlow, (int)(9 * s) + 1, 3);
    AddMask(img, rimGlow, Rgb(0x30d0ff), 255);
    AddMask(img, rimMask, Rgb(0xe0fbff), 255);
    // A closed eye: a calm arc with a few lashes.
    std::vector<Point> eye;
    for (int i = 0; i <= 12; i++) {
        float t = (float)i / 12;
        // y grows downwards, so the arc sags like a lowered lid: its ends lie near y = 152 and its
        // middle at 159.
        eye.push_back({(272 + 30 * t) * s, (152 + 7 * Sin(t * 3.14159f)) * s});
    }
    Mask eyeMask = MakeMask(w, h);
    StrokePath(eyeMask, eye, 2.4f * s + 0.5f, 255);
    for (int i = 1; i < 5; i++) {
        // The lashes start at points 3, 6, 9 and 12, so the arc above needs its 13 points.
        Point a = eye[i * 3];
        StrokeLine(eyeMask, a, {a.x - 3 * s, a.y + 9 * s}, 1.4f * s + 0.4f, 220);
    }
    AddMask(img, eyeMask, Rgb(0xb8f4ff), 230);
    // Lips parted by one light line.
    Mask lips = MakeMask(w, h);
    StrokeLine(lips, {318 * s, 262 * s}, {329 * s, 262 * s}, 1.6f * s + 0.4f, 200);
    AddMask(img, lips, Rgb(0x60d8ff), 200);
    // Snow drifting in front of everything.
    for (int i = 0; i < 70; i++) {
        float x = rng.Unit() * w, y = rng.Unit() * h, b = rng.Unit();
        AddGlowSpot(img, x, y, (1.5f + 2.5f * b) * s + 0.5f, Rgb(0xeaf6ff), 60 + (int)(b * 120));
    }
    return img;
}

// ---- the description page -------------------------------------------------------

const char* const kDescription[] = {
    "Cold light on chrome and ice,",
    "long nights, a city far away.",
    "",
    "Every pixel is drawn in software:",
    "ray-cast tunnels, chrome meshes,",
    "zoom blurs and fades, all paced",
    "by the music.",
    "",
    "Pictures, meshes, motion and music",
    "are made by our own code.",
};

Image MakeDescription(int w, int h, const Fonts& f) {
    float s = (float)w / 640.0f;
    // Type sizes and gaps are picked for each size instead of being scaled: body text of 17 would
    // shrink to 8.5, so the small page uses 11.
    bool small = w < 640;
    Image img = AllocImage(w, h);
    const GradientStop sky[] = {{0.0f, Rgb(0x0a0c30)}, {0.35f, Rgb(0x07122e)}, {1.0f, Rgb(0x02050e)}};
    FillVerticalGradient(img, sky, 3);
    // A faint aurora along the top and a frosted floor glow.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            float edge = 0.16f + 0.04f * Sin(u * 6.0f + 1.0f);
            float d = v - edge;
            // Below the edge the light stops sharply, above it fades slowly upwards. Both formulas
            // give 1 at d = 0, so they meet without a step.
            float body = d > 0 ? Exp(-d * d / 0.0008f) : Exp(d / 0.1f);
            float rays = FractalNoise(u * 30.0f, v * 0.5f, 3, 0x3d1u);
            float k = body * (0.2f + rays * rays) * 0.35f;
            Rgbf c = Mix(Rgbf{40, 240, 160}, Rgbf{150, 70, 240}, Clamp01(-d / 0.1f));
            uint32_t& p = img.pixels[(size_t)y * w + x];
            float floor = SmoothStep(0.75f, 1.0f, v) * 0.25f;
            p = FromRgbf(ToRgbf(p) + c * k + Rgbf{40, 110, 170} * floor);
        }
    int left = (int)std::lround(40 * s);
    int titleSize = small ? 26 : 50, titleSpacing = small ? 4 : 9;
    int titleBase = (int)std::lround(104 * s);
    Mask title = MakeMask(w, h);
    RenderText(title, f.bold, titleSize, left, titleBase, "TALVREN", titleSpacing);
    Mask glow = title;
    BlurMask(glow, small ? 3 : 6, 3);
    AddMask(img, glow, Rgb(0x2a90ff), 200);
    BlendMask(img, title, Rgb(0xf2faff), 255);
    int subSize = small ? 10 : 14;
    // Each baseline is set from the one before, so moving the title moves the page. At 640x480 the
    // title is at 104, the subtitle at 134, the rule at 148 and the first body line at 182.
    int subBase = titleBase + (small ? 16 : 30);
    DrawText(img, f.regular, subSize, left + 2, subBase, "a winter production", Rgb(0x7fd4f4), small ? 2 : 5);
    // A rule under the subtitle.
    int ruleY = subBase + (small ? 8 : 14);
    int ruleLen = (int)std::lround(230 * s);
    for (int x = 0; x < ruleLen; x++) {
        int a = (int)(230 * (1.0f - (float)x / ruleLen));
        BlendPixel(img, left + x, ruleY, Rgb(0x9fdcff), a);
    }
    int bodySize = small ? 11 : 17, lineHeight = small ? 13 : 25;
    int y = ruleY + (small ? 18 : 34);
    for (const char* line : kDescription) {
        if (*line) DrawText(img, f.regular, bodySize, left, y, line, Rgb(0xd6ecfa), 0);
        // An empty string marks a paragraph gap of two thirds of a line, 16 rows on the large page
        // and 8 on the small. The last line then lands at 389 of 480, or 201 of 240, so there is
        // limited room for more text.
        y += *line ? lineHeight : lineHeight * 2 / 3;
    }
    return img;
}

}  // namespace

void MakeFirstPartsLayers(ContentPack& pack) {
    Fonts f;
    // If either font fails to open, the program ends with status 1 before any of these layers is
    // added to the pack.
    if (!OpenFont(f.bold, "DejaVuSans-Bold.ttf") || !OpenFont(f.regular, "DejaVuSans.ttf")) {
        fprintf(stderr, "vormark-content: cannot draw the description page without its fonts\n");
        exit(1);
    }
    struct Size {
        int w, h;
        const char* suffix;
    };
    for (Size sz : {Size{640, 480, ""}, Size{320, 240, "_320"}}) {
        // The longest name, tal_desc_320.png, takes 17 bytes with its terminator.
        char name[32];
        Image mind = MakeMind(sz.w, sz.h, f);
        snprintf(name, sizeof(name), "mind%s.png", sz.suffix);
        // The frame lies over the tunnel, so it is encoded with its alpha; the face and the
        // description are opaque backdrops. Each image is freed as soon as it has been encoded.
        pack.Add(name, EncodePNG(mind, true));
        FreeImage(mind);
        Image face = MakeFace(sz.w, sz.h);
        snprintf(name, sizeof(name), "face%s.png", sz.suffix);
        pack.Add(name, EncodePNG(face, false));
        FreeImage(face);
        Image desc = MakeDescription(sz.w, sz.h, f);
        snprintf(name, sizeof(name), "tal_desc%s.png", sz.suffix);
        pack.Add(name, EncodePNG(desc, false));
        FreeImage(desc);
    }
    CloseFont(f.bold);
    CloseFont(f.regular);
}
