// One-layer textured triangles.
#include "base/cpu.h"
#include "base/sse2.h"
#include "render3d/combine.h"
#include "render3d/raster.h"
#include "render3d/raster_setup.h"

void DrawTriangleTex(const RasterState& state, Image tex, const PolyVertex* triangle) {
    if (IsEmpty(tex)) return;  // a texture that failed to load draws nothing
    void (*span)(SpanParams) = state.blendMode == R3D_COPY ? SpanTexCopy : SpanTexBlend;
    RasterizeTriangle<false>(state, triangle, tex, Image{}, span);
}

#if VORMARK_AVX2
// One row, eight pixels a step with an AVX2 gather, the last 1 to 7 pixels
// under a mask (lanes past the run neither read nor write). Every address
// is clamped into the block as FetchTexel does (two instructions a step),
// which is cheaper on short rows than proving a row inside the block.
template <int B>
__attribute__((target("avx2"))) static void RunAVX2(uint32_t* dst, int n, int32_t s, int32_t t,
                                                    const SpanLanes& L) {
    const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i vs = _mm256_add_epi32(_mm256_set1_epi32(s), _mm256_load_si256((const __m256i*)L.lane[0]));
    __m256i vt = _mm256_add_epi32(_mm256_set1_epi32(t), _mm256_load_si256((const __m256i*)L.lane[1]));
    const int* pixels = (const int*)L.tex0.pixels;
    const __m256i zero = _mm256_setzero_si256(), last = _mm256_set1_epi32(L.tex0.last);
    int i = 0;
    for (;; i += 8) {
        __m256i index = _mm256_add_epi32(_mm256_slli_epi32(_mm256_srai_epi32(vt, 16), 8), _mm256_srai_epi32(vs, 16));
        index = _mm256_min_epi32(_mm256_max_epi32(index, zero), last);
        if (i + 8 > n) {
            if (i == n) return;
            __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), k);
            __m256i c = _mm256_mask_i32gather_epi32(zero, pixels, index, mask, 4);
            if (B != R3D_COPY) {
                __m256i d = _mm256_maskload_epi32((const int*)(dst + i), mask);
                __m128i lo = Combine4<B>(_mm256_castsi256_si128(d), _mm256_castsi256_si128(c));
                __m128i hi = Combine4<B>(_mm256_extracti128_si256(d, 1), _mm256_extracti128_si256(c, 1));
                c = _mm256_set_m128i(hi, lo);
            }
            _mm256_maskstore_epi32((int*)(dst + i), mask, c);
            return;
        }
        __m256i c = _mm256_i32gather_epi32(pixels, index, 4);
        if (B != R3D_COPY) {
            __m128i lo = Combine4<B>(_mm_loadu_si128((const __m128i*)(dst + i)), _mm256_castsi256_si128(c));
            __m128i hi = Combine4<B>(_mm_loadu_si128((const __m128i*)(dst + i + 4)), _mm256_extracti128_si256(c, 1));
            c = _mm256_set_m128i(hi, lo);
        }
        _mm256_storeu_si256((__m256i*)(dst + i), c);
        vs = _mm256_add_epi32(vs, _mm256_load_si256((const __m256i*)L.step[0]));
        vt = _mm256_add_epi32(vt, _mm256_load_si256((const __m256i*)L.step[1]));
    }
}
#endif

// One row's pixels below the AVX2 level; B is the blend mode, R3D_COPY for
// a plain store. The SSE2 loop first, then the scalar steps (every pixel at
// the scalar level). A plain copy off x86-64 takes the scalar steps: there the
// four-texel SSE2 store through SIMDe measured slower than storing each.
template <int B, bool Clamp>
static void Run(uint32_t* dst, int n, int32_t s, int32_t t, int32_t ds, int32_t dt,
                const TexelBlock& tex) {
    int i = 0;
    if (B == R3D_COPY ? UseSSE2Natively() : UseSSE2()) {
        for (; i + 4 <= n; i += 4) {
            // Straight into a register: a store of four words and a vector load
            // of them would stall on the store forwarding.
            uint32_t x0 = Texel<Clamp>(tex, s, t);
            s = AddFixed(s, ds), t = AddFixed(t, dt);
            uint32_t x1 = Texel<Clamp>(tex, s, t);
            s = AddFixed(s, ds), t = AddFixed(t, dt);
            uint32_t x2 = Texel<Clamp>(tex, s, t);
            s = AddFixed(s, ds), t = AddFixed(t, dt);
            uint32_t x3 = Texel<Clamp>(tex, s, t);
            s = AddFixed(s, ds), t = AddFixed(t, dt);
            __m128i c = _mm_setr_epi32((int)x0, (int)x1, (int)x2, (int)x3);
            if (B != R3D_COPY) c = Combine4<B>(_mm_loadu_si128((const __m128i*)(dst + i)), c);
            _mm_storeu_si128((__m128i*)(dst + i), c);
        }
    }
    for (; i < n; i++) {
        uint32_t c = Texel<Clamp>(tex, s, t);
        dst[i] = B == R3D_COPY ? c : CombineScalar<B>(dst[i], c);
        s = AddFixed(s, ds), t = AddFixed(t, dt);
    }
}

template <int B>
static void Span(SpanParams& p) {
#if VORMARK_AVX2
    if (UseAVX2()) {
        SpanLanes lanes;
        SpanLanesOf(p, lanes);
        WalkRows(p, false, [&](uint32_t* dst, int n, int32_t s, int32_t t, int32_t, int32_t) {
            RunAVX2<B>(dst, n, s, t, lanes);
        });
        return;
    }
#endif
    TexelBlock tex = BlockOf(p.tex0);
    const int32_t ds = p.ds0, dt = p.dt0;
    WalkRows(p, false, [&](uint32_t* dst, int n, int32_t s, int32_t t, int32_t, int32_t) {
        if (RunInside(tex, s, t, ds, dt, n))
            Run<B, false>(dst, n, s, t, ds, dt, tex);
        else
            Run<B, true>(dst, n, s, t, ds, dt, tex);
    });
}

void SpanTexCopy(SpanParams p) {
    if (IsEmpty(p.tex0)) return;
    Span<R3D_COPY>(p);
}

void SpanTexBlend(SpanParams p) {
    if (IsEmpty(p.tex0)) return;
    // Modes without a formula (R3D_COPY included) leave the target as it is.
    switch (p.state.blendMode) {
        case R3D_MODULATE: Span<R3D_MODULATE>(p); break;
        case R3D_MODULATE_ADD: Span<R3D_MODULATE_ADD>(p); break;
        case R3D_AVERAGE: Span<R3D_AVERAGE>(p); break;
        case R3D_SELF_WEIGHTED: Span<R3D_SELF_WEIGHTED>(p); break;
        case R3D_ALPHA: Span<R3D_ALPHA>(p); break;
        default: break;
    }
}
