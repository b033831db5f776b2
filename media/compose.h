// Whole-image 2D operations the parts build their frames from. Every byte of
// a pixel word is processed independently, products are shifted right by 8
// (a division by 256, not 255) and results saturate; the SIMD paths are
// bit-identical to the scalar formulas in compose_ref.h.
#pragma once
#include <cstdint>

#include "base/image.h"

uint32_t PackColor(int red, int green, int blue, int alpha);
void FillImage(Image& image, uint32_t value);
void PutPixel(Image& image, int x, int y, uint32_t value);
// Draws the whole source with its top-left corner at (x, y), clipped to the
// destination (whatever image it is, the Screen or another); opaque copy, or alpha blend when source.hasAlpha is set.
void DrawImage(Image& dest, const Image& source, int x, int y);
// Rows y .. y + count - 1 of DrawImage(dest, source, 0, 0), and only those:
// a frame drawn in bands of rows gets the whole call's pixels.
void DrawImageRows(Image& dest, const Image& source, int y, int count);
void AlphaBlendRows(Image& dest, const Image& source, int x, int y, int sx, int sy,
                    int columns, int rows);
// Every byte: d = (d * f + k * (255 - f)) >> 8 with f = factor & 0xFF.
void FadeToColor(Image& image, int factor, uint32_t colour);
// f = low 16 bits of factor, signed: f < 0 nothing, f >= 255 copy, else
// d = (s * f + d * (255 - f)) >> 8. Images of different sizes meet at their
// top-left corners and only the rectangle both cover is processed.
void CrossfadeImage(Image& dest, const Image& source, int factor);
// d = min(255, d + s) per byte. Same size: over pixel pairs (an odd last
// pixel is left alone). Different sizes: over the rectangle both cover, the
// images meeting at their top-left corners.
void AddImage(const Image& source, Image& dest);
// Nearest-neighbour rescale in place by (fx, fy); the product is truncated.
void ScaleImage(Image& image, float fx, float fy);
