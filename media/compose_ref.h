// Plain scalar forms of the 2D pixel formulas, one byte lane at a time. The
// SIMD paths in compose.cpp must match these bit for bit; they also serve as
// the scalar tails of those paths and as the reference in the tests.
#pragma once
#include <cstddef>
#include <cstdint>

// d = (d * f + k * (255 - f)) >> 8 per byte, f in 0..255.
inline uint32_t RefFadePixel(uint32_t d, uint32_t f, uint32_t colour) {
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        uint32_t db = (d >> sh) & 0xFF, k = (colour >> sh) & 0xFF;
        out |= ((db * f + k * (255 - f)) >> 8) << sh;
    }
    return out;
}

// d = (s * f + d * (255 - f)) >> 8 per byte, f in 0..254.
inline uint32_t RefCrossfadePixel(uint32_t s, uint32_t d, uint32_t f) {
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        uint32_t sb = (s >> sh) & 0xFF, db = (d >> sh) & 0xFF;
        out |= ((sb * f + db * (255 - f)) >> 8) << sh;
    }
    return out;
}

// d = (d * (255 - a) + s * a) >> 8 with a = the source's top byte. The top
// byte follows the same formula as the colour bytes, so a blended image keeps
// a usable alpha byte if it later serves as a texture.
inline uint32_t RefBlendPixel(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24, out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        uint32_t sb = (s >> sh) & 0xFF, db = (d >> sh) & 0xFF;
        out |= ((db * (255 - a) + sb * a) >> 8) << sh;
    }
    return out;
}

// d = min(255, d + s) per byte.
inline uint32_t RefAddPixel(uint32_t s, uint32_t d) {
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        uint32_t v = ((s >> sh) & 0xFF) + ((d >> sh) & 0xFF);
        out |= (v > 255 ? 255 : v) << sh;
    }
    return out;
}

// Whole-run forms over n words.
inline void RefFadeRun(uint32_t* d, size_t n, int factor, uint32_t colour) {
    uint32_t f = (uint32_t)factor & 0xFF;
    for (size_t i = 0; i < n; i++) d[i] = RefFadePixel(d[i], f, colour);
}

inline void RefCrossfadeRun(uint32_t* d, const uint32_t* s, size_t n, int factor) {
    int f = (int16_t)(uint16_t)(factor & 0xFFFF);
    if (f < 0) return;
    for (size_t i = 0; i < n; i++) d[i] = f >= 255 ? s[i] : RefCrossfadePixel(s[i], d[i], (uint32_t)f);
}

inline void RefBlendRun(uint32_t* d, const uint32_t* s, size_t n) {
    for (size_t i = 0; i < n; i++) d[i] = RefBlendPixel(s[i], d[i]);
}

inline void RefAddRun(uint32_t* d, const uint32_t* s, size_t n) {
    for (size_t i = 0; i < n; i++) d[i] = RefAddPixel(s[i], d[i]);
}
