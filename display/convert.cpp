#include "display/convert.h"

#include <cstring>

#include "base/cpu.h"
#include "base/sse2.h"
#include "base/workers.h"

// Each converter runs a SIMD loop over blocks of pixels and finishes the row
// (0 to 7 pixels) with the scalar formula of the same layout, so every row
// width gives the same bytes as a pixel-at-a-time conversion. At the scalar
// level of the SIMD switch, and off x86-64 (where GCC vectorises the scalar
// rows by itself and they measured faster than the SSE2 rows through SIMDe),
// the scalar formula does the whole row.

static inline void Put16(uint8_t* d, uint32_t v) {
    d[0] = v & 0xFF;
    d[1] = (v >> 8) & 0xFF;
}
static inline uint32_t SwapRB(uint32_t p) {
    return (p & 0xFF) << 16 | (p & 0xFF00) | ((p >> 16) & 0xFF);
}
static inline uint32_t To565(uint32_t p) {
    uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return (r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3;
}
static inline uint32_t To555(uint32_t p) {
    uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3;
}

static inline __m128i Load4(const uint32_t* s) { return _mm_loadu_si128((const __m128i*)s); }
static inline void Store(uint8_t* d, __m128i v) { _mm_storeu_si128((__m128i*)d, v); }

// (B << 16) | (G << 8) | R in each 32-bit lane, top byte 0.
static inline __m128i SwapRB4(__m128i p) {
    const __m128i g = _mm_set1_epi32(0xFF00), b = _mm_set1_epi32(0xFF);
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(p, g), _mm_slli_epi32(_mm_and_si128(p, b), 16)),
                        _mm_and_si128(_mm_srli_epi32(p, 16), b));
}

// Four words with their top byte dropped, packed into the low 12 bytes.
static inline __m128i Pack24x4(__m128i p) {
    const __m128i low24 = _mm_set_epi32(0, 0xFFFFFF, 0, 0xFFFFFF);
    const __m128i next24 = _mm_set_epi32(0xFFFF, 0xFF000000, 0xFFFF, 0xFF000000);
    // In each 64-bit half: word0 | word1 << 24 (6 bytes).
    __m128i v = _mm_or_si128(_mm_and_si128(p, low24), _mm_and_si128(_mm_srli_epi64(p, 8), next24));
    // Move the upper half's 6 bytes down next to the lower half's.
    const __m128i first6 = _mm_set_epi32(0, 0, 0xFFFF, -1);
    return _mm_or_si128(_mm_and_si128(v, first6), _mm_andnot_si128(first6, _mm_srli_si128(v, 2)));
}

// Eight 16-bit values held in the low halves of two sets of 32-bit lanes,
// packed without saturation.
static inline __m128i Pack16(__m128i a, __m128i b) {
    a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
    b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
    return _mm_packs_epi32(a, b);
}

// The same for values below 0x8000, which the signed pack keeps as they are.
static inline __m128i Pack15(__m128i a, __m128i b) { return _mm_packs_epi32(a, b); }

static inline __m128i Rgb565x4(__m128i p) {
    __m128i r = _mm_and_si128(_mm_srli_epi32(p, 8), _mm_set1_epi32(0xF800));
    __m128i g = _mm_and_si128(_mm_srli_epi32(p, 5), _mm_set1_epi32(0x7E0));
    __m128i b = _mm_and_si128(_mm_srli_epi32(p, 3), _mm_set1_epi32(0x1F));
    return _mm_or_si128(_mm_or_si128(r, g), b);
}
// The BGR layouts take blue from bits 0..7 straight to the top field, so no
// separate byte swap is needed.
static inline __m128i Bgr565x4(__m128i p) {
    __m128i b = _mm_and_si128(_mm_slli_epi32(p, 8), _mm_set1_epi32(0xF800));
    __m128i g = _mm_and_si128(_mm_srli_epi32(p, 5), _mm_set1_epi32(0x7E0));
    __m128i r = _mm_and_si128(_mm_srli_epi32(p, 19), _mm_set1_epi32(0x1F));
    return _mm_or_si128(_mm_or_si128(b, g), r);
}
static inline __m128i Bgr555x4(__m128i p) {
    __m128i b = _mm_and_si128(_mm_slli_epi32(p, 7), _mm_set1_epi32(0x7C00));
    __m128i g = _mm_and_si128(_mm_srli_epi32(p, 6), _mm_set1_epi32(0x3E0));
    __m128i r = _mm_and_si128(_mm_srli_epi32(p, 19), _mm_set1_epi32(0x1F));
    return _mm_or_si128(_mm_or_si128(b, g), r);
}
static inline __m128i Rgb555x4(__m128i p) {
    __m128i r = _mm_and_si128(_mm_srli_epi32(p, 9), _mm_set1_epi32(0x7C00));
    __m128i g = _mm_and_si128(_mm_srli_epi32(p, 6), _mm_set1_epi32(0x3E0));
    __m128i b = _mm_and_si128(_mm_srli_epi32(p, 3), _mm_set1_epi32(0x1F));
    return _mm_or_si128(_mm_or_si128(r, g), b);
}

void Convert32To32RGB(const uint32_t* src, uint8_t* dst, int count) {
    if (count > 0) memcpy(dst, src, (size_t)count * 4);
}

void Convert32To32BGR(const uint32_t* src, uint8_t* dst, int count) {
    int i = 0;
    if (UseSSE2Natively()) {
        for (; i + 8 <= count; i += 8) {
            Store(dst + i * 4, SwapRB4(Load4(src + i)));
            Store(dst + i * 4 + 16, SwapRB4(Load4(src + i + 4)));
        }
    }
    for (; i < count; i++) {
        uint32_t o = SwapRB(src[i]);
        memcpy(dst + i * 4, &o, 4);
    }
}

// Eight pixels to 24 bytes: one 16-byte and one 8-byte store.
static inline void Store24x8(uint8_t* d, __m128i a, __m128i b) {
    a = Pack24x4(a);
    b = Pack24x4(b);
    Store(d, _mm_or_si128(a, _mm_slli_si128(b, 12)));
    _mm_storel_epi64((__m128i*)(d + 16), _mm_srli_si128(b, 4));
}

void Convert32To24RGB(const uint32_t* src, uint8_t* dst, int count) {
    int i = 0;
    if (UseSSE2Natively()) {
        for (; i + 8 <= count; i += 8) Store24x8(dst + i * 3, Load4(src + i), Load4(src + i + 4));
    }
    for (; i < count; i++) {
        uint32_t p = src[i];
        dst[i * 3] = p & 0xFF;
        dst[i * 3 + 1] = (p >> 8) & 0xFF;
        dst[i * 3 + 2] = (p >> 16) & 0xFF;
    }
}

void Convert32To24BGR(const uint32_t* src, uint8_t* dst, int count) {
    int i = 0;
    if (UseSSE2Natively()) {
        for (; i + 8 <= count; i += 8)
            Store24x8(dst + i * 3, SwapRB4(Load4(src + i)), SwapRB4(Load4(src + i + 4)));
    }
    for (; i < count; i++) {
        uint32_t p = src[i];
        dst[i * 3] = (p >> 16) & 0xFF;
        dst[i * 3 + 1] = (p >> 8) & 0xFF;
        dst[i * 3 + 2] = p & 0xFF;
    }
}

void Convert32To16RGB565(const uint32_t* src, uint8_t* dst, int count) {
    int i = 0;
    if (UseSSE2Natively()) {
        for (; i + 8 <= count; i += 8)
            Store(dst + i * 2, Pack16(Rgb565x4(Load4(src + i)), Rgb565x4(Load4(src + i + 4))));
    }
    for (; i < count; i++) Put16(dst + i * 2, To565(src[i]));
}

void Convert32To16BGR565(const uint32_t* src, uint8_t* dst, int count) {
    int i = 0;
    if (UseSSE2Natively()) {
        for (; i + 8 <= count; i += 8)
            Store(dst + i * 2, Pack16(Bgr565x4(Load4(src + i)), Bgr565x4(Load4(src + i + 4))));
    }
    for (; i < count; i++) Put16(dst + i * 2, To565(SwapRB(src[i])));
}

void Convert32To15RGB555(const uint32_t* src, uint8_t* dst, int count) {
    int i = 0;
    if (UseSSE2Natively()) {
        for (; i + 8 <= count; i += 8)
            Store(dst + i * 2, Pack15(Rgb555x4(Load4(src + i)), Rgb555x4(Load4(src + i + 4))));
    }
    for (; i < count; i++) Put16(dst + i * 2, To555(src[i]));
}

void Convert32To15BGR555(const uint32_t* src, uint8_t* dst, int count) {
    int i = 0;
    if (UseSSE2Natively()) {
        for (; i + 8 <= count; i += 8)
            Store(dst + i * 2, Pack15(Bgr555x4(Load4(src + i)), Bgr555x4(Load4(src + i + 4))));
    }
    for (; i < count; i++) Put16(dst + i * 2, To555(SwapRB(src[i])));
}

PixelConverter SelectConverter(int bits, uint32_t r, uint32_t g, uint32_t b) {
    struct Row { int bits; uint32_t r, g, b; PixelConverter c; };
    static const Row table[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, Convert32To32RGB},
        {32, 0xFF, 0xFF00, 0xFF0000, Convert32To32BGR},
        {24, 0xFF0000, 0xFF00, 0xFF, Convert32To24RGB},
        {24, 0xFF, 0xFF00, 0xFF0000, Convert32To24BGR},
        {16, 0xF800, 0x7E0, 0x1F, Convert32To16RGB565},
        {16, 0x1F, 0x7E0, 0xF800, Convert32To16BGR565},
        {16, 0x7C00, 0x3E0, 0x1F, Convert32To15RGB555},
        {16, 0x1F, 0x3E0, 0x7C00, Convert32To15BGR555},
    };
    for (const Row& row : table)
        if (row.bits == bits && row.r == r && row.g == g && row.b == b) return row.c;
    return nullptr;
}

// One frame's conversion as the bands see it.
struct ConvertJob {
    PixelConverter convert;  // the row converter
    const uint32_t* src;     // the frame's first pixel
    int width;               // pixels per row
    uint8_t* dst;            // the first output row
    int pitch;               // bytes from one output row to the next
};

static void ConvertBand(void* c, int y0, int y1) {
    const ConvertJob& j = *(const ConvertJob*)c;
    for (int y = y0; y < y1; y++)
        j.convert(j.src + (size_t)y * j.width, j.dst + (size_t)y * j.pitch, j.width);
}

void ConvertFrame(PixelConverter convert, const uint32_t* src, int width, int height,
                  uint8_t* dst, int pitch) {
    ConvertJob j{convert, src, width, dst, pitch};
    RunPixelBands(height, width, ConvertBand, &j);
}
