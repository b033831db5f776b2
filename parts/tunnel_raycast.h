// The ray-cast tunnel: view rays are cast against the cylinder
// x^2 + y^2 = 128^2 only at every eighth pixel in both directions, and the
// 8x8 blocks between are filled by bilinear interpolation of the texel
// coordinates in 16.16 fixed point.
//
// Integer rules: every conversion of a float truncates toward zero, and a
// value that is not a number or does not fit 32 bits becomes -2^31 (what an
// x86 truncating conversion gives); coordinate arithmetic wraps modulo 2^32;
// right shifts of signed values are floor divisions. The texture is
// addressed by masking, so no coordinate ever needs a range check.
#pragma once
#include <cstdint>

#include "base/image.h"

// One grid sample: the texel coordinates of a Screen pixel.
struct TunnelSample {
    int32_t depth;  // texel column, modulo 256
    int32_t angle;  // texel row, modulo 256
};

// The samples of pixels (8i, 8j), i = 0..W/8, j = 0..H/8, row by row.
struct TunnelGrid {
    TunnelSample* samples = nullptr;
    int columns = 0;  // W / 8 + 1
    int rows = 0;     // H / 8 + 1
    // Working rows of DrawTunnel: the 16.16 coordinates of every sample
    // column's edge at the pixel row being drawn.
    uint32_t* edgeDepth = nullptr;
    uint32_t* edgeAngle = nullptr;
};

// Where one tunnel is looked at from: the ray origin and the offset of its
// vanishing point from the Screen's centre, in pixels.
struct TunnelView {
    float originX, originY, originZ;
    float offsetX, offsetY;
};

// The view for the angle q (radians).
TunnelView TunnelViewAt(float q);

// float -> int32 truncating toward zero; NaN and out-of-range give -2^31.
int32_t TruncToInt32(double value);

// v *= 1 / sqrt(x^2 + y^2 + z^2), the factor stored as a float.
void NormalizeVec3(float* v);

// Texel coordinates for the Screen pixel (sx, sy); uses ScreenWidth/Height.
TunnelSample CastTunnelRay(float originX, float originY, float originZ, float offsetX,
                           float offsetY, int sx, int sy);

// Allocates a grid for the current ScreenWidth x ScreenHeight.
TunnelGrid AllocTunnelGrid();
// Casts a ray for every sample of the grid.
void BuildTunnelGrid(TunnelGrid& grid, float originX, float originY, float originZ,
                     float offsetX, float offsetY);

// Fills the 8x8 block of `target` whose top-left pixel is (x0, y0) from the
// four corner samples. The texture must be at least 256x256 (row length 256).
void DrawTunnelBlock(Image& target, const Image& texture, int x0, int y0, TunnelSample tl,
                     TunnelSample tr, TunnelSample bl, TunnelSample br);

// Builds the grid for the view and fills every block of `target` (which has
// the grid's size in pixels, rounded down to whole blocks) with the pixels
// DrawTunnelBlock gives, row by row across the blocks so that the writes
// run along memory. A texture smaller than 256x256 (a missing or wrong
// file) draws nothing.
void DrawTunnel(Image& target, const Image& texture, TunnelGrid& grid, const TunnelView& view);
// The same from an already built grid.
void DrawTunnelGrid(Image& target, const Image& texture, TunnelGrid& grid);

// The row drawer (AVX2 or scalar) follows the SIMD switch of base/cpu.h.
