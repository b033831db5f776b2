// Triangle set-up shared by the one- and two-layer rasterizers: vertex
// order, rejection tests, edge slopes and the vertical prestep, all in
// single-precision float and converted to 16.16 once per edge value.
// Internal to render3d.
#pragma once
#include <algorithm>
#include <cmath>
#include <utility>

#include "render3d/raster.h"

// Wrapping 16.16 addition: steps of a clamped (0x7FFF0000) slope may run
// past the int range after the last row, as the integer adds of the span
// walk always did.
inline int32_t AddFixed(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }

// Rounds a 16.16 value up to a whole pixel (ceiling, also for negatives).
inline int32_t CeilFixed(int32_t f) { return (int32_t)(((int64_t)f + 0xFFFF) >> 16); }

// Per-row slopes of the interpolated values along one edge.
struct EdgeSlopes {
    float dx, ds0, dt0, ds1, dt1;
};

template <bool TwoLayers>
inline EdgeSlopes SlopesBetween(const PolyVertex& a, const PolyVertex& b) {
    float r = 1.0f / (b.sy - a.sy);
    EdgeSlopes e;
    e.dx = (b.sx - a.sx) * r;
    e.ds0 = (b.s0 - a.s0) * r;
    e.dt0 = (b.t0 - a.t0) * r;
    e.ds1 = TwoLayers ? (b.s1 - a.s1) * r : 0.0f;
    e.dt1 = TwoLayers ? (b.t1 - a.t1) * r : 0.0f;
    return e;
}

// Edge values at a start point moved down by the prestep. The 16.16 values
// reach the spans by way of a float, which is exact for every ToFixed result
// (beyond 24 bits they are already whole floats).
template <bool TwoLayers>
inline EdgeState StartEdge(float x, float s0, float t0, float s1, float t1, float pre,
                           const EdgeSlopes& e) {
    EdgeState st{};
    st.x = ToFixed(x + pre * e.dx);
    st.dx = ToFixed(e.dx);
    st.s0 = ToFixed(s0 + pre * e.ds0);
    st.ds0 = ToFixed(e.ds0);
    st.t0 = ToFixed(t0 + pre * e.dt0);
    st.dt0 = ToFixed(e.dt0);
    if (TwoLayers) {
        st.s1 = ToFixed(s1 + pre * e.ds1);
        st.ds1 = ToFixed(e.ds1);
        st.t1 = ToFixed(t1 + pre * e.dt1);
        st.dt1 = ToFixed(e.dt1);
    }
    return st;
}

template <bool TwoLayers>
inline void RasterizeTriangle(const RasterState& state, const PolyVertex* triangle,
                              const Image& tex0, const Image& tex1, void (*span)(SpanParams)) {
    PolyVertex v[3] = {triangle[0], triangle[1], triangle[2]};
    for (PolyVertex& p : v) p.iy = CeilFixed(ToFixed(p.sy));
    PolyVertex* T = &v[0];
    PolyVertex* M = &v[1];
    PolyVertex* L = &v[2];
    if (T->iy > M->iy) std::swap(T, M);
    if (T->iy > L->iy) std::swap(T, L);
    if (M->iy > L->iy) std::swap(M, L);
    int dyTM = M->iy - T->iy, dyML = L->iy - M->iy, dyTL = L->iy - T->iy;

    float area = (L->sx - T->sx) * (M->sy - T->sy) - (M->sx - T->sx) * (L->sy - T->sy);
    if (std::fabs(area) < 0.5f || dyTL == 0) return;

    EdgeSlopes tl = SlopesBetween<TwoLayers>(*T, *L);
    float h = M->sy - T->sy;
    float xm = T->sx + h * tl.dx;
    float sm0 = T->s0 + h * tl.ds0, tm0 = T->t0 + h * tl.dt0;
    float sm1 = T->s1 + h * tl.ds1, tm1 = T->t1 + h * tl.dt1;
    if (std::fabs(M->sx - xm) < 0.1f) return;

    SpanParams p{};
    float g = 1.0f / (M->sx - xm);
    p.ds0 = ToFixed((M->s0 - sm0) * g);
    p.dt0 = ToFixed((M->t0 - tm0) * g);
    if (TwoLayers) {
        p.ds1 = ToFixed((M->s1 - sm1) * g);
        p.dt1 = ToFixed((M->t1 - tm1) * g);
    }
    p.tex0 = tex0;
    p.tex1 = tex1;
    p.state = state;
    bool longEdgeLeft = xm <= M->sx;

    if (dyTM >= 1) {
        float pre = (float)T->iy - T->sy;
        EdgeSlopes tm = SlopesBetween<TwoLayers>(*T, *M);
        EdgeState a = StartEdge<TwoLayers>(T->sx, T->s0, T->t0, T->s1, T->t1, pre, tm);
        EdgeState b = StartEdge<TwoLayers>(T->sx, T->s0, T->t0, T->s1, T->t1, pre, tl);
        p.left = longEdgeLeft ? b : a;
        p.right = longEdgeLeft ? a : b;
        p.y = T->iy;
        p.rows = dyTM;
        span(p);
    }
    if (dyML >= 1) {
        float pre = (float)M->iy - M->sy;
        EdgeSlopes ml = SlopesBetween<TwoLayers>(*M, *L);
        EdgeState a = StartEdge<TwoLayers>(M->sx, M->s0, M->t0, M->s1, M->t1, pre, ml);
        EdgeState b = StartEdge<TwoLayers>(xm, sm0, tm0, sm1, tm1, pre, tl);
        p.left = longEdgeLeft ? b : a;
        p.right = longEdgeLeft ? a : b;
        p.y = M->iy;
        p.rows = dyML;
        span(p);
    }
}

// Texture block as the spans read it.
struct TexelBlock {
    const uint32_t* pixels;
    int32_t last;  // index of the block's last texel
};

inline TexelBlock BlockOf(const Image& img) {
    int64_t n = (int64_t)img.width * img.height;
    return {img.pixels, (int32_t)(n > INT32_MAX ? INT32_MAX : n - 1)};
}

// FetchTexel, with the clamp only when the run may leave the block.
template <bool Clamp>
inline uint32_t Texel(const TexelBlock& b, int32_t s, int32_t t) {
    int32_t i = (t >> 16) * 256 + (s >> 16);
    if (Clamp && (uint32_t)i > (uint32_t)b.last) i = i < 0 ? 0 : b.last;
    return b.pixels[i];
}

// What a span's AVX2 rows read besides their start values, the same on
// every row of the span, so it is set up once per half-triangle instead of
// once per row (the shards of a scene are mostly rows of a few pixels):
// lane k of a row reads at s + k * ds, and a step of eight pixels adds
// 8 * ds, wrapping as the scalar steps do.
struct SpanLanes {
    alignas(32) int32_t lane[4][8];  // k * ds0, k * dt0, k * ds1, k * dt1 for lanes k = 0..7
    alignas(32) int32_t step[4][8];  // 8 * ds0, 8 * dt0, 8 * ds1, 8 * dt1 in every lane
    TexelBlock tex0, tex1;           // the layers' blocks (tex1 empty for one layer)
};

inline void SpanLanesOf(const SpanParams& p, SpanLanes& out) {
    const uint32_t d[4] = {(uint32_t)p.ds0, (uint32_t)p.dt0, (uint32_t)p.ds1, (uint32_t)p.dt1};
    for (int c = 0; c < 4; c++)
        for (int k = 0; k < 8; k++) {
            out.lane[c][k] = (int32_t)(d[c] * (uint32_t)k);
            out.step[c][k] = (int32_t)(d[c] * 8u);
        }
    out.tex0 = BlockOf(p.tex0);
    out.tex1 = BlockOf(p.tex1);
}

// Whether every texel address of a run of n pixels from (s, t) stepping by
// (ds, dt) lies inside the block. s >> 16 and t >> 16 move monotonically
// along the run, so their ends bound the addresses.
inline bool RunInside(const TexelBlock& b, int32_t s, int32_t t, int32_t ds, int32_t dt, int n) {
    int64_t se = (int64_t)s + (int64_t)ds * (n - 1), te = (int64_t)t + (int64_t)dt * (n - 1);
    if (se != (int32_t)se || te != (int32_t)te) return false;  // the steps wrap
    int64_t s0 = std::min<int64_t>(s, se) >> 16, s1 = std::max<int64_t>(s, se) >> 16;
    int64_t t0 = std::min<int64_t>(t, te) >> 16, t1 = std::max<int64_t>(t, te) >> 16;
    return t0 * 256 + s0 >= 0 && t1 * 256 + s1 <= b.last;
}

// Walks the rows of a half, clipped to the render target (the pipeline only
// hands over triangles strictly inside it, so the clip never bites there)
// and to the state's band of rows, and calls run(dst, count, s0, t0, s1, t1)
// for each row's pixels. Rows above the band are stepped over at once: k
// wrapping additions of a step are one wrapping addition of k times it, so a
// row's values do not depend on where the band starts.
template <class Run>
inline void WalkRows(SpanParams& p, bool twoLayers, Run run) {
    Image& target = p.state.target;
    if (IsEmpty(target)) return;
    EdgeState& l = p.left;
    EdgeState& r = p.right;
    int64_t top = std::max<int64_t>(0, p.state.firstRow);
    int64_t bottom = std::min<int64_t>(target.height, p.state.endRow);
    int64_t first = std::max<int64_t>(p.y, top);
    int64_t end = std::min<int64_t>((int64_t)p.y + p.rows, bottom);
    if (first >= end) return;
    if (first > p.y) {
        uint32_t k = (uint32_t)(first - p.y);
        auto skip = [k](int32_t& v, int32_t d) { v = (int32_t)((uint32_t)v + k * (uint32_t)d); };
        skip(l.x, l.dx);
        skip(l.s0, l.ds0);
        skip(l.t0, l.dt0);
        skip(r.x, r.dx);
        skip(r.s0, r.ds0);
        skip(r.t0, r.dt0);
        if (twoLayers) {
            skip(l.s1, l.ds1);
            skip(l.t1, l.dt1);
            skip(r.s1, r.ds1);
            skip(r.t1, r.dt1);
        }
    }
    for (int y = (int)first; y < (int)end; y++) {
        int32_t start = CeilFixed(l.x), stop = CeilFixed(r.x);
        int32_t s0 = l.s0, t0 = l.t0, s1 = l.s1, t1 = l.t1;
        if (start < 0 && stop > start) {
            uint32_t skip = (uint32_t)-(int64_t)start;
            s0 = (int32_t)((uint32_t)s0 + skip * (uint32_t)p.ds0);
            t0 = (int32_t)((uint32_t)t0 + skip * (uint32_t)p.dt0);
            s1 = (int32_t)((uint32_t)s1 + skip * (uint32_t)p.ds1);
            t1 = (int32_t)((uint32_t)t1 + skip * (uint32_t)p.dt1);
            start = 0;
        }
        if (stop > target.width) stop = target.width;
        if (stop > start)
            run(target.pixels + (size_t)y * target.width + start, stop - start, s0, t0, s1, t1);
        l.x = AddFixed(l.x, l.dx);
        l.s0 = AddFixed(l.s0, l.ds0);
        l.t0 = AddFixed(l.t0, l.dt0);
        r.x = AddFixed(r.x, r.dx);
        r.s0 = AddFixed(r.s0, r.ds0);
        r.t0 = AddFixed(r.t0, r.dt0);
        if (twoLayers) {
            l.s1 = AddFixed(l.s1, l.ds1);
            l.t1 = AddFixed(l.t1, l.dt1);
            r.s1 = AddFixed(r.s1, r.ds1);
            r.t1 = AddFixed(r.t1, r.dt1);
        }
    }
}
