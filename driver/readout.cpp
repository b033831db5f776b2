/*
 * Draws text straight into an image's pixels from a built-in bitmap font. DrawReadout paints the
 * black background, then looks up each character with GlyphRows and paints one white square per
 * set bit. Both go through FillBox, which does the clipping, so text too long for the picture is
 * cut at its edge.
 */
#include "driver/readout.h"

#include <cstring>

namespace {

// Each glyph: five rows of three pixels, top row first, 4 = the left pixel.
struct Glyph {
    char c;
    unsigned char rows[5];
};
const Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'a', {2, 5, 7, 5, 5}}, {'b', {6, 5, 6, 5, 6}},
    {'c', {3, 4, 4, 4, 3}}, {'d', {6, 5, 5, 5, 6}}, {'e', {7, 4, 6, 4, 7}}, {'f', {7, 4, 6, 4, 4}},
    {'g', {3, 4, 5, 5, 3}}, {'h', {5, 5, 7, 5, 5}}, {'i', {7, 2, 2, 2, 7}}, {'j', {1, 1, 1, 5, 2}},
    {'k', {5, 5, 6, 5, 5}}, {'l', {4, 4, 4, 4, 7}}, {'m', {5, 7, 7, 5, 5}}, {'n', {6, 5, 5, 5, 5}},
    {'o', {2, 5, 5, 5, 2}}, {'p', {6, 5, 6, 4, 4}}, {'q', {2, 5, 5, 6, 3}}, {'r', {6, 5, 6, 5, 5}},
    {'s', {3, 4, 2, 1, 6}}, {'t', {7, 2, 2, 2, 2}}, {'u', {5, 5, 5, 5, 7}}, {'v', {5, 5, 5, 5, 2}},
    {'w', {5, 5, 7, 7, 5}}, {'x', {5, 5, 2, 5, 5}}, {'y', {5, 5, 2, 2, 2}}, {'z', {7, 1, 2, 4, 7}},
    {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}}, {'-', {0, 0, 7, 0, 0}},
};

// A linear search; a character without an entry, a space or a capital letter for instance, gives
// null.
const unsigned char* GlyphRows(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return g.rows;
    return nullptr;
}

// Clips the box on all four sides, so a box partly or wholly outside the image writes only the
// pixels that exist.
void FillBox(Image& image, int x0, int y0, int w, int h, uint32_t color) {
    for (int y = y0 < 0 ? 0 : y0; y < y0 + h && y < image.height; y++)
        for (int x = x0 < 0 ? 0 : x0; x < x0 + w && x < image.width; x++)
            image.pixels[(size_t)y * image.width + x] = color;
}

}  // namespace

void DrawReadout(Image& image, const char* text, int scale) {
    if (IsEmpty(image) || scale < 1) return;
    const uint32_t black = 0xff000000u, white = 0xffffffffu;
    int n = (int)strlen(text);
    // One font pixel of margin around the text, four per character.
    FillBox(image, 0, 0, (n * 4 + 1) * scale, 7 * scale, black);
    for (int i = 0; i < n; i++) {
        const unsigned char* rows = GlyphRows(text[i]);
        // The position comes from i, so a skipped character still leaves its gap of four font
        // pixels.
        if (!rows) continue;
        // 4 >> c tests 4, 2, 1 from left to right, so a row of 6 lights the left and middle
        // pixels. At scale 2 the second character starts at x = (1 + 4) * 2 = 10.
        for (int r = 0; r < 5; r++)
            for (int c = 0; c < 3; c++)
                if (rows[r] & (4 >> c)) FillBox(image, (1 + i * 4 + c) * scale, (1 + r) * scale, scale, scale, white);
    }
}
