/*
 * Maps a mode known only at run time to the header's templates, which need it as a compile-time
 * constant. One switch serves a single pixel, the other four adjacent ones, both overwriting dst.
 * CombinePixelRef uses no template and returns its result instead.
 */
#include "render3d/combine.h"

uint32_t CombinePixelRef(int mode, uint32_t dst, uint32_t src) {
    uint32_t out = 0;
    for (int b = 0; b < 4; b++) {
        uint32_t d = (dst >> (8 * b)) & 0xFF, s = (src >> (8 * b)) & 0xFF, r, w;
        switch (mode) {
            // The shift divides by 256, not 255, so a white source still darkens: 255 * 255 >> 8
            // is 254.
            case R3D_MODULATE: r = (d * s) >> 8; break;
            case R3D_MODULATE_ADD: r = s + ((d * s) >> 8); r = r > 255 ? 255 : r; break;
            case R3D_AVERAGE: r = (d + s) >> 1; break;
            case R3D_SELF_WEIGHTED:
                // blue is weighted by the source's red and red by its blue
                w = (src >> (8 * (b == 0 ? 2 : b == 2 ? 0 : b))) & 0xFF;
                // The weights sum to 255, so the total is at most 65025, which fits 16 bits and
                // needs no clamp.
                r = (d * (255 - w) + s * w) >> 8;
                break;
            case R3D_ALPHA:
                w = src >> 24;
                r = (d * (255 - w) + s * w) >> 8;
                break;
            default: return dst;
        }
        out |= r << (8 * b);
    }
    return out;
}

void CombinePixel(int mode, uint32_t* dst, const uint32_t* src) {
    switch (mode) {
        case R3D_MODULATE: *dst = Combine1<R3D_MODULATE>(*dst, *src); break;
        case R3D_MODULATE_ADD: *dst = Combine1<R3D_MODULATE_ADD>(*dst, *src); break;
        case R3D_AVERAGE: *dst = Combine1<R3D_AVERAGE>(*dst, *src); break;
        case R3D_SELF_WEIGHTED: *dst = Combine1<R3D_SELF_WEIGHTED>(*dst, *src); break;
        case R3D_ALPHA: *dst = Combine1<R3D_ALPHA>(*dst, *src); break;
        default: break;
    }
}

template <int M>
static void Combine4At(uint32_t* dst, const uint32_t* src) {
    // Unaligned access lets a group start at any pixel; both inputs are read before the store, so
    // dst may equal src.
    __m128i d = _mm_loadu_si128((const __m128i*)dst);
    __m128i s = _mm_loadu_si128((const __m128i*)src);
    _mm_storeu_si128((__m128i*)dst, Combine4<M>(d, s));
}

void CombinePixels4(int mode, uint32_t* dst, const uint32_t* src) {
    switch (mode) {
        case R3D_MODULATE: Combine4At<R3D_MODULATE>(dst, src); break;
        case R3D_MODULATE_ADD: Combine4At<R3D_MODULATE_ADD>(dst, src); break;
        case R3D_AVERAGE: Combine4At<R3D_AVERAGE>(dst, src); break;
        case R3D_SELF_WEIGHTED: Combine4At<R3D_SELF_WEIGHTED>(dst, src); break;
        case R3D_ALPHA: Combine4At<R3D_ALPHA>(dst, src); break;
        default: break;
    }
}
