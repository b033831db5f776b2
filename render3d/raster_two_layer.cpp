// Two-layer textured triangles: the layer-1 texel is combined into the
// layer-0 texel, and the result written or blended into the target.
#include "base/cpu.h"
#include "base/sse2.h"
#include "render3d/combine.h"
#include "render3d/raster.h"
#include "render3d/raster_setup.h"

void DrawTriangleTex2(const RasterState& state, Image tex0, Image tex1,
                      const PolyVertex* triangle) {
    if (IsEmpty(tex0) || IsEmpty(tex1)) return;
    void (*span)(SpanParams) = state.blendMode == R3D_COPY ? SpanTex2Copy : SpanTex2Blend;
    RasterizeTriangle<true>(state, triangle, tex0, tex1, span);
}

#if VORMARK_AVX2
// One row, eight pixels a step with AVX2 gathers, the last 1 to 7 pixels
// under a mask (lanes past the run neither read nor write). Every address
// is clamped into its block as FetchTexel does (two instructions a step),
// which is cheaper on short rows than proving a row inside the blocks.
template <int LC, int B>
__attribute__((target("avx2"))) static void Run2AVX2(uint32_t* dst, int n, int32_t s0, int32_t t0,
                                                     int32_t s1, int32_t t1, const SpanLanes& L) {
    const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i vs0 = _mm256_add_epi32(_mm256_set1_epi32(s0), _mm256_load_si256((const __m256i*)L.lane[0]));
    __m256i vt0 = _mm256_add_epi32(_mm256_set1_epi32(t0), _mm256_load_si256((const __m256i*)L.lane[1]));
    __m256i vs1 = _mm256_add_epi32(_mm256_set1_epi32(s1), _mm256_load_si256((const __m256i*)L.lane[2]));
    __m256i vt1 = _mm256_add_epi32(_mm256_set1_epi32(t1), _mm256_load_si256((const __m256i*)L.lane[3]));
    const int* px0 = (const int*)L.tex0.pixels;
    const int* px1 = (const int*)L.tex1.pixels;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i last0 = _mm256_set1_epi32(L.tex0.last), last1 = _mm256_set1_epi32(L.tex1.last);
    int i = 0;
    for (;; i += 8) {
        __m256i i0 = _mm256_add_epi32(_mm256_slli_epi32(_mm256_srai_epi32(vt0, 16), 8), _mm256_srai_epi32(vs0, 16));
        __m256i i1 = _mm256_add_epi32(_mm256_slli_epi32(_mm256_srai_epi32(vt1, 16), 8), _mm256_srai_epi32(vs1, 16));
        i0 = _mm256_min_epi32(_mm256_max_epi32(i0, zero), last0);
        i1 = _mm256_min_epi32(_mm256_max_epi32(i1, zero), last1);
        if (i + 8 > n) {
            if (i == n) return;
            __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), k);
            __m256i a = _mm256_mask_i32gather_epi32(zero, px0, i0, mask, 4);
            __m256i b = _mm256_mask_i32gather_epi32(zero, px1, i1, mask, 4);
            __m128i lo = Combine4<LC>(_mm256_castsi256_si128(a), _mm256_castsi256_si128(b));
            __m128i hi = Combine4<LC>(_mm256_extracti128_si256(a, 1), _mm256_extracti128_si256(b, 1));
            if (B != R3D_COPY) {
                __m256i d = _mm256_maskload_epi32((const int*)(dst + i), mask);
                lo = Combine4<B>(_mm256_castsi256_si128(d), lo);
                hi = Combine4<B>(_mm256_extracti128_si256(d, 1), hi);
            }
            _mm256_maskstore_epi32((int*)(dst + i), mask, _mm256_set_m128i(hi, lo));
            return;
        }
        __m256i a = _mm256_i32gather_epi32(px0, i0, 4), b = _mm256_i32gather_epi32(px1, i1, 4);
        __m128i lo = Combine4<LC>(_mm256_castsi256_si128(a), _mm256_castsi256_si128(b));
        __m128i hi = Combine4<LC>(_mm256_extracti128_si256(a, 1), _mm256_extracti128_si256(b, 1));
        if (B != R3D_COPY) {
            lo = Combine4<B>(_mm_loadu_si128((const __m128i*)(dst + i)), lo);
            hi = Combine4<B>(_mm_loadu_si128((const __m128i*)(dst + i + 4)), hi);
        }
        _mm256_storeu_si256((__m256i*)(dst + i), _mm256_set_m128i(hi, lo));
        vs0 = _mm256_add_epi32(vs0, _mm256_load_si256((const __m256i*)L.step[0]));
        vt0 = _mm256_add_epi32(vt0, _mm256_load_si256((const __m256i*)L.step[1]));
        vs1 = _mm256_add_epi32(vs1, _mm256_load_si256((const __m256i*)L.step[2]));
        vt1 = _mm256_add_epi32(vt1, _mm256_load_si256((const __m256i*)L.step[3]));
    }
}
#endif

// One row's pixels below the AVX2 level. LC: layer-combine mode; B: blend
// mode, R3D_COPY for a plain store. The SSE2 loop first, then the scalar
// steps (every pixel at the scalar level).
template <int LC, int B, bool Clamp>
static void Run2(uint32_t* dst, int n, int32_t s0, int32_t t0, int32_t s1, int32_t t1,
                 const SpanParams& p, const TexelBlock& tex0, const TexelBlock& tex1) {
    const int32_t ds0 = p.ds0, dt0 = p.dt0, ds1 = p.ds1, dt1 = p.dt1;
    int i = 0;
    if (UseSSE2()) {
        for (; i + 4 <= n; i += 4) {
            // The texels go straight into registers: storing them to memory and
            // loading the four as one vector stalls on the store forwarding.
            uint32_t a0 = Texel<Clamp>(tex0, s0, t0), b0 = Texel<Clamp>(tex1, s1, t1);
            s0 = AddFixed(s0, ds0), t0 = AddFixed(t0, dt0), s1 = AddFixed(s1, ds1), t1 = AddFixed(t1, dt1);
            uint32_t a1 = Texel<Clamp>(tex0, s0, t0), b1 = Texel<Clamp>(tex1, s1, t1);
            s0 = AddFixed(s0, ds0), t0 = AddFixed(t0, dt0), s1 = AddFixed(s1, ds1), t1 = AddFixed(t1, dt1);
            uint32_t a2 = Texel<Clamp>(tex0, s0, t0), b2 = Texel<Clamp>(tex1, s1, t1);
            s0 = AddFixed(s0, ds0), t0 = AddFixed(t0, dt0), s1 = AddFixed(s1, ds1), t1 = AddFixed(t1, dt1);
            uint32_t a3 = Texel<Clamp>(tex0, s0, t0), b3 = Texel<Clamp>(tex1, s1, t1);
            s0 = AddFixed(s0, ds0), t0 = AddFixed(t0, dt0), s1 = AddFixed(s1, ds1), t1 = AddFixed(t1, dt1);
            __m128i c = Combine4<LC>(_mm_setr_epi32((int)a0, (int)a1, (int)a2, (int)a3),
                                     _mm_setr_epi32((int)b0, (int)b1, (int)b2, (int)b3));
            if (B != R3D_COPY) c = Combine4<B>(_mm_loadu_si128((const __m128i*)(dst + i)), c);
            _mm_storeu_si128((__m128i*)(dst + i), c);
        }
    }
    for (; i < n; i++) {
        uint32_t c = CombineScalar<LC>(Texel<Clamp>(tex0, s0, t0), Texel<Clamp>(tex1, s1, t1));
        dst[i] = B == R3D_COPY ? c : CombineScalar<B>(dst[i], c);
        s0 = AddFixed(s0, ds0), t0 = AddFixed(t0, dt0);
        s1 = AddFixed(s1, ds1), t1 = AddFixed(t1, dt1);
    }
}

template <int LC, int B>
static void Span2(SpanParams& p) {
#if VORMARK_AVX2
    if (UseAVX2()) {
        SpanLanes lanes;
        SpanLanesOf(p, lanes);
        WalkRows(p, true, [&](uint32_t* dst, int n, int32_t s0, int32_t t0, int32_t s1, int32_t t1) {
            Run2AVX2<LC, B>(dst, n, s0, t0, s1, t1, lanes);
        });
        return;
    }
#endif
    TexelBlock tex0 = BlockOf(p.tex0), tex1 = BlockOf(p.tex1);
    WalkRows(p, true, [&](uint32_t* dst, int n, int32_t s0, int32_t t0, int32_t s1, int32_t t1) {
        if (RunInside(tex0, s0, t0, p.ds0, p.dt0, n) && RunInside(tex1, s1, t1, p.ds1, p.dt1, n))
            Run2<LC, B, false>(dst, n, s0, t0, s1, t1, p, tex0, tex1);
        else
            Run2<LC, B, true>(dst, n, s0, t0, s1, t1, p, tex0, tex1);
    });
}

// Blend modes without a formula leave the target untouched: no span at all.
template <int LC>
static void Span2Blend(SpanParams& p, int blend) {
    switch (blend) {
        case R3D_MODULATE: Span2<LC, R3D_MODULATE>(p); break;
        case R3D_MODULATE_ADD: Span2<LC, R3D_MODULATE_ADD>(p); break;
        case R3D_AVERAGE: Span2<LC, R3D_AVERAGE>(p); break;
        case R3D_SELF_WEIGHTED: Span2<LC, R3D_SELF_WEIGHTED>(p); break;
        case R3D_ALPHA: Span2<LC, R3D_ALPHA>(p); break;
        case R3D_COPY: Span2<LC, R3D_COPY>(p); break;
        default: break;
    }
}

// A layer-combine mode without a formula keeps the layer-0 texel (-1 below).
static void Span2Dispatch(SpanParams& p, int blend) {
    if (IsEmpty(p.tex0) || IsEmpty(p.tex1)) return;
    switch (p.state.layerCombine) {
        case R3D_MODULATE: Span2Blend<R3D_MODULATE>(p, blend); break;
        case R3D_MODULATE_ADD: Span2Blend<R3D_MODULATE_ADD>(p, blend); break;
        case R3D_AVERAGE: Span2Blend<R3D_AVERAGE>(p, blend); break;
        case R3D_SELF_WEIGHTED: Span2Blend<R3D_SELF_WEIGHTED>(p, blend); break;
        case R3D_ALPHA: Span2Blend<R3D_ALPHA>(p, blend); break;
        default: Span2Blend<-1>(p, blend); break;
    }
}

void SpanTex2Copy(SpanParams p) { Span2Dispatch(p, R3D_COPY); }

void SpanTex2Blend(SpanParams p) {
    // Blend mode R3D_COPY through the combiner leaves the target unchanged.
    if (p.state.blendMode == R3D_COPY) return;
    Span2Dispatch(p, p.state.blendMode);
}
