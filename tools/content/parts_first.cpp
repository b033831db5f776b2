// Content of parts 1 to 4 (and 9): textures and environment maps, the
// full-screen layers, and the three scenes.
#include "tools/content/parts_first.h"

namespace first {

static float Fade5(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

static float Lattice(int x, int y, int period, uint32_t seed) {
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    return (float)(Hash32((uint32_t)x * 0x9E3779B1u ^ (uint32_t)y * 0x85EBCA77u ^ seed) >> 8) *
           (1.0f / 16777216.0f);
}

float PeriodicNoise(float x, float y, int period, uint32_t seed) {
    int ix = (int)std::floor(x), iy = (int)std::floor(y);
    float fx = Fade5(x - (float)ix), fy = Fade5(y - (float)iy);
    float a = Lattice(ix, iy, period, seed), b = Lattice(ix + 1, iy, period, seed);
    float c = Lattice(ix, iy + 1, period, seed), d = Lattice(ix + 1, iy + 1, period, seed);
    float top = a + (b - a) * fx, bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
}

}  // namespace first

void MakeFirstPartsContent(ContentPack& pack) {
    MakeFirstPartsTextures(pack);
    MakeFirstPartsLayers(pack);
    MakeFirstPartsScenes(pack);
}
