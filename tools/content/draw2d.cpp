/*
 * Draws gradients, glows, strokes and text into 32-bit pictures. Strokes and text are first
 * gathered as 8-bit coverage in a Mask, which may be blurred, and BlendMask or AddMask then puts
 * it on the picture through BlendPixel or AddPixel. Those two clip to the picture and keep its top
 * byte, so their callers need no bounds checks. Text needs a font opened by OpenFont: without a
 * face the widths are 0 and nothing is drawn.
 */
#include "tools/content/draw2d.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

static int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Each of the four bytes, the top one included, is interpolated on its own. From 0 to 255 at t =
// 0.5 a byte becomes lround(127.5) = 128.
uint32_t LerpColour(uint32_t a, uint32_t b, float t) {
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float ca = (float)((a >> shift) & 0xFF), cb = (float)((b >> shift) & 0xFF);
        int v = (int)std::lround(ca + (cb - ca) * t);
        out |= (uint32_t)Clamp255(v) << shift;
    }
    return out;
}

// The stops must be in ascending order of their positions, because the first one at or beyond t
// ends the search. Outside their range the end colours hold.
uint32_t GradientAt(const GradientStop* stops, int count, float t) {
    if (count <= 0) return 0;
    if (t <= stops[0].at) return stops[0].colour;
    for (int i = 1; i < count; i++) {
        // Two stops at one position make a hard edge: t exactly there takes the earlier one's
        // colour, and a larger t falls in the interval after the later one.
        if (t <= stops[i].at) {
            float span = stops[i].at - stops[i - 1].at;
            float f = span > 0.0f ? (t - stops[i - 1].at) / span : 1.0f;
            return LerpColour(stops[i - 1].colour, stops[i].colour, f);
        }
    }
    return stops[count - 1].colour;
}

void FillVerticalGradient(Image& image, const GradientStop* stops, int count) {
    if (IsEmpty(image)) return;
    for (int y = 0; y < image.height; y++) {
        float t = image.height > 1 ? (float)y / (float)(image.height - 1) : 0.0f;
        uint32_t c = GradientAt(stops, count, t);
        std::fill(image.pixels + (size_t)y * image.width, image.pixels + (size_t)(y + 1) * image.width, c);
    }
}

void BlendPixel(Image& image, int x, int y, uint32_t colour, int alpha) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || alpha <= 0) return;
    if (alpha > 255) alpha = 255;
    uint32_t& d = image.pixels[(size_t)y * image.width + x];
    // (d * (255 - a) + c * a) / 255, rounded; every term is non-negative.
    int keep = 255 - alpha;
    // Adding 127 rounds to the nearest: from 0 towards 255 at alpha 128 gives (32640 + 127) / 255
    // = 128.
    int r = (ColourR(d) * keep + ColourR(colour) * alpha + 127) / 255;
    int g = (ColourG(d) * keep + ColourG(colour) * alpha + 127) / 255;
    int b = (ColourB(d) * keep + ColourB(colour) * alpha + 127) / 255;
    d = (d & 0xFF000000u) | (uint32_t)Clamp255(r) << 16 | (uint32_t)Clamp255(g) << 8 | (uint32_t)Clamp255(b);
}

// Unlike BlendPixel this sets no upper limit on amount, so above 255 it adds more than the colour
// itself. The sums are clamped, so a bright channel stops at 255 instead of wrapping.
void AddPixel(Image& image, int x, int y, uint32_t colour, int amount) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || amount <= 0) return;
    uint32_t& d = image.pixels[(size_t)y * image.width + x];
    int r = ColourR(d) + (ColourR(colour) * amount + 127) / 255;
    int g = ColourG(d) + (ColourG(colour) * amount + 127) / 255;
    int b = ColourB(d) + (ColourB(colour) * amount + 127) / 255;
    d = (d & 0xFF000000u) | (uint32_t)Clamp255(r) << 16 | (uint32_t)Clamp255(g) << 8 | (uint32_t)Clamp255(b);
}

void AddGlowSpot(Image& image, float cx, float cy, float radius, uint32_t colour, int amount) {
    if (radius <= 0.0f) return;
    int x0 = (int)std::floor(cx - radius), x1 = (int)std::ceil(cx + radius);
    int y0 = (int)std::floor(cy - radius), y1 = (int)std::ceil(cy + radius);
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            float dx = (float)x + 0.5f - cx, dy = (float)y + 0.5f - cy;
            float d = std::sqrt(dx * dx + dy * dy) / radius;
            if (d >= 1.0f) continue;
            // Squaring lets the glow fade out softly at its rim: halfway out it is a quarter of
            // amount.
            float f = (1.0f - d) * (1.0f - d);
            AddPixel(image, x, y, colour, (int)std::lround((float)amount * f));
        }
    }
}

Mask MakeMask(int width, int height) {
    Mask m;
    if (width <= 0 || height <= 0) return m;
    m.width = width;
    m.height = height;
    m.cover.assign((size_t)width * height, 0);
    return m;
}

// One box pass along a line of n samples `stride` apart, edges clamped.
static void BoxLine(uint8_t* p, int n, int stride, int radius, std::vector<int>& tmp) {
    tmp.resize((size_t)n);
    // Results overwrite p as the window moves, while later sums still need the old values, so they
    // are read from this copy.
    for (int i = 0; i < n; i++) tmp[(size_t)i] = p[(size_t)i * stride];
    int window = 2 * radius + 1;
    int sum = 0;
    // The sum starts as the window around sample 0; after that each step adds one sample and drops
    // one, so the radius does not affect the cost per sample.
    for (int k = -radius; k <= radius; k++) sum += tmp[(size_t)std::clamp(k, 0, n - 1)];
    for (int i = 0; i < n; i++) {
        p[(size_t)i * stride] = (uint8_t)((sum + window / 2) / window);
        int out = std::clamp(i - radius, 0, n - 1), in = std::clamp(i + radius + 1, 0, n - 1);
        sum += tmp[(size_t)in] - tmp[(size_t)out];
    }
}

// A square box average splits into a pass along the rows and one down the columns, where
// neighbours lie mask.width apart. Repeated passes come closer to a Gaussian.
void BlurMask(Mask& mask, int radius, int passes) {
    if (mask.width <= 0 || radius <= 0) return;
    std::vector<int> tmp;
    for (int p = 0; p < passes; p++) {
        for (int y = 0; y < mask.height; y++)
            BoxLine(&mask.cover[(size_t)y * mask.width], mask.width, 1, radius, tmp);
        for (int x = 0; x < mask.width; x++)
            BoxLine(&mask.cover[(size_t)x], mask.height, mask.width, radius, tmp);
    }
}

void BlendMask(Image& image, const Mask& mask, uint32_t colour, int opacity) {
    int w = std::min(image.width, mask.width), h = std::min(image.height, mask.height);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int c = mask.cover[(size_t)y * mask.width + x];
            if (c) BlendPixel(image, x, y, colour, (c * opacity + 127) / 255);
        }
}

void AddMask(Image& image, const Mask& mask, uint32_t colour, int amount) {
    int w = std::min(image.width, mask.width), h = std::min(image.height, mask.height);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int c = mask.cover[(size_t)y * mask.width + x];
            if (c) AddPixel(image, x, y, colour, (c * amount + 127) / 255);
        }
}

// Measures from each pixel's centre to the nearest point of the segment, which gives round ends
// and turns a zero-length line into a dot. The greater coverage wins, so crossing strokes do not
// add up. Coverage is a byte, so strength belongs in 0..255.
void StrokeLine(Mask& mask, Point2 a, Point2 b, float w, int strength) {
    int x0 = (int)std::floor(std::fmin(a.x, b.x) - w - 1), x1 = (int)std::ceil(std::fmax(a.x, b.x) + w + 1);
    int y0 = (int)std::floor(std::fmin(a.y, b.y) - w - 1), y1 = (int)std::ceil(std::fmax(a.y, b.y) + w + 1);
    float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) continue;
            float px = (float)x + 0.5f - a.x, py = (float)y + 0.5f - a.y;
            float t = len2 > 0 ? Clamp01((px * dx + py * dy) / len2) : 0.0f;
            float ex = px - t * dx, ey = py - t * dy;
            float d = std::sqrt(ex * ex + ey * ey);
            // The edge is a ramp one pixel wide, centred on half the width: for w = 2, full up to
            // d = 0.5, half at 1 and nothing from 1.5.
            int v = (int)std::lround(Clamp01(w * 0.5f + 0.5f - d) * strength);
            uint8_t& m = mask.cover[(size_t)y * mask.width + x];
            if (v > m) m = (uint8_t)v;
        }
}

// The handles are stored only once both exist, so a failure leaves font as it was. They then
// belong to it until CloseFont.
bool OpenFont(TextFont& font, const char* fileName, const char* folder) {
    std::string path = FindFontFile(fileName, folder);
    if (path.empty() && folder) {
        fprintf(stderr, "vormark-content: font %s not found in %s\n", fileName, folder);
        return false;
    }
    if (path.empty()) {
        fprintf(stderr,
                "vormark-content: font %s not found (looked in /usr/share/fonts); "
                "install the Debian package fonts-dejavu-core\n",
                fileName);
        return false;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        fprintf(stderr, "vormark-content: cannot read the font %s\n", path.c_str());
        if (library) FT_Done_FreeType(library);
        return false;
    }
    font.library = library;
    font.face = face;
    return true;
}

void CloseFont(TextFont& font) {
    // The face has to go first: FT_Done_FreeType destroys the faces its library still holds, and
    // this handle would be left dangling.
    if (font.face) FT_Done_Face(font.face);
    if (font.library) FT_Done_FreeType(font.library);
    font = TextFont();
}

// Next code point of a UTF-8 string; malformed bytes read as themselves.
static uint32_t NextCodePoint(const char*& s) {
    const uint8_t* p = (const uint8_t*)s;
    uint32_t c = *p++;
    // The lead byte tells how many bytes should follow, each adding six bits: C3 A9 gives 3 * 64 +
    // 41 = 233. The loop below stops at a byte that is no continuation, so a sequence cut short by
    // the final zero does not run past it.
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more) {
        c &= 0x3Fu >> more;
        for (int i = 0; i < more && (*p & 0xC0) == 0x80; i++) c = (c << 6) | (*p++ & 0x3F);
    }
    s = (const char*)p;
    return c;
}

// Walks the glyphs of a line, calling visit(glyph slot, pen x in pixels)
// after each glyph is loaded (and rendered when `render`); returns the width.
template <typename Visit>
static int WalkLine(const TextFont& font, int pixelSize, const char* text, int spacing, bool render,
                    Visit visit) {
    FT_Face face = font.face;
    if (!face || !text) return 0;
    FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixelSize);
    // Positions stay in 1/64 pixel and are rounded only when handed out, so errors do not build up
    // along the line: 100 becomes (100 + 32) >> 6 = 2 pixels.
    long pen = 0;  // 26.6
    long right = 0;
    FT_UInt previous = 0;
    bool first = true;
    for (const char* s = text; *s;) {
        uint32_t cp = NextCodePoint(s);
        FT_UInt index = FT_Get_Char_Index(face, cp);
        if (!first) pen += (long)spacing * 64;
        if (previous && index && FT_HAS_KERNING(face)) {
            FT_Vector k;
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k) == 0) pen += k.x;
        }
        // Apart from rendering, the flags are the same for measuring and drawing, so that
        // TextWidth agrees with what RenderText draws.
        FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT | (render ? FT_LOAD_RENDER : 0);
        if (FT_Load_Glyph(face, index, flags) == 0) {
            visit(face->glyph, (int)((pen + 32) >> 6));
            pen += face->glyph->advance.x;
            right = pen;
        }
        previous = index;
        first = false;
    }
    return (int)((right + 32) >> 6);
}

int TextWidth(const TextFont& font, int pixelSize, const char* text, int spacing) {
    return WalkLine(font, pixelSize, text, spacing, false, [](FT_GlyphSlot, int) {});
}

int TextAscent(const TextFont& font, int pixelSize) {
    if (!font.face) return 0;
    FT_Set_Pixel_Sizes(font.face, 0, (FT_UInt)pixelSize);
    return (int)((font.face->size->metrics.ascender + 32) >> 6);
}

void RenderText(Mask& mask, const TextFont& font, int pixelSize, int x, int baseline,
                const char* text, int spacing) {
    WalkLine(font, pixelSize, text, spacing, true, [&](FT_GlyphSlot g, int penX) {
        const FT_Bitmap& bm = g->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return;
        // bitmap_top counts upwards from the baseline but rows run downwards: with baseline 40 and
        // bitmap_top 12 the first row is 28.
        int left = x + penX + g->bitmap_left, top = baseline - g->bitmap_top;
        for (int row = 0; row < (int)bm.rows; row++) {
            int y = top + row;
            if (y < 0 || y >= mask.height) continue;
            const uint8_t* src = bm.buffer + (ptrdiff_t)row * bm.pitch;
            for (int col = 0; col < (int)bm.width; col++) {
                int px = left + col;
                if (px < 0 || px >= mask.width) continue;
                uint8_t& d = mask.cover[(size_t)y * mask.width + px];
                d = std::max(d, src[col]);
            }
        }
    });
}

// Gathering the whole line in a mask first means that a pixel where glyphs overlap is blended
// once. The mask is as large as the picture, so the cost follows the picture's size even for short
// text.
void DrawText(Image& image, const TextFont& font, int pixelSize, int x, int baseline,
              const char* text, uint32_t colour, int spacing) {
    Mask m = MakeMask(image.width, image.height);
    RenderText(m, font, pixelSize, x, baseline, text, spacing);
    BlendMask(image, m, colour, 255);
}
