// The pixel combiner: every byte of a 0xAARRGGBB word combined on its own,
// products shifted right by 8, results saturated to 0..255. The SSE2 path
// works on 16-bit lanes; CombinePixelRef is the plain per-byte formula it
// must match bit for bit, and CombineScalar the same formula for one mode,
// as the spans' scalar level and tails use it.
#pragma once
#include <cstdint>

#include "base/sse2.h"
#include "render3d/renderer.h"

// dst := combination of dst and src in the given mode (R3D_MODULATE ...
// R3D_ALPHA); any other mode leaves dst unchanged.
void CombinePixel(int mode, uint32_t* dst, const uint32_t* src);
uint32_t CombinePixelRef(int mode, uint32_t dst, uint32_t src);
// Four pixels at once.
void CombinePixels4(int mode, uint32_t* dst, const uint32_t* src);

// Eight 16-bit lanes (two pixels) combined in mode M.
template <int M>
inline __m128i Combine16(__m128i d, __m128i s) {
    const __m128i k255 = _mm_set1_epi16(255);
    if (M == R3D_MODULATE) return _mm_srli_epi16(_mm_mullo_epi16(d, s), 8);
    if (M == R3D_MODULATE_ADD)
        return _mm_adds_epu16(s, _mm_srli_epi16(_mm_mullo_epi16(d, s), 8));
    if (M == R3D_AVERAGE) return _mm_srli_epi16(_mm_add_epi16(d, s), 1);
    if (M == R3D_SELF_WEIGHTED || M == R3D_ALPHA) {
        __m128i w = M == R3D_ALPHA
                        ? _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF)
                        : _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xC6), 0xC6);
        __m128i a = _mm_mullo_epi16(d, _mm_sub_epi16(k255, w));
        return _mm_srli_epi16(_mm_add_epi16(a, _mm_mullo_epi16(s, w)), 8);
    }
    return d;
}

// Four pixels in a register combined in mode M.
template <int M>
inline __m128i Combine4(__m128i d, __m128i s) {
    if (M != R3D_MODULATE && M != R3D_MODULATE_ADD && M != R3D_AVERAGE &&
        M != R3D_SELF_WEIGHTED && M != R3D_ALPHA)
        return d;
    // (d + s) >> 1 per byte without widening: the rounded-up average less
    // the bit the rounding added, which is set where d + s is odd.
    if (M == R3D_AVERAGE)
        return _mm_sub_epi8(_mm_avg_epu8(d, s),
                            _mm_and_si128(_mm_xor_si128(d, s), _mm_set1_epi8(1)));
    const __m128i z = _mm_setzero_si128();
    __m128i lo = Combine16<M>(_mm_unpacklo_epi8(d, z), _mm_unpacklo_epi8(s, z));
    __m128i hi = Combine16<M>(_mm_unpackhi_epi8(d, z), _mm_unpackhi_epi8(s, z));
    return _mm_packus_epi16(lo, hi);
}

// One pixel in mode M.
template <int M>
inline uint32_t Combine1(uint32_t d, uint32_t s) {
    return (uint32_t)_mm_cvtsi128_si32(
        Combine4<M>(_mm_cvtsi32_si128((int)d), _mm_cvtsi32_si128((int)s)));
}

// Whether M has a formula; other modes leave the target as it is.
template <int M>
constexpr bool HasCombineFormula() {
    return M == R3D_MODULATE || M == R3D_MODULATE_ADD || M == R3D_AVERAGE ||
           M == R3D_SELF_WEIGHTED || M == R3D_ALPHA;
}

// One pixel in mode M in plain C++, byte by byte.
template <int M>
inline uint32_t CombineScalar(uint32_t d, uint32_t s) {
    if (!HasCombineFormula<M>()) return d;
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        uint32_t db = (d >> sh) & 0xFF, sb = (s >> sh) & 0xFF, r;
        if (M == R3D_MODULATE) {
            r = (db * sb) >> 8;
        } else if (M == R3D_MODULATE_ADD) {
            r = sb + ((db * sb) >> 8);
            r = r > 255 ? 255 : r;
        } else if (M == R3D_AVERAGE) {
            r = (db + sb) >> 1;
        } else {
            // R3D_ALPHA weighs by the source's alpha; R3D_SELF_WEIGHTED
            // blue by the source's red, red by its blue, the others by
            // their own byte.
            int from = M == R3D_ALPHA ? 24 : sh == 0 ? 16 : sh == 16 ? 0 : sh;
            uint32_t w = (s >> from) & 0xFF;
            r = (db * (255 - w) + sb * w) >> 8;
        }
        out |= r << sh;
    }
    return out;
}
