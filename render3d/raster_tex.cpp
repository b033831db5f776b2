// One-layer textured triangles.
#include "render3d/combine.h"
#include "render3d/raster.h"
#include "render3d/raster_setup.h"

void DrawTriangleTex(Image tex, const PolyVertex* triangle) {
    if (IsEmpty(tex)) return;  // a texture that failed to load draws nothing
    void (*span)(SpanParams) = Renderer.blendMode == R3D_COPY ? SpanTexCopy : SpanTexBlend;
    RasterizeTriangle<false>(triangle, tex, Image{}, span);
}

// One row's pixels; B is the blend mode, R3D_COPY for a plain store.
template <int B, bool Clamp>
static void Run(uint32_t* dst, int n, int32_t s, int32_t t, int32_t ds, int32_t dt,
                const TexelBlock& tex) {
    int i = 0;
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
    for (; i < n; i++) {
        uint32_t c = Texel<Clamp>(tex, s, t);
        dst[i] = B == R3D_COPY ? c : Combine1<B>(dst[i], c);
        s = AddFixed(s, ds), t = AddFixed(t, dt);
    }
}

template <int B>
static void Span(SpanParams& p) {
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
    switch (Renderer.blendMode) {
        case R3D_MODULATE: Span<R3D_MODULATE>(p); break;
        case R3D_MODULATE_ADD: Span<R3D_MODULATE_ADD>(p); break;
        case R3D_AVERAGE: Span<R3D_AVERAGE>(p); break;
        case R3D_SELF_WEIGHTED: Span<R3D_SELF_WEIGHTED>(p); break;
        case R3D_ALPHA: Span<R3D_ALPHA>(p); break;
        default: break;
    }
}
