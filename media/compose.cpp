#include "media/compose.h"

#include <cstdlib>
#include <cstring>

#include "base/cpu.h"
#include "base/screen.h"
#include "base/sse2.h"
#include "base/workers.h"
#include "media/compose_ref.h"

// Each SIMD loop below takes four pixels (16 bytes) per step: the bytes are
// widened to 16-bit lanes, multiplied (every product and sum stays within
// 255 * 255, so the low 16 bits are exact), shifted right by 8 and packed back
// with unsigned saturation. The remaining 0 to 3 pixels, and every pixel at
// the scalar level, go through the scalar formulas of compose_ref.h, which
// the SIMD results match bit for bit.

uint32_t PackColor(int red, int green, int blue, int alpha) {
    return (uint32_t)(alpha & 0xFF) << 24 | (uint32_t)(red & 0xFF) << 16 |
           (uint32_t)(green & 0xFF) << 8 | (uint32_t)(blue & 0xFF);
}

static void FillRun(uint32_t* d, size_t n, uint32_t value) {
    size_t i = 0;
    if (UseSSE2()) {
        const __m128i v = _mm_set1_epi32((int)value);
        for (; i + 8 <= n; i += 8) {
            _mm_storeu_si128((__m128i*)(d + i), v);
            _mm_storeu_si128((__m128i*)(d + i + 4), v);
        }
    }
    for (; i < n; i++) d[i] = value;
}

#if VORMARK_AVX2
// The SSE2 loop below on eight pixels per step.
__attribute__((target("avx2"))) static size_t FadeRunAVX2(uint32_t* d, size_t n, uint32_t f,
                                                          uint32_t colour) {
    const __m256i zero = _mm256_setzero_si256(), vf = _mm256_set1_epi16((short)f);
    const __m256i k = _mm256_unpacklo_epi8(_mm256_set1_epi32((int)colour), zero);
    const __m256i kk = _mm256_mullo_epi16(k, _mm256_set1_epi16((short)(255 - f)));
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i p = _mm256_loadu_si256((const __m256i*)(d + i));
        __m256i lo = _mm256_unpacklo_epi8(p, zero), hi = _mm256_unpackhi_epi8(p, zero);
        lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(lo, vf), kk), 8);
        hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(hi, vf), kk), 8);
        _mm256_storeu_si256((__m256i*)(d + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}
#endif

// Off x86-64 the scalar loop measured as fast as the SSE2 one through SIMDe.
static void FadeRun(uint32_t* d, size_t n, uint32_t f, uint32_t colour) {
    size_t i = 0;
#if VORMARK_AVX2
    if (UseAVX2()) i = FadeRunAVX2(d, n, f, colour);
#endif
    if (UseSSE2Natively()) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i vf = _mm_set1_epi16((short)f);
        // k * (255 - f) is the same for every pixel: compute it once.
        const __m128i k = _mm_unpacklo_epi8(_mm_set1_epi32((int)colour), zero);
        const __m128i kk = _mm_mullo_epi16(k, _mm_set1_epi16((short)(255 - f)));
        for (; i + 4 <= n; i += 4) {
            __m128i p = _mm_loadu_si128((const __m128i*)(d + i));
            __m128i lo = _mm_unpacklo_epi8(p, zero), hi = _mm_unpackhi_epi8(p, zero);
            lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, vf), kk), 8);
            hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, vf), kk), 8);
            _mm_storeu_si128((__m128i*)(d + i), _mm_packus_epi16(lo, hi));
        }
    }
    for (; i < n; i++) d[i] = RefFadePixel(d[i], f, colour);
}

#if VORMARK_AVX2
// s * f + d * (255 - f) = (d << 8) - d + (s - d) * f, exact modulo 2^16 as
// the blend below: one multiply per lane.
__attribute__((target("avx2"))) static size_t CrossfadeRunAVX2(uint32_t* d, const uint32_t* s,
                                                               size_t n, uint32_t f) {
    const __m256i zero = _mm256_setzero_si256(), vf = _mm256_set1_epi16((short)f);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i sp = _mm256_loadu_si256((const __m256i*)(s + i));
        __m256i dp = _mm256_loadu_si256((const __m256i*)(d + i));
        __m256i dlo = _mm256_unpacklo_epi8(dp, zero), dhi = _mm256_unpackhi_epi8(dp, zero);
        __m256i lo = _mm256_sub_epi16(_mm256_unpacklo_epi8(sp, zero), dlo);
        __m256i hi = _mm256_sub_epi16(_mm256_unpackhi_epi8(sp, zero), dhi);
        lo = _mm256_add_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(zero, dp), dlo),
                              _mm256_mullo_epi16(lo, vf));
        hi = _mm256_add_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(zero, dp), dhi),
                              _mm256_mullo_epi16(hi, vf));
        _mm256_storeu_si256((__m256i*)(d + i),
                            _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8)));
    }
    return i;
}
#endif

static void CrossfadeRun(uint32_t* d, const uint32_t* s, size_t n, uint32_t f) {
    size_t i = 0;
#if VORMARK_AVX2
    if (UseAVX2()) i = CrossfadeRunAVX2(d, s, n, f);
#endif
    if (UseSSE2()) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i vf = _mm_set1_epi16((short)f);
        for (; i + 4 <= n; i += 4) {
            __m128i sp = _mm_loadu_si128((const __m128i*)(s + i));
            __m128i dp = _mm_loadu_si128((const __m128i*)(d + i));
            __m128i dlo = _mm_unpacklo_epi8(dp, zero), dhi = _mm_unpackhi_epi8(dp, zero);
            __m128i lo = _mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(sp, zero), dlo), vf);
            __m128i hi = _mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(sp, zero), dhi), vf);
            lo = _mm_add_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(zero, dp), dlo), lo);
            hi = _mm_add_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(zero, dp), dhi), hi);
            _mm_storeu_si128((__m128i*)(d + i),
                             _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
        }
    }
    for (; i < n; i++) d[i] = RefCrossfadePixel(s[i], d[i], f);
}

// The blend d * (255 - a) + s * a equals (d << 8) - d + (s - d) * a. That sum
// lies in 0..255 * 255, so computing it modulo 2^16 in 16-bit lanes (where
// (s - d) * a may wrap) still gives it exactly: one multiply per lane instead
// of two. Where four source alphas are all 0 the result is d * 255 >> 8, which
// is d - 1 for every non-zero byte: a saturating subtract of 1; where they are
// all 255 it is s - 1 likewise. Overlays are mostly such runs.
static inline __m128i BlendHalf(__m128i s, __m128i d, __m128i d8, __m128i a) {
    __m128i sum = _mm_add_epi16(_mm_sub_epi16(d8, d), _mm_mullo_epi16(_mm_sub_epi16(s, d), a));
    return _mm_srli_epi16(sum, 8);
}

static inline __m128i Blend4(__m128i sp, __m128i dp) {
    const __m128i zero = _mm_setzero_si128();
    __m128i slo = _mm_unpacklo_epi8(sp, zero), shi = _mm_unpackhi_epi8(sp, zero);
    __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF);
    __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF);
    __m128i lo = BlendHalf(slo, _mm_unpacklo_epi8(dp, zero), _mm_unpacklo_epi8(zero, dp), alo);
    __m128i hi = BlendHalf(shi, _mm_unpackhi_epi8(dp, zero), _mm_unpackhi_epi8(zero, dp), ahi);
    return _mm_packus_epi16(lo, hi);
}

static inline __m128i BlendStep(__m128i sp, __m128i dp, __m128i ones) {
    const int alphaBits = 0x8888;
    int zeroAlpha = _mm_movemask_epi8(_mm_cmpeq_epi8(sp, _mm_setzero_si128())) & alphaBits;
    if (zeroAlpha == alphaBits) return _mm_subs_epu8(dp, ones);
    int fullAlpha = _mm_movemask_epi8(_mm_cmpeq_epi8(sp, _mm_set1_epi8(-1))) & alphaBits;
    if (fullAlpha == alphaBits) return _mm_subs_epu8(sp, ones);
    return Blend4(sp, dp);
}

#if VORMARK_AVX2
__attribute__((target("avx2"))) static size_t BlendRunAVX2(uint32_t* d, const uint32_t* s,
                                                           size_t n) {
    const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi8(1),
                  full = _mm256_set1_epi8(-1);
    // Each pixel's alpha byte copied into its four 16-bit lanes, for the low
    // and the high two pixels of every 128-bit half.
    const __m256i alphaLo = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1,
                                             3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i alphaHi =
        _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1, 11,
                         -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    const unsigned alphaBits = 0x88888888u;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i sp = _mm256_loadu_si256((const __m256i*)(s + i));
        __m256i dp = _mm256_loadu_si256((const __m256i*)(d + i));
        unsigned zeroAlpha = (unsigned)_mm256_movemask_epi8(_mm256_cmpeq_epi8(sp, zero)) & alphaBits;
        __m256i out;
        if (zeroAlpha == alphaBits) {
            out = _mm256_subs_epu8(dp, ones);
        } else if (((unsigned)_mm256_movemask_epi8(_mm256_cmpeq_epi8(sp, full)) & alphaBits) ==
                   alphaBits) {
            out = _mm256_subs_epu8(sp, ones);
        } else {
            __m256i slo = _mm256_unpacklo_epi8(sp, zero), shi = _mm256_unpackhi_epi8(sp, zero);
            __m256i dlo = _mm256_unpacklo_epi8(dp, zero), dhi = _mm256_unpackhi_epi8(dp, zero);
            __m256i alo = _mm256_shuffle_epi8(sp, alphaLo), ahi = _mm256_shuffle_epi8(sp, alphaHi);
            __m256i lo = _mm256_add_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(zero, dp), dlo),
                                          _mm256_mullo_epi16(_mm256_sub_epi16(slo, dlo), alo));
            __m256i hi = _mm256_add_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(zero, dp), dhi),
                                          _mm256_mullo_epi16(_mm256_sub_epi16(shi, dhi), ahi));
            out = _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
        }
        _mm256_storeu_si256((__m256i*)(d + i), out);
    }
    return i;
}
#endif

static void BlendRun(uint32_t* d, const uint32_t* s, size_t n) {
    size_t i = 0;
#if VORMARK_AVX2
    if (UseAVX2()) i = BlendRunAVX2(d, s, n);
#endif
    if (UseSSE2()) {
        const __m128i ones = _mm_set1_epi8(1);
        for (; i + 4 <= n; i += 4) {
            __m128i sp = _mm_loadu_si128((const __m128i*)(s + i));
            __m128i dp = _mm_loadu_si128((const __m128i*)(d + i));
            _mm_storeu_si128((__m128i*)(d + i), BlendStep(sp, dp, ones));
        }
    }
    for (; i < n; i++) d[i] = RefBlendPixel(s[i], d[i]);
}

#if VORMARK_AVX2
__attribute__((target("avx2"))) static size_t AddRunAVX2(uint32_t* d, const uint32_t* s, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i a = _mm256_loadu_si256((const __m256i*)(s + i));
        __m256i b = _mm256_loadu_si256((const __m256i*)(d + i));
        _mm256_storeu_si256((__m256i*)(d + i), _mm256_adds_epu8(a, b));
    }
    return i;
}
#endif

static void AddRun(uint32_t* d, const uint32_t* s, size_t n) {
    size_t i = 0;
#if VORMARK_AVX2
    if (UseAVX2()) i = AddRunAVX2(d, s, n);
#endif
    if (UseSSE2()) {
        for (; i + 8 <= n; i += 8) {
            __m128i a0 = _mm_loadu_si128((const __m128i*)(s + i));
            __m128i a1 = _mm_loadu_si128((const __m128i*)(s + i + 4));
            __m128i b0 = _mm_loadu_si128((const __m128i*)(d + i));
            __m128i b1 = _mm_loadu_si128((const __m128i*)(d + i + 4));
            _mm_storeu_si128((__m128i*)(d + i), _mm_adds_epu8(a0, b0));
            _mm_storeu_si128((__m128i*)(d + i + 4), _mm_adds_epu8(a1, b1));
        }
    }
    for (; i < n; i++) d[i] = RefAddPixel(s[i], d[i]);
}

// Every operation below works on each pixel on its own, so it runs in bands
// of rows on the worker pool (base/workers.h): the bits do not depend on how
// the rows are split.

// One whole-image operation as the bands see it.
struct ComposeJob {
    uint32_t* dest;        // first pixel of the destination rectangle
    const uint32_t* src;   // first pixel of the source rectangle, or nullptr
    int destStride;        // pixels from one destination row to the next
    int srcStride;         // pixels from one source row to the next
    int width;             // pixels per row of the rectangle
    size_t limit;          // pixels processed when the rows are one run (rows * width or less)
    bool oneRun;           // the rectangle is whole images of one size: rows are one run
    uint32_t value;        // fill value or fade colour
    uint32_t factor;       // fade or crossfade factor
};

// Calls run(d, s, n) for the rows y0..y1-1 of the job: one call over the
// band's part of the run, or one per row.
template <class Run>
static void ForBandRows(const ComposeJob& j, int y0, int y1, Run run) {
    if (j.oneRun) {
        size_t a = (size_t)y0 * j.width, b = (size_t)y1 * j.width;
        if (b > j.limit) b = j.limit;
        if (b > a) run(j.dest + a, j.src ? j.src + a : nullptr, b - a);
        return;
    }
    for (int y = y0; y < y1; y++)
        run(j.dest + (size_t)y * j.destStride, j.src ? j.src + (size_t)y * j.srcStride : nullptr,
            (size_t)j.width);
}

static ComposeJob WholeImage(Image& image) {
    ComposeJob j{};
    j.dest = image.pixels;
    j.destStride = j.srcStride = j.width = image.width;
    j.limit = (size_t)image.width * image.height;
    j.oneRun = true;
    return j;
}

static void FillBand(void* c, int y0, int y1) {
    const ComposeJob& j = *(const ComposeJob*)c;
    ForBandRows(j, y0, y1, [&](uint32_t* d, const uint32_t*, size_t n) { FillRun(d, n, j.value); });
}

void FillImage(Image& image, uint32_t value) {
    if (IsEmpty(image)) return;
    ComposeJob j = WholeImage(image);
    j.value = value;
    RunPixelBands(image.height, image.width, FillBand, &j);
}

void PutPixel(Image& image, int x, int y, uint32_t value) {
    if (x >= 0 && x < image.width && y >= 0 && y < image.height && image.pixels)
        image.pixels[(size_t)y * image.width + x] = value;
}

static void BlendBand(void* c, int y0, int y1) {
    const ComposeJob& j = *(const ComposeJob*)c;
    ForBandRows(j, y0, y1, [](uint32_t* d, const uint32_t* s, size_t n) { BlendRun(d, s, n); });
}

static void CopyBand(void* c, int y0, int y1) {
    const ComposeJob& j = *(const ComposeJob*)c;
    ForBandRows(j, y0, y1, [](uint32_t* d, const uint32_t* s, size_t n) { memmove(d, s, n * 4); });
}

// The rectangle of w x h pixels at (x, y) of dest and (sx, sy) of source.
static ComposeJob Rectangle(Image& dest, const Image& source, int x, int y, int sx, int sy,
                            int w) {
    ComposeJob j{};
    j.dest = dest.pixels + (size_t)y * dest.width + x;
    j.src = source.pixels + (size_t)sy * source.width + sx;
    j.destStride = dest.width;
    j.srcStride = source.width;
    j.width = w;
    return j;
}

void AlphaBlendRows(Image& dest, const Image& source, int x, int y, int sx, int sy, int w,
                    int h) {
    if (w <= 0) return;
    ComposeJob j = Rectangle(dest, source, x, y, sx, sy, w);
    RunPixelBands(h, w, BlendBand, &j);
}

void DrawImage(Image& dest, const Image& source, int x, int y) {
    if (IsEmpty(source) || IsEmpty(dest)) return;
    int w = source.width, h = source.height, sx = 0, sy = 0;
    if (x + w > dest.width) w = dest.width - x;
    if (x < 0) { sx -= x; w += x; x = 0; }
    if (y + h > dest.height) h = dest.height - y;
    if (y < 0) { sy -= y; h += y; y = 0; }
    if (w <= 0 || h <= 0) return;
    if (!source.hasAlpha) {
        ComposeJob j = Rectangle(dest, source, x, y, sx, sy, w);
        RunPixelBands(h, w, CopyBand, &j);
    } else {
        AlphaBlendRows(dest, source, x, y, sx, sy, w, h);
    }
}

void DrawImageRows(Image& dest, const Image& source, int y, int count) {
    if (y < 0 || count <= 0) return;
    Image band = ImageRows(dest, y, count);
    DrawImage(band, ImageRows(source, y, count), 0, 0);
}

static void FadeBand(void* c, int y0, int y1) {
    const ComposeJob& j = *(const ComposeJob*)c;
    ForBandRows(j, y0, y1,
                [&](uint32_t* d, const uint32_t*, size_t n) { FadeRun(d, n, j.factor, j.value); });
}

void FadeToColor(Image& image, int factor, uint32_t colour) {
    if (IsEmpty(image)) return;
    ComposeJob j = WholeImage(image);
    j.factor = (uint32_t)factor & 0xFF;
    j.value = colour;
    RunPixelBands(image.height, image.width, FadeBand, &j);
}

// Images of the same size are processed as one run of pixels. Images of
// different sizes (a layer scaled to 1151x863 over a 1152x864 Screen) meet
// at their top-left corners and are processed row by row over the rectangle
// both cover: a run over the pixel index would shift every row of the
// smaller image against the larger one and shear the picture.
static bool SameSize(const Image& a, const Image& b) {
    return a.width == b.width && a.height == b.height;
}

// The rectangle two images meeting at their top-left corners both cover,
// or (same size) the whole images as one run.
static ComposeJob Overlap(Image& dest, const Image& source, int* rows) {
    ComposeJob j{};
    j.dest = dest.pixels;
    j.src = source.pixels;
    j.destStride = dest.width;
    j.srcStride = source.width;
    j.oneRun = SameSize(dest, source);
    j.width = dest.width < source.width ? dest.width : source.width;
    *rows = dest.height < source.height ? dest.height : source.height;
    j.limit = (size_t)j.width * *rows;
    return j;
}

static void CrossfadeBand(void* c, int y0, int y1) {
    const ComposeJob& j = *(const ComposeJob*)c;
    ForBandRows(j, y0, y1, [&](uint32_t* d, const uint32_t* s, size_t n) {
        if (j.factor >= 255)
            memmove(d, s, n * 4);
        else
            CrossfadeRun(d, s, n, j.factor);
    });
}

void CrossfadeImage(Image& dest, const Image& source, int factor) {
    if (IsEmpty(dest) || IsEmpty(source)) return;
    int f = (int16_t)(uint16_t)(factor & 0xFFFF);
    if (f < 0) return;
    int rows;
    ComposeJob j = Overlap(dest, source, &rows);
    j.factor = (uint32_t)f;
    RunPixelBands(rows, j.width, CrossfadeBand, &j);
}

static void AddBand(void* c, int y0, int y1) {
    const ComposeJob& j = *(const ComposeJob*)c;
    ForBandRows(j, y0, y1, [](uint32_t* d, const uint32_t* s, size_t n) { AddRun(d, s, n); });
}

// Same size: (pixels / 2) pairs, so an odd last pixel stays as it is.
// Different sizes: every pixel of the rectangle both cover, row by row.
void AddImage(const Image& source, Image& dest) {
    if (IsEmpty(source) || IsEmpty(dest)) return;
    int rows;
    ComposeJob j = Overlap(dest, source, &rows);
    if (j.oneRun) j.limit = (j.limit / 2) * 2;
    RunPixelBands(rows, j.width, AddBand, &j);
}

void ScaleImage(Image& image, float fx, float fy) {
    if (IsEmpty(image)) return;
    // The product is formed in double, where it is exact, and truncated: a
    // float product would round 640 * 1.8f (1151.99997) up to 1152.
    int nw = (int)((double)image.width * fx);
    int nh = (int)((double)image.height * fy);
    if (nw <= 0 || nh <= 0) return;
    int stepX = (int)(((int64_t)image.width << 16) / nw);
    int stepY = (int)(((int64_t)image.height << 16) / nh);
    Image out = AllocImage(nw, nh);
    if (!out.pixels) return;
    int ty = 0, lastRow = -1;
    for (int r = 0; r < nh; r++) {
        uint32_t* dst = out.pixels + (size_t)r * nw;
        int row = ty >> 16;
        if (row == lastRow) {
            // Same source row as the previous line: its output is identical.
            memcpy(dst, dst - nw, (size_t)nw * 4);
        } else {
            const uint32_t* src = image.pixels + (size_t)row * image.width;
            int tx = 0;
            for (int q = 0; q < nw; q++, tx += stepX) dst[q] = src[tx >> 16];
            lastRow = row;
        }
        ty += stepY;
    }
    out.hasAlpha = image.hasAlpha;
    FreeImage(image);
    image = out;
}
