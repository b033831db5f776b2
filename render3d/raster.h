// The textured triangle rasterizers: one and two texture layers, affine
// texel interpolation in 16.16 fixed point, no clipping (vertices must lie
// inside the render target), top-left coverage with pixel centres at integer
// coordinates.
//
// This header is the whole contract between the polygon pipeline and the
// rasterizers: the pipeline hands over each triangle with a RasterState, and
// the set-up and the spans read nothing else (no global render state). The
// set-up's internals are in raster_setup.h.
#pragma once
#include <cstdint>

#include "base/image.h"
#include "render3d/renderer.h"

// trunc(v * 65536) for -32768 < v < 32768, else 0x7FFF0000 (either sign).
inline int32_t ToFixed(float v) {
    if (v > -32768.0f && v < 32768.0f) return (int32_t)(v * 65536.0f);
    return 0x7FFF0000;
}

// Walking state of one triangle edge, 16.16. The values pass through a
// single-precision float on their way to the span routines, so magnitudes of
// 256.0 and above keep only 24 significant bits.
struct EdgeState {
    int32_t x, dx;
    int32_t s0, ds0, t0, dt0;
    int32_t s1, ds1, t1, dt1;
};

// The render state a triangle is drawn with.
struct RasterState {
    Image target;      // the image the rows are written into
    int blendMode;     // R3D_COPY stores; a combiner mode mixes with the target
    int layerCombine;  // how the layer-1 texel combines into the layer-0 texel
    // The band of target rows written, firstRow <= y < endRow: the whole
    // target, or one band of it when the frame is drawn on several threads.
    // A row's pixels are the same whichever band draws them.
    int firstRow, endRow;
};

// The pipeline's current state as a RasterState over the whole target
// (taken once per flush).
inline RasterState RasterStateOf(const RendererState& r) {
    return {r.target, r.blendMode, r.layerCombine, 0, r.target.height};
}

// One half-triangle for a span routine: edges, steps, textures and state.
struct SpanParams {
    EdgeState left, right;
    int y;     // first row
    int rows;  // number of rows
    int32_t ds0, dt0, ds1, dt1;  // per-pixel steps, constant over the triangle
    Image tex0, tex1;
    RasterState state;  // target, blend mode and layer combine
};

// The texel at 16.16 (s, t): pixels[(t >> 16) * 256 + (s >> 16)], the
// address held inside the texture's pixel block.
inline uint32_t FetchTexel(const uint32_t* pixels, int32_t last, int32_t s, int32_t t) {
    int32_t i = (t >> 16) * 256 + (s >> 16);
    if ((uint32_t)i > (uint32_t)last) i = i < 0 ? 0 : last;
    return pixels[i];
}

void DrawTriangleTex2(const RasterState& state, Image tex0, Image tex1,
                      const PolyVertex* triangle);
void DrawTriangleTex(const RasterState& state, Image tex, const PolyVertex* triangle);

// Span routines: fill p.rows rows from p.y, stepping the edges.
void SpanTex2Copy(SpanParams p);
void SpanTex2Blend(SpanParams p);
void SpanTexCopy(SpanParams p);
void SpanTexBlend(SpanParams p);
