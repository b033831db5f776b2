/*
 * Builds repeatable noise from an integer hash: the coordinates of a grid point and a seed are
 * hashed to a number, and nothing is stored between calls. The value noises share one path, in
 * which Interpolate finds the cell around (x, y), asks the lattice it was given for the four
 * corners and blends them with the fade curve it was given. FractalNoise sums calls of ValueNoise,
 * while PeriodicCells hashes whole cells into point positions and measures distances instead of
 * blending.
 */
#include "base/noise.h"

#include <cmath>

uint32_t Hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

namespace {

// Both curves map 0 to 0 and 1 to 1 with zero slope at the ends, so neighbouring cells join
// without a crease. At t = 0.25 this one gives about 0.104 and Cubic about 0.156.
float Quintic(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
float Cubic(float t) { return t * t * (3.0f - 2.0f * t); }

// The lattice of ValueNoise and CubicValueNoise: 0..1 at every integer point.
float Lattice(int x, int y, uint32_t seed) {
    // The casts make negative coordinates wrap modulo 2^32 instead of overflowing a signed int.
    uint32_t h = Hash32((uint32_t)x * 0x8da6b343u ^ Hash32((uint32_t)y * 0xd8163841u ^ seed));
    return (float)(h >> 8) * (1.0f / 16777215.0f);
}

// The lattice of PeriodicNoise: wraps every `period` points, 0..1 (1 excluded).
float PeriodicLattice(int x, int y, int period, uint32_t seed) {
    // C++ remainders keep the sign, so the period is added and the remainder taken again: x = -1
    // with period 4 gives -1, then 3. A period of 0 would divide by zero.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    return (float)(Hash32((uint32_t)x * 0x9E3779B1u ^ (uint32_t)y * 0x85EBCA77u ^ seed) >> 8) *
           (1.0f / 16777216.0f);
}

// Interpolates the four lattice values around (x, y) with the fade curve:
// the one body of every value noise here, so they differ only in lattice
// and curve.
template <typename Fade, typename LatticeAt>
float Interpolate(float x, float y, Fade fade, LatticeAt lattice) {
    // Floor, not a plain cast, keeps the fraction in range left of zero: x = -0.25 lies in cell -1
    // at 0.75.
    float fx = std::floor(x), fy = std::floor(y);
    int ix = (int)fx, iy = (int)fy;
    float tx = fade(x - fx), ty = fade(y - fy);
    float a = lattice(ix, iy), b = lattice(ix + 1, iy);
    float c = lattice(ix, iy + 1), d = lattice(ix + 1, iy + 1);
    float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

}  // namespace

float ValueNoise(float x, float y, uint32_t seed) {
    return Interpolate(x, y, Quintic, [seed](int ix, int iy) { return Lattice(ix, iy, seed); });
}

float CubicValueNoise(float x, float y, uint32_t seed) {
    return Interpolate(x, y, Cubic, [seed](int ix, int iy) { return Lattice(ix, iy, seed); });
}

float FractalNoise(float x, float y, int octaves, uint32_t seed) {
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    for (int i = 0; i < octaves; i++) {
        // Each octave has its own seed; with a shared one, all layers would read the same lattice
        // value at (0, 0) and peak together there.
        sum += ValueNoise(x, y, seed + (uint32_t)i * 0x9e3779b9u) * weight;
        total += weight;
        weight *= 0.5f;
        x *= 2.0f;
        y *= 2.0f;
    }
    // Three octaves weigh 1 + 0.5 + 0.25 = 1.75 in total; with no octaves the result is 0.
    return total > 0.0f ? sum / total : 0.0f;
}

float PeriodicNoise(float x, float y, int period, uint32_t seed) {
    return Interpolate(x, y, Quintic, [period, seed](int ix, int iy) {
        return PeriodicLattice(ix, iy, period, seed);
    });
}

void PeriodicCells(float x, float y, int cells, uint32_t seed, float& f1, float& f2) {
    int cx = (int)std::floor(x), cy = (int)std::floor(y);
    f1 = f2 = 1e9f;
    for (int j = -1; j <= 1; j++)
        for (int i = -1; i <= 1; i++) {
            int gx = cx + i, gy = cy + j;
            // Only the hash uses the wrapped cell. The point is placed from the unwrapped gx and
            // gy, so distances stay right across the seam.
            int wx = ((gx % cells) + cells) % cells, wy = ((gy % cells) + cells) % cells;
            uint32_t h = Hash32((uint32_t)wx * 73856093u ^ (uint32_t)wy * 19349663u ^ seed);
            float px = (float)gx + (float)(h & 0xFFFF) / 65536.0f;
            float py = (float)gy + (float)(h >> 16) / 65536.0f;
            float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < f1) {
                // The old nearest point becomes the second nearest before it is overwritten.
                f2 = f1;
                f1 = d;
            } else if (d < f2) {
                f2 = d;
            }
        }
}
