// One-layer textured triangles.
#include "render3d/combine.h"
#include "render3d/raster.h"
#include "render3d/raster_setup.h"

void DrawTriangleTex(Image tex, const PolyVertex* triangle) {
    if (IsEmpty(tex)) return;  // a texture that failed to load draws nothing
    void (*span)(SpanParams) = Renderer.blendMode == R3D_COPY ? SpanTexCopy : SpanTexBlend;
    RasterizeTriangle<false>(triangle, tex, Image{}, span);
}

void SpanTexCopy(SpanParams p) {
    TexelBlock tex = BlockOf(p.tex0);
    if (IsEmpty(p.tex0)) return;
    const int32_t ds = p.ds0, dt = p.dt0;
    WalkRows(p, false, [&](uint32_t* dst, int n, int32_t s, int32_t t, int32_t, int32_t) {
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            uint32_t a = FetchTexel(tex.pixels, tex.last, s, t);
            s = AddFixed(s, ds), t = AddFixed(t, dt);
            uint32_t b = FetchTexel(tex.pixels, tex.last, s, t);
            s = AddFixed(s, ds), t = AddFixed(t, dt);
            uint32_t c = FetchTexel(tex.pixels, tex.last, s, t);
            s = AddFixed(s, ds), t = AddFixed(t, dt);
            uint32_t d = FetchTexel(tex.pixels, tex.last, s, t);
            s = AddFixed(s, ds), t = AddFixed(t, dt);
            dst[i] = a;
            dst[i + 1] = b;
            dst[i + 2] = c;
            dst[i + 3] = d;
        }
        for (; i < n; i++) {
            dst[i] = FetchTexel(tex.pixels, tex.last, s, t);
            s = AddFixed(s, ds), t = AddFixed(t, dt);
        }
    });
}

template <int B>
static void BlendSpan(SpanParams& p) {
    TexelBlock tex = BlockOf(p.tex0);
    const int32_t ds = p.ds0, dt = p.dt0;
    WalkRows(p, false, [&](uint32_t* dst, int n, int32_t s, int32_t t, int32_t, int32_t) {
        int i = 0;
        alignas(16) uint32_t texels[4];
        for (; i + 4 <= n; i += 4) {
            for (uint32_t& x : texels) {
                x = FetchTexel(tex.pixels, tex.last, s, t);
                s = AddFixed(s, ds), t = AddFixed(t, dt);
            }
            __m128i d = _mm_loadu_si128((const __m128i*)(dst + i));
            __m128i src = _mm_load_si128((const __m128i*)texels);
            _mm_storeu_si128((__m128i*)(dst + i), Combine4<B>(d, src));
        }
        for (; i < n; i++) {
            dst[i] = Combine1<B>(dst[i], FetchTexel(tex.pixels, tex.last, s, t));
            s = AddFixed(s, ds), t = AddFixed(t, dt);
        }
    });
}

void SpanTexBlend(SpanParams p) {
    if (IsEmpty(p.tex0)) return;
    // Modes without a formula (R3D_COPY included) leave the target as it is.
    switch (Renderer.blendMode) {
        case R3D_MODULATE: BlendSpan<R3D_MODULATE>(p); break;
        case R3D_MODULATE_ADD: BlendSpan<R3D_MODULATE_ADD>(p); break;
        case R3D_AVERAGE: BlendSpan<R3D_AVERAGE>(p); break;
        case R3D_SELF_WEIGHTED: BlendSpan<R3D_SELF_WEIGHTED>(p); break;
        case R3D_ALPHA: BlendSpan<R3D_ALPHA>(p); break;
        default: break;
    }
}
