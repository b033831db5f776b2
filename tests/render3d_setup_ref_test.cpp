// Both rasterizers against a plain, independent write-up of the triangle
// set-up (ordering, rejection, slopes, the split point, the vertical
// prestep of x and of every texel coordinate) and the span walk, on random
// triangles with fractional corners in every blend mode. Only fractional
// corners move the first row centre away from the corner, so only they show
// a prestep that is missing or taken from the wrong edge.
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "tests/render3d_test_util.h"

namespace {

// 16.16 from a float: truncation inside +-32768, else 32767.0.
int32_t Fix(float v) { return v > -32768.0f && v < 32768.0f ? (int32_t)(v * 65536.0f) : 0x7FFF0000; }
// Rounds a 16.16 value up to a whole pixel.
int32_t Up(int32_t f) { return (int32_t)(((int64_t)f + 0xFFFF) >> 16); }
int32_t Wrap(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }

uint32_t Texel(const Image& tex, int32_t s, int32_t t) {
    int32_t last = tex.width * tex.height - 1;
    int32_t i = (t >> 16) * 256 + (s >> 16);
    if (i < 0) i = 0;
    if (i > last) i = last;
    return tex.pixels[i];
}

// One edge: position and the four texel coordinates on the current row,
// and their steps per row.
struct Edge {
    int32_t v[5], d[5];  // x, s0, t0, s1, t1
};

// Start of an edge from point p (x, s0, t0, s1, t1) with per-row slopes,
// moved down by pre rows.
Edge Start(const float p[5], const float slope[5], float pre) {
    Edge e;
    for (int k = 0; k < 5; k++) {
        e.v[k] = Fix(p[k] + pre * slope[k]);
        e.d[k] = Fix(slope[k]);
    }
    return e;
}

void Corner(const PolyVertex& v, float out[5]) {
    out[0] = v.sx, out[1] = v.s0, out[2] = v.t0, out[3] = v.s1, out[4] = v.t1;
}

// Per-row slopes from a to b.
void Slopes(const float a[5], float ay, const float b[5], float by, float out[5]) {
    float r = 1.0f / (by - ay);
    for (int k = 0; k < 5; k++) out[k] = (b[k] - a[k]) * r;
}

struct Steps {
    int32_t ds0, dt0, ds1, dt1;
};

void Rows(Image& target, Edge left, Edge right, int y, int rows, const Steps& px,
          const Image& tex0, const Image* tex1, int layerCombine, int blend) {
    for (int row = 0; row < rows; row++, y++) {
        int start = Up(left.v[0]), end = Up(right.v[0]);
        int32_t s0 = left.v[1], t0 = left.v[2], s1 = left.v[3], t1 = left.v[4];
        for (int x = start; x < end; x++) {
            uint32_t a = Texel(tex0, s0, t0);
            if (tex1) a = CombinePixelRef(layerCombine, a, Texel(*tex1, s1, t1));
            uint32_t& d = target.pixels[(size_t)y * target.width + x];
            d = blend == R3D_COPY ? a : CombinePixelRef(blend, d, a);
            s0 = Wrap(s0, px.ds0), t0 = Wrap(t0, px.dt0), s1 = Wrap(s1, px.ds1), t1 = Wrap(t1, px.dt1);
        }
        for (int k = 0; k < 5; k++) {
            left.v[k] = Wrap(left.v[k], left.d[k]);
            right.v[k] = Wrap(right.v[k], right.d[k]);
        }
    }
}

// The triangle as the rasterizers are to fill it (tex1 null: one layer).
void ReferenceTriangle(Image& target, const PolyVertex* in, const Image& tex0, const Image* tex1,
                       int layerCombine, int blend) {
    PolyVertex v[3] = {in[0], in[1], in[2]};
    int iy[3];
    for (int i = 0; i < 3; i++) iy[i] = Up(Fix(v[i].sy));
    int T = 0, M = 1, L = 2;
    if (iy[T] > iy[M]) std::swap(T, M);
    if (iy[T] > iy[L]) std::swap(T, L);
    if (iy[M] > iy[L]) std::swap(M, L);
    const PolyVertex &t = v[T], &m = v[M], &l = v[L];
    float area = (l.sx - t.sx) * (m.sy - t.sy) - (m.sx - t.sx) * (l.sy - t.sy);
    if (std::fabs(area) < 0.5f || iy[L] == iy[T]) return;

    float pt[5], pm[5], pl[5];
    Corner(t, pt), Corner(m, pm), Corner(l, pl);
    float tl[5];
    Slopes(pt, t.sy, pl, l.sy, tl);
    // The long edge at the middle corner's height.
    float h = m.sy - t.sy, split[5];
    for (int k = 0; k < 5; k++) split[k] = pt[k] + h * tl[k];
    if (std::fabs(m.sx - split[0]) < 0.1f) return;
    float g = 1.0f / (m.sx - split[0]);
    Steps px = {Fix((m.s0 - split[1]) * g), Fix((m.t0 - split[2]) * g),
                Fix((m.s1 - split[3]) * g), Fix((m.t1 - split[4]) * g)};
    if (!tex1) px.ds1 = px.dt1 = 0;
    bool longLeft = split[0] <= m.sx;

    if (iy[M] - iy[T] >= 1) {
        float pre = (float)iy[T] - t.sy;
        float tm[5];
        Slopes(pt, t.sy, pm, m.sy, tm);
        Edge shortEdge = Start(pt, tm, pre), longEdge = Start(pt, tl, pre);
        Rows(target, longLeft ? longEdge : shortEdge, longLeft ? shortEdge : longEdge, iy[T],
             iy[M] - iy[T], px, tex0, tex1, layerCombine, blend);
    }
    if (iy[L] - iy[M] >= 1) {
        float pre = (float)iy[M] - m.sy;
        float ml[5];
        Slopes(pm, m.sy, pl, l.sy, ml);
        Edge shortEdge = Start(pm, ml, pre), longEdge = Start(split, tl, pre);
        Rows(target, longLeft ? longEdge : shortEdge, longLeft ? shortEdge : longEdge, iy[M],
             iy[L] - iy[M], px, tex0, tex1, layerCombine, blend);
    }
}

}  // namespace

TEST(Render3DSetup, FractionalTrianglesMatchThePlainSetUpInEveryMode) {
    const int W = 131, H = 97;
    R3DScreen screen(W, H);
    std::mt19937 rng(2024);
    Image tex0 = AllocImage(256, 256), tex1 = AllocImage(256, 256);
    for (int i = 0; i < 256 * 256; i++) tex0.pixels[i] = rng(), tex1.pixels[i] = rng();
    std::vector<uint32_t> background((size_t)W * H);
    for (uint32_t& p : background) p = rng();
    Image expect = AllocImage(W, H);
    std::uniform_real_distribution<float> px(1.05f, W - 2.05f), py(1.05f, H - 2.05f);
    std::uniform_real_distribution<float> tc(0.5f, 254.5f);
    int compared = 0, lit = 0;
    for (int trial = 0; trial < 40; trial++) {
        PolyVertex tri[3];
        for (PolyVertex& v : tri) v = SV(px(rng), py(rng), tc(rng), tc(rng), tc(rng), tc(rng));
        for (int blend = 0; blend <= 6; blend++)
            for (int layers = 1; layers <= 2; layers++) {
                int layerCombine = (trial + blend) % 7;
                SetRenderParam(R3D_BLEND_MODE, blend);
                SetRenderParam(R3D_LAYER_COMBINE, layerCombine);
                std::copy(background.begin(), background.end(), Screen.pixels);
                std::copy(background.begin(), background.end(), expect.pixels);
                if (layers == 2) {
                    DrawTriangleTex2(RasterStateOf(Renderer), tex0, tex1, tri);
                    ReferenceTriangle(expect, tri, tex0, &tex1, layerCombine, blend);
                } else {
                    DrawTriangleTex(RasterStateOf(Renderer), tex0, tri);
                    ReferenceTriangle(expect, tri, tex0, nullptr, layerCombine, blend);
                }
                compared++;
                for (int i = 0; i < W * H; i++) {
                    lit += expect.pixels[i] != background[i];
                    ASSERT_EQ(Screen.pixels[i], expect.pixels[i])
                        << "trial " << trial << " blend " << blend << " layers " << layers
                        << " combine " << layerCombine << " pixel (" << i % W << ", " << i / W << ")";
                }
            }
    }
    EXPECT_EQ(compared, 40 * 7 * 2);
    EXPECT_GT(lit, 100000);
    FreeImage(tex0);
    FreeImage(tex1);
    FreeImage(expect);
}
