// Drawing helpers for the content makers: antialiased FreeType text with
// letter spacing, coverage masks with blur for glows and colour gradients.
// Everything here gives the same pixels on every run. The colour maths and
// noise they paint with are in base/colour.h and base/noise.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/colour.h"
#include "base/font_file.h"  // FindFontFile: OpenFont searches as it does
#include "base/image.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

// ---- Colours (0xAARRGGBB words; channels and Rgb() in base/colour.h) ----

// a + (b - a) * t per channel, t clamped to 0..1, rounded.
uint32_t LerpColour(uint32_t a, uint32_t b, float t);

struct GradientStop {
    float at;         // 0..1, increasing along the list
    uint32_t colour;  // 0xAARRGGBB
};
// The colour at t of a piecewise-linear gradient (clamped at both ends).
uint32_t GradientAt(const GradientStop* stops, int count, float t);
// Fills the image top to bottom with the gradient.
void FillVerticalGradient(Image& image, const GradientStop* stops, int count);

// ---- Pixel writes ----

// Blends `colour` over the pixel with opacity alpha/255, clipped.
void BlendPixel(Image& image, int x, int y, uint32_t colour, int alpha);
// Adds colour * amount/255 to the pixel per channel, saturating, clipped.
void AddPixel(Image& image, int x, int y, uint32_t colour, int amount);
// A soft round spot: additive, brightness falling off smoothly to 0 at
// `radius` pixels from (cx, cy); `amount` is the brightness at the centre.
void AddGlowSpot(Image& image, float cx, float cy, float radius, uint32_t colour, int amount);

// ---- Coverage masks ----

// 8-bit coverage, one byte a pixel, row-major from the top.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> cover;
};
Mask MakeMask(int width, int height);
// Box blur of the given radius, horizontal then vertical; three passes give
// a close approximation of a Gaussian.
void BlurMask(Mask& mask, int radius, int passes);
// Blends `colour` over the image where the mask covers it, with the mask
// coverage times opacity/255 as alpha. The mask's (0, 0) lies on the
// image's (0, 0); both are clipped to the smaller size.
void BlendMask(Image& image, const Mask& mask, uint32_t colour, int opacity);
// Adds colour * coverage * amount / (255 * 255) to the image, saturating.
void AddMask(Image& image, const Mask& mask, uint32_t colour, int amount);

// A point of a shape drawn into a mask, in pixels.
struct Point2 {
    float x, y;
};
// An antialiased line of width w from a to b into the mask, at most
// `strength` coverage, kept where the mask already covers more.
void StrokeLine(Mask& mask, Point2 a, Point2 b, float w, int strength);

// ---- Text ----

struct TextFont {
    FT_LibraryRec_* library = nullptr;
    FT_FaceRec_* face = nullptr;
};
// Opens a font by file name (searched as FindFontFile does). Returns false,
// with a line on stderr naming the file (and the package, when it was looked
// for in the system's folders), when it is missing or unreadable.
bool OpenFont(TextFont& font, const char* fileName, const char* folder = nullptr);
void CloseFont(TextFont& font);

// Width in pixels of a line set at pixelSize with `spacing` extra pixels
// between letters (kerning included, no spacing after the last letter).
int TextWidth(const TextFont& font, int pixelSize, const char* text, int spacing);
// Ascender of the face at pixelSize, rounded, for placing lines.
int TextAscent(const TextFont& font, int pixelSize);
// Renders a line of UTF-8 text into the mask with its baseline at `baseline`
// and the first letter's origin at x; antialiased coverage, combined with
// what the mask already holds by taking the maximum.
void RenderText(Mask& mask, const TextFont& font, int pixelSize, int x, int baseline,
                const char* text, int spacing);
// Convenience: renders the line and blends it in one colour onto the image.
void DrawText(Image& image, const TextFont& font, int pixelSize, int x, int baseline,
              const char* text, uint32_t colour, int spacing);
