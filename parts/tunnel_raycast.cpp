#include "parts/tunnel_raycast.h"

#include <cmath>
#include <cstdlib>

#include "base/cpu.h"
#include "base/fmath.h"
#include "base/screen.h"
#include "base/sse2.h"
#include "base/workers.h"

// Arithmetic right shift of a wrapped 32-bit value (GCC and Clang shift
// signed values arithmetically; the conversion to int32_t is modulo 2^32).
static inline uint32_t Sar(uint32_t value, int n) { return (uint32_t)((int32_t)value >> n); }

int32_t TruncToInt32(double value) {
    // The negated test also catches NaN.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return (int32_t)value;
}

// |x| on 32 bits; -2^31 stays -2^31.
static inline int32_t WrappingAbs(int32_t x) {
    return x < 0 ? (int32_t)(0u - (uint32_t)x) : x;
}

TunnelView TunnelViewAt(float q) {
    double a = q;
    TunnelView view;
    view.originX = (float)(40.0 * Sin(0.25 * a) + 40.0 * Cos(a));
    view.originY = (float)(40.0 * Sin(0.45 * a) - 40.0 * Cos(a));
    view.originZ = (float)(120.0 * Sin(a));
    view.offsetX = (float)(60.0 * Sin(a) + 60.0 * Cos(a));
    view.offsetY = (float)(60.0 * Sin(a) - 60.0 * Cos(a));
    return view;
}

void NormalizeVec3(float* v) {
    float k = (float)(1.0 / sqrt((double)(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])));
    v[0] *= k;
    v[1] *= k;
    v[2] *= k;
}

TunnelSample CastTunnelRay(float originX, float originY, float originZ, float offsetX,
                           float offsetY, int sx, int sy) {
    float d[3] = {(float)(sx - ScreenWidth / 2) - offsetX,
                  (float)(sy - ScreenHeight / 2) - offsetY, 128.0f};
    NormalizeVec3(d);
    float qa = d[0] * d[0] + d[1] * d[1];
    float qb = 2.0f * (originX * d[0] + originY * d[1]);
    float qc = originX * originX + originY * originY - 128.0f * 128.0f;
    float disc = qb * qb - 4.0f * qa * qc;
    if (disc < 0.0f) return TunnelSample{128, 128};
    float t;
    if (disc == 0.0f) {
        t = -qb / (2.0f * qa);
    } else {
        float root = (float)sqrt((double)disc);
        float t1 = (-qb + root) / (2.0f * qa);
        float t2 = (-qb - root) / (2.0f * qa);
        t = t1 < t2 ? t1 : t2;
    }
    float hx = originX + t * d[0];
    float hy = originY + t * d[1];
    float hz = originZ + t * d[2];
    TunnelSample s;
    s.depth = WrappingAbs(TruncToInt32(0.8 * (double)hz));
    s.angle = WrappingAbs(TruncToInt32(Atan2((double)hx, (double)hy) * 256.0 / 3.14159265359));
    return s;
}

TunnelGrid AllocTunnelGrid() {
    TunnelGrid grid;
    if (ScreenWidth <= 0 || ScreenHeight <= 0) return grid;
    grid.columns = ScreenWidth / 8 + 1;
    grid.rows = ScreenHeight / 8 + 1;
    grid.samples = (TunnelSample*)calloc((size_t)grid.columns * grid.rows, sizeof(TunnelSample));
    grid.edgeDepth = (uint32_t*)calloc((size_t)grid.columns, sizeof(uint32_t));
    grid.edgeAngle = (uint32_t*)calloc((size_t)grid.columns, sizeof(uint32_t));
    if (!grid.samples || !grid.edgeDepth || !grid.edgeAngle) {
        free(grid.samples);
        free(grid.edgeDepth);
        free(grid.edgeAngle);
        grid = TunnelGrid();
    }
    return grid;
}

#if VORMARK_AVX2
// atan2(y, x) * 256 / pi truncated, for four rays at once, without libm. The
// angle is reduced to an argument |t| <= tan(pi / 8) whose arctangent the
// Taylor series gives to within t^29 / 29 < 3e-13; with the rounding of the
// reduction the error stays far below 1e-9. Where the scaled angle lies within
// 1e-7 of an integer (or is not finite) the truncation could differ from the
// one of the exact angle: those lanes are flagged in *exact so the caller
// takes the libm path; everywhere else both truncate to the same integer.
__attribute__((target("avx2"))) static __m128i TruncatedAngle4(__m256d y, __m256d x, int* exact) {
    const __m256d sign = _mm256_set1_pd(-0.0), one = _mm256_set1_pd(1.0);
    __m256d ax = _mm256_andnot_pd(sign, x), ay = _mm256_andnot_pd(sign, y);
    __m256d z = _mm256_div_pd(_mm256_min_pd(ax, ay), _mm256_max_pd(ax, ay));
    __m256d big = _mm256_cmp_pd(z, _mm256_set1_pd(0.41421356237309503), _CMP_GT_OQ);
    __m256d t = _mm256_blendv_pd(z, _mm256_div_pd(_mm256_sub_pd(z, one), _mm256_add_pd(z, one)), big);
    __m256d u = _mm256_mul_pd(t, t);
    // t - t^3/3 + t^5/5 - ... - t^27/27
    __m256d p = _mm256_set1_pd(-1.0 / 27);
    for (int k = 25; k >= 3; k -= 2)
        p = _mm256_add_pd(_mm256_mul_pd(p, u), _mm256_set1_pd(((k - 1) / 2 % 2 ? -1.0 : 1.0) / k));
    __m256d r = _mm256_add_pd(t, _mm256_mul_pd(_mm256_mul_pd(t, u), p));
    r = _mm256_add_pd(r, _mm256_and_pd(big, _mm256_set1_pd(0.78539816339744831)));
    __m256d steep = _mm256_cmp_pd(ay, ax, _CMP_GT_OQ);
    r = _mm256_blendv_pd(r, _mm256_sub_pd(_mm256_set1_pd(1.5707963267948966), r), steep);
    r = _mm256_blendv_pd(r, _mm256_sub_pd(_mm256_set1_pd(3.1415926535897931), r), x);
    r = _mm256_xor_pd(r, _mm256_and_pd(sign, y));
    __m256d v = _mm256_div_pd(_mm256_mul_pd(r, _mm256_set1_pd(256.0)), _mm256_set1_pd(3.14159265359));
    const __m256d band = _mm256_set1_pd(1e-7);
    __m128i lo = _mm256_cvttpd_epi32(_mm256_sub_pd(v, band));
    __m128i hi = _mm256_cvttpd_epi32(_mm256_add_pd(v, band));
    __m256d finite = _mm256_cmp_pd(_mm256_andnot_pd(sign, v), _mm256_set1_pd(1000.0), _CMP_LT_OQ);
    int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(lo, hi)));
    *exact = ~(same & _mm256_movemask_pd(finite)) & 15;
    return _mm256_cvttpd_epi32(v);
}

// CastTunnelRay for the four grid points (8 * i, sy) .. (8 * (i + 3), sy):
// the same float and double operations in the same order, lane by lane (no
// fused multiply-adds), so every lane rounds as the scalar code does.
__attribute__((target("avx2"))) static void CastRays4(TunnelSample* out, int i, int sy,
                                                      float originX, float originY, float originZ,
                                                      float offsetX, float offsetY, float qc) {
    __m128i sx = _mm_add_epi32(_mm_set1_epi32(8 * i - ScreenWidth / 2), _mm_setr_epi32(0, 8, 16, 24));
    __m128 d0 = _mm_sub_ps(_mm_cvtepi32_ps(sx), _mm_set1_ps(offsetX));
    __m128 d1 = _mm_set1_ps((float)(sy - ScreenHeight / 2) - offsetY);
    __m128 d2 = _mm_set1_ps(128.0f);
    __m128 len = _mm_add_ps(_mm_add_ps(_mm_mul_ps(d0, d0), _mm_mul_ps(d1, d1)), _mm_mul_ps(d2, d2));
    __m128 k = _mm256_cvtpd_ps(
        _mm256_div_pd(_mm256_set1_pd(1.0), _mm256_sqrt_pd(_mm256_cvtps_pd(len))));
    d0 = _mm_mul_ps(d0, k), d1 = _mm_mul_ps(d1, k), d2 = _mm_mul_ps(d2, k);
    const __m128 oX = _mm_set1_ps(originX), oY = _mm_set1_ps(originY), oZ = _mm_set1_ps(originZ);
    __m128 qa = _mm_add_ps(_mm_mul_ps(d0, d0), _mm_mul_ps(d1, d1));
    __m128 qb = _mm_mul_ps(_mm_set1_ps(2.0f), _mm_add_ps(_mm_mul_ps(oX, d0), _mm_mul_ps(oY, d1)));
    __m128 disc = _mm_sub_ps(_mm_mul_ps(qb, qb),
                             _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(4.0f), qa), _mm_set1_ps(qc)));
    __m128 twoQa = _mm_mul_ps(_mm_set1_ps(2.0f), qa);
    __m128 negQb = _mm_xor_ps(qb, _mm_set1_ps(-0.0f));
    __m128 root = _mm256_cvtpd_ps(_mm256_sqrt_pd(_mm256_cvtps_pd(disc)));
    __m128 t1 = _mm_div_ps(_mm_add_ps(negQb, root), twoQa);
    __m128 t2 = _mm_div_ps(_mm_sub_ps(negQb, root), twoQa);
    __m128 t = _mm_blendv_ps(t2, t1, _mm_cmplt_ps(t1, t2));
    t = _mm_blendv_ps(t, _mm_div_ps(negQb, twoQa), _mm_cmpeq_ps(disc, _mm_setzero_ps()));
    __m128 hx = _mm_add_ps(oX, _mm_mul_ps(t, d0));
    __m128 hy = _mm_add_ps(oY, _mm_mul_ps(t, d1));
    __m128 hz = _mm_add_ps(oZ, _mm_mul_ps(t, d2));
    __m128i depth = _mm_abs_epi32(_mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_set1_pd(0.8), _mm256_cvtps_pd(hz))));
    int exact;
    __m128i angle = _mm_abs_epi32(TruncatedAngle4(_mm256_cvtps_pd(hx), _mm256_cvtps_pd(hy), &exact));
    // A missed wall reads the texture centre.
    __m128i miss = _mm_castps_si128(_mm_cmplt_ps(disc, _mm_setzero_ps()));
    const __m128i centre = _mm_set1_epi32(128);
    depth = _mm_blendv_epi8(depth, centre, miss);
    angle = _mm_blendv_epi8(angle, centre, miss);
    _mm_storeu_si128((__m128i*)out, _mm_unpacklo_epi32(depth, angle));
    _mm_storeu_si128((__m128i*)(out + 2), _mm_unpackhi_epi32(depth, angle));
    exact &= ~_mm_movemask_ps(_mm_castsi128_ps(miss));
    for (int lane = 0; exact; lane++, exact >>= 1)
        if (exact & 1)
            out[lane] = CastTunnelRay(originX, originY, originZ, offsetX, offsetY, 8 * (i + lane), sy);
}
#endif

// One grid build as the bands see it.
struct GridJob {
    TunnelGrid* grid;                   // the grid filled
    float originX, originY, originZ;    // the rays' origin
    float offsetX, offsetY;             // the vanishing point's offset
};

// Grid rows j0..j1-1; every sample is cast on its own, so bands of rows give
// the same samples as one pass.
static void BuildGridBand(void* c, int j0, int j1) {
    const GridJob& g = *(const GridJob*)c;
    TunnelGrid& grid = *g.grid;
    float originX = g.originX, originY = g.originY, originZ = g.originZ;
    float offsetX = g.offsetX, offsetY = g.offsetY;
#if VORMARK_AVX2
    bool avx2 = UseAVX2() && sizeof(TunnelSample) == 8;
    float qc = originX * originX + originY * originY - 128.0f * 128.0f;
#endif
    for (int j = j0; j < j1; j++) {
        TunnelSample* row = grid.samples + j * grid.columns;
        int i = 0;
#if VORMARK_AVX2
        if (avx2)
            for (; i + 4 <= grid.columns; i += 4)
                CastRays4(row + i, i, 8 * j, originX, originY, originZ, offsetX, offsetY, qc);
#endif
        for (; i < grid.columns; i++)
            row[i] = CastTunnelRay(originX, originY, originZ, offsetX, offsetY, 8 * i, 8 * j);
    }
}

void BuildTunnelGrid(TunnelGrid& grid, float originX, float originY, float originZ,
                     float offsetX, float offsetY) {
    GridJob g{&grid, originX, originY, originZ, offsetX, offsetY};
    RunBands(grid.rows, BuildGridBand, &g);
}

void DrawTunnelBlock(Image& target, const Image& texture, int x0, int y0, TunnelSample tl,
                     TunnelSample tr, TunnelSample bl, TunnelSample br) {
    const uint32_t* texels = texture.pixels;
    // Per-row steps of the left and right edges, before the shift by 3.
    uint32_t leftDu = (uint32_t)bl.depth - (uint32_t)tl.depth;
    uint32_t leftDv = (uint32_t)bl.angle - (uint32_t)tl.angle;
    uint32_t rightDu = (uint32_t)br.depth - (uint32_t)tr.depth;
    uint32_t rightDv = (uint32_t)br.angle - (uint32_t)tr.angle;
    for (int i = 0; i < 8; i++) {
        uint32_t lu = ((uint32_t)tl.depth << 16) + Sar(((uint32_t)i * leftDu) << 16, 3);
        uint32_t lv = ((uint32_t)tl.angle << 16) + Sar(((uint32_t)i * leftDv) << 16, 3);
        uint32_t ru = ((uint32_t)tr.depth << 16) + Sar(((uint32_t)i * rightDu) << 16, 3);
        uint32_t rv = ((uint32_t)tr.angle << 16) + Sar(((uint32_t)i * rightDv) << 16, 3);
        uint32_t du = ru - lu, dv = rv - lv;
        uint32_t* row = target.pixels + (size_t)(y0 + i) * target.width + x0;
        for (int j = 0; j < 8; j++) {
            uint32_t u = lu + Sar((uint32_t)j * du, 3);
            uint32_t v = lv + Sar((uint32_t)j * dv, 3);
            row[j] = texels[((v >> 8) & 0xFF00u) | ((u >> 16) & 0xFFu)];
        }
    }
}

// Eight pixels of one block row: u = lu + ((j * (ru - lu)) >> 3) for
// j = 0..7, v likewise, each wrapping; the texel index is
// ((v >> 16) & 255) * 256 + ((u >> 16) & 255).
static inline void DrawSpan8(uint32_t* out, const uint32_t* texels, uint32_t lu, uint32_t ru,
                             uint32_t lv, uint32_t rv) {
    uint32_t du = ru - lu, dv = rv - lv;
    uint32_t ju = 0, jv = 0;  // j * du and j * dv, wrapping
    for (int j = 0; j < 8; j++, ju += du, jv += dv) {
        uint32_t u = lu + Sar(ju, 3), v = lv + Sar(jv, 3);
        out[j] = texels[((v >> 8) & 0xFF00u) | ((u >> 16) & 0xFFu)];
    }
}

#if VORMARK_AVX2
// The same eight pixels with AVX2: the products j * d wrap as 32-bit
// multiplies do, the shifts are arithmetic, and the texels are gathered.
// edges holds (u, v) of each block edge, interleaved.
__attribute__((target("avx2"))) static void DrawRowAVX2(uint32_t* row, const uint32_t* texels,
                                                         const uint32_t* edges, int blocks) {
    const __m256i j = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i lowByte = _mm256_set1_epi32(0xFF), rowByte = _mm256_set1_epi32(0xFF00);
    for (int bx = 0; bx < blocks; bx++) {
        const uint32_t* e = edges + 2 * bx;
        __m256i lu = _mm256_set1_epi32((int)e[0]), lv = _mm256_set1_epi32((int)e[1]);
        __m256i du = _mm256_set1_epi32((int)(e[2] - e[0]));
        __m256i dv = _mm256_set1_epi32((int)(e[3] - e[1]));
        __m256i u = _mm256_add_epi32(lu, _mm256_srai_epi32(_mm256_mullo_epi32(j, du), 3));
        __m256i v = _mm256_add_epi32(lv, _mm256_srai_epi32(_mm256_mullo_epi32(j, dv), 3));
        __m256i index = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 8), rowByte),
                                        _mm256_and_si256(_mm256_srli_epi32(u, 16), lowByte));
        __m256i px = _mm256_i32gather_epi32((const int*)texels, index, 4);
        _mm256_storeu_si256((__m256i*)(row + 8 * bx), px);
    }
}

// One row of blocks' eight pixel rows with AVX2. The edge values of pixel row
// i, (top << 16) + (((i * (bottom - top)) << 16) >> 3) for depth and angle
// alike, are formed four samples (eight words) at a time into edges.
__attribute__((target("avx2"))) static void DrawBlockRowAVX2(Image& target, int y0,
                                                              const uint32_t* texels,
                                                              const TunnelSample* top,
                                                              const TunnelSample* bottom,
                                                              int columns, uint32_t* edges) {
    const int32_t* t = (const int32_t*)top;
    const int32_t* b = (const int32_t*)bottom;
    int words = 2 * columns;
    for (int i = 0; i < 8; i++) {
        const __m256i vi = _mm256_set1_epi32(i);
        int w = 0;
        for (; w + 8 <= words; w += 8) {
            __m256i tv = _mm256_loadu_si256((const __m256i*)(t + w));
            __m256i bv = _mm256_loadu_si256((const __m256i*)(b + w));
            __m256i step = _mm256_slli_epi32(_mm256_mullo_epi32(vi, _mm256_sub_epi32(bv, tv)), 16);
            __m256i e = _mm256_add_epi32(_mm256_slli_epi32(tv, 16), _mm256_srai_epi32(step, 3));
            _mm256_storeu_si256((__m256i*)(edges + w), e);
        }
        for (; w < words; w++) {
            uint32_t stepW = (uint32_t)b[w] - (uint32_t)t[w];
            edges[w] = ((uint32_t)t[w] << 16) + Sar(((uint32_t)i * stepW) << 16, 3);
        }
        DrawRowAVX2(target.pixels + (size_t)(y0 + i) * target.width, texels, edges, columns - 1);
    }
}
#endif

static void DrawRowScalar(uint32_t* row, const uint32_t* texels, const uint32_t* edgeU,
                          const uint32_t* edgeV, int blocks) {
    for (int bx = 0; bx < blocks; bx++)
        DrawSpan8(row + 8 * bx, texels, edgeU[bx], edgeU[bx + 1], edgeV[bx], edgeV[bx + 1]);
}

// The widest grid whose block rows are drawn in bands, each band with its
// edge rows on its own stack (wider grids draw in one pass with the grid's).
static constexpr int kBandedColumns = 1024;

// One grid drawing as the bands see it.
struct DrawJob {
    Image* target;          // the image drawn into
    const uint32_t* texels; // the texture, 256 texels a row
    TunnelGrid* grid;       // the samples
};

// Block rows by0..by1-1. Every pixel is formed from the four samples around
// it alone, so bands of block rows give the same pixels as one pass.
static void DrawGridBand(void* c, int by0, int by1) {
    const DrawJob& d = *(const DrawJob*)c;
    Image& target = *d.target;
    TunnelGrid& grid = *d.grid;
    const uint32_t* texels = d.texels;
    int blockColumns = grid.columns - 1;
    uint32_t* edgeDepth = grid.edgeDepth;
    uint32_t* edgeAngle = grid.edgeAngle;
    uint32_t ownDepth[kBandedColumns], ownAngle[kBandedColumns];
    if (grid.columns <= kBandedColumns) {
        edgeDepth = ownDepth;
        edgeAngle = ownAngle;
    }
#if VORMARK_AVX2
    // Interleaved edges for the AVX2 rows; wider grids take the scalar rows.
    uint32_t edges[2 * kBandedColumns];
    bool avx2 = UseAVX2() && sizeof(TunnelSample) == 8 && grid.columns <= kBandedColumns;
#endif
    for (int by = by0; by < by1; by++) {
        const TunnelSample* top = grid.samples + by * grid.columns;
        const TunnelSample* bottom = top + grid.columns;
#if VORMARK_AVX2
        if (avx2) {
            DrawBlockRowAVX2(target, 8 * by, texels, top, bottom, grid.columns, edges);
            continue;
        }
#endif
        for (int i = 0; i < 8; i++) {
            // The left edge of one block is the right edge of the block before.
            for (int c = 0; c < grid.columns; c++) {
                uint32_t stepU = (uint32_t)bottom[c].depth - (uint32_t)top[c].depth;
                uint32_t stepV = (uint32_t)bottom[c].angle - (uint32_t)top[c].angle;
                edgeDepth[c] = ((uint32_t)top[c].depth << 16) + Sar(((uint32_t)i * stepU) << 16, 3);
                edgeAngle[c] = ((uint32_t)top[c].angle << 16) + Sar(((uint32_t)i * stepV) << 16, 3);
            }
            uint32_t* row = target.pixels + (size_t)(8 * by + i) * target.width;
            DrawRowScalar(row, texels, edgeDepth, edgeAngle, blockColumns);
        }
    }
}

void DrawTunnelGrid(Image& target, const Image& texture, TunnelGrid& grid) {
    if (IsEmpty(texture) || texture.width < 256 || texture.height < 256) return;
    if (!grid.samples || IsEmpty(target)) return;
    int blockColumns = grid.columns - 1, blockRows = grid.rows - 1;
    if (target.width < 8 * blockColumns || target.height < 8 * blockRows) return;
    DrawJob d{&target, texture.pixels, &grid};
    if (grid.columns <= kBandedColumns)
        RunBands(blockRows, DrawGridBand, &d);
    else
        DrawGridBand(&d, 0, blockRows);
}

void DrawTunnel(Image& target, const Image& texture, TunnelGrid& grid, const TunnelView& view) {
    if (!grid.samples) return;
    BuildTunnelGrid(grid, view.originX, view.originY, view.originZ, view.offsetX, view.offsetY);
    DrawTunnelGrid(target, texture, grid);
}
