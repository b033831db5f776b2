#include "render3d/polygons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/screen.h"
#include "base/workers.h"
#include "media/compose.h"
#include "render3d/raster.h"

void ClearPolygons() {
    Renderer.polygonCount = 0;
    Renderer.preparedCount = 0;
    Renderer.matrixCount = 0;
    Renderer.sortCount = 0;
}

void BeginTriangles() { Renderer.pendingCount = 0; }

static float Clamp01(float v) { return v > 1.0f ? 1.0f : (v < 0.0f ? 0.0f : v); }

void TexCoord(float u, float v) {
    int i = Renderer.pendingCount;
    Renderer.pendingUV0[i][0] = Clamp01(u);
    Renderer.pendingUV0[i][1] = Clamp01(v);
}

void TexCoord2(float u, float v) {
    int i = Renderer.pendingCount;
    Renderer.pendingUV1[i][0] = u;
    Renderer.pendingUV1[i][1] = v;
}

void Normal(float x, float y, float z) {
    float* n = Renderer.pendingNormal[Renderer.pendingCount];
    n[0] = x;
    n[1] = y;
    n[2] = z;
}

// Environment-mapped coordinate from one normal component: the sphere of
// unit normals mapped onto the whole texture, centre at the middle texel.
static float EnvCoord(int size, float n) { return (float)(size * n / 2.0 + (size / 2)); }

bool PolygonPoolFull() {
    RendererState& r = Renderer;
    if (r.polygonCount < R3D_MAX_POLYGONS) return false;
    if (!r.overflowReported)
        fprintf(stderr, "Vertex: more than %d triangles in one frame, the rest are dropped\n",
                R3D_MAX_POLYGONS);
    r.overflowReported = 1;
    return true;
}

// The vertex-time state of the triangles submitted next, into pool slot i:
// the transform, the textures' sizes and the switches.
static void RecordState(int i) {
    RendererState& r = Renderer;
    TriangleInput& in = r.inputs[i];
    // A scene changes the transform once per object: consecutive triangles
    // share an entry.
    if (r.matrixCount == 0 || memcmp(r.matrices[r.matrixCount - 1], r.matrix, sizeof(r.matrix)) != 0)
        memcpy(r.matrices[r.matrixCount++], r.matrix, sizeof(r.matrix));
    in.matrix = r.matrixCount - 1;
    const Image* tex0 = TextureAt(r.texture0);
    const Image* tex1 = TextureAt(r.texture1);
    in.hasTex0 = tex0 != nullptr;
    in.hasTex1 = tex1 != nullptr;
    in.size0[0] = tex0 ? tex0->width : 0;
    in.size0[1] = tex0 ? tex0->height : 0;
    in.size1[0] = tex1 ? tex1->width : 0;
    in.size1[1] = tex1 ? tex1->height : 0;
    in.envMap = (uint8_t)(r.envMap != 0);
    in.envMapLayer1 = (uint8_t)(r.envMapLayer1 != 0);
    r.polyTexture0[i] = r.texture0;
    r.polyTexture1[i] = r.texture1;
    r.polyOutline[i] = r.outline;
}

// Records the triangle under construction with the vertex-time state it
// needs; PreparePolygons transforms it.
static void EmitTriangle() {
    RendererState& r = Renderer;
    if (PolygonPoolFull()) return;
    int i = r.polygonCount;
    TriangleInput& in = r.inputs[i];
    memcpy(in.pos, r.pendingPos, sizeof(in.pos));
    memcpy(in.normal, r.pendingNormal, sizeof(in.normal));
    memcpy(in.uv0, r.pendingUV0, sizeof(in.uv0));
    memcpy(in.uv1, r.pendingUV1, sizeof(in.uv1));
    RecordState(i);
    r.polygonCount++;
}

float ClampTexCoord(float v) { return Clamp01(v); }

TriangleInput* AddTriangles(int count, int* room) {
    RendererState& r = Renderer;
    int first = r.polygonCount;
    int n = count < R3D_MAX_POLYGONS - first ? count : R3D_MAX_POLYGONS - first;
    if (n < 0) n = 0;
    *room = n;
    if (n > 0) {
        RecordState(first);
        const TriangleInput& state = r.inputs[first];
        for (int i = first + 1; i < first + n; i++) {
            TriangleInput& in = r.inputs[i];
            in.matrix = state.matrix;
            memcpy(in.size0, state.size0, sizeof(in.size0));
            memcpy(in.size1, state.size1, sizeof(in.size1));
            in.hasTex0 = state.hasTex0;
            in.hasTex1 = state.hasTex1;
            in.envMap = state.envMap;
            in.envMapLayer1 = state.envMapLayer1;
            r.polyTexture0[i] = r.texture0;
            r.polyTexture1[i] = r.texture1;
            r.polyOutline[i] = r.outline;
        }
        r.polygonCount += n;
    }
    if (n < count) PolygonPoolFull();  // reports the dropped ones, once
    return r.inputs + first;
}

// The camera-space corners of one submitted triangle, from its inputs.
static void PreparePolygon(const TriangleInput& in, const float* m, Polygon& poly) {
    for (int i = 0; i < 3; i++) {
        PolyVertex v{};
        const float* p = in.pos[i];
        const float* n = in.normal[i];
        TransformPosition(p[0], p[1], p[2], m, v);
        // The translation row is added to the scaled normal, so the vector
        // that drives the environment map leans towards the object's offset.
        TransformNormal(n[0] * 100.0f, n[1] * 100.0f, n[2] * 100.0f, m, v);
        NormalizeNormal(v);
        if (in.hasTex0) {
            if (in.envMap && !in.envMapLayer1) {
                v.s0 = EnvCoord(in.size0[0], v.nx);
                v.t0 = EnvCoord(in.size0[1], v.ny);
            } else {
                v.s0 = (float)(in.size0[0] - 1) * in.uv0[i][0];
                v.t0 = (float)(in.size0[1] - 1) * in.uv0[i][1];
            }
        }
        if (in.hasTex1) {
            if (in.envMap && in.envMapLayer1) {
                v.s1 = EnvCoord(in.size1[0], v.nx);
                v.t1 = EnvCoord(in.size1[1], v.ny);
            } else {
                v.s1 = (float)(in.size1[0] - 1) * in.uv1[i][0];
                v.t1 = (float)(in.size1[1] - 1) * in.uv1[i][1];
            }
        }
        poly.p[i] = v;
    }
}

static void PrepareBand(void* context, int i0, int i1) {
    (void)context;
    const RendererState& r = Renderer;
    int base = r.preparedCount;
    for (int i = base + i0; i < base + i1; i++)
        PreparePolygon(r.inputs[i], r.matrices[r.inputs[i].matrix], r.pool[i]);
}

void PreparePolygons() {
    RendererState& r = Renderer;
    if (r.preparedCount > r.polygonCount) r.preparedCount = r.polygonCount;
    int count = r.polygonCount - r.preparedCount;
    // Every triangle is worked out on its own: any split of the list gives
    // the same corners. A few hundred are not worth a dispatch.
    if (count < 256)
        PrepareBand(nullptr, 0, count);
    else
        RunBands(count, PrepareBand, nullptr);
    r.preparedCount = r.polygonCount;
}

void Vertex(float x, float y, float z) {
    RendererState& r = Renderer;
    float* p = r.pendingPos[r.pendingCount];
    p[0] = x;
    p[1] = y;
    p[2] = z;
    if (++r.pendingCount < 3) return;
    r.pendingCount = 0;
    EmitTriangle();
}

bool IsBackFacing(const Polygon& poly) {
    const PolyVertex& a = poly.p[0];
    float e1x = poly.p[1].sx - a.sx, e1y = poly.p[1].sy - a.sy;
    float e2x = poly.p[2].sx - a.sx, e2y = poly.p[2].sy - a.sy;
    return e1x * e2y - e1y * e2x < 0.0f;
}

uint16_t DepthKey(double averageZ) {
    double v = std::trunc((averageZ + 500.0) * 65.0);
    if (!(std::fabs(v) < 9.0e18)) return 0;  // infinite or NaN depth
    return (uint16_t)((uint64_t)(int64_t)v & 0xFFFF);
}

// Projects each polygon of the pool and gives its depth key, or -1 when it
// is not drawn: turned away, a corner behind the eye, or no corner on the
// target ("on screen" means inside the image drawn into: the Screen, or a
// texture the caller renders into).
static void CollectBand(void* context, int i0, int i1) {
    (void)context;
    const RendererState& r = Renderer;
    const float maxX = (float)(r.target.width - 1), maxY = (float)(r.target.height - 1);
    for (int i = i0; i < i1; i++) {
        Polygon& poly = r.pool[i];
        r.depthKeys[i] = -1;
        for (PolyVertex& v : poly.p) ProjectVertex(v);
        if (IsBackFacing(poly)) continue;
        bool behind = false, onScreen = false;
        for (const PolyVertex& v : poly.p) {
            if (v.z < 0.0f) behind = true;
            if (v.sx >= 0.0f && v.sx <= maxX && v.sy >= 0.0f && v.sy <= maxY) onScreen = true;
        }
        if (behind || !onScreen) continue;
        r.depthKeys[i] = DepthKey(((double)poly.p[0].z + poly.p[1].z + poly.p[2].z) / 3.0);
    }
}

void FlushPolygons() {
    RendererState& r = Renderer;
    PreparePolygons();
    // Each polygon on its own, then listed in submission order.
    if (r.polygonCount < 256)
        CollectBand(nullptr, 0, r.polygonCount);
    else
        RunBands(r.polygonCount, CollectBand, nullptr);
    r.sortCount = 0;
    for (int i = 0; i < r.polygonCount; i++) {
        if (r.depthKeys[i] < 0) continue;
        SortEntry& e = r.sortList[r.sortCount++];
        e.key = (uint16_t)r.depthKeys[i];
        e.polygon = i;
        e.texture = r.texture ? r.polyTexture0[i] : -1;
        e.outline = r.polyOutline[i];
    }
    SortPolygons(r.sortList, r.sortCount);
    DrawSortedPolygons();
}

// LSD radix sort on the key's two bytes, low byte first: each pass deals the
// entries into 256 runs, larger digits first, every run in its previous
// order; so the list ends farthest first and, at equal depth, in submission
// order.
void SortPolygons(SortEntry* list, int count) {
    if (count <= 1) return;
    SortEntry* scratch = Renderer.sortScratch;
    bool own = !scratch || count > R3D_MAX_POLYGONS;
    if (own) scratch = (SortEntry*)malloc(sizeof(SortEntry) * (size_t)count);
    if (!scratch) return;
    int counts[2][256] = {};
    for (int i = 0; i < count; i++) {
        counts[0][list[i].key & 0xFF]++;
        counts[1][list[i].key >> 8]++;
    }
    SortEntry* src = list;
    SortEntry* dst = scratch;
    for (int pass = 0; pass < 2; pass++) {
        int next[256];
        int at = 0;
        for (int digit = 255; digit >= 0; digit--) {
            next[digit] = at;
            at += counts[pass][digit];
        }
        int shift = 8 * pass;
        for (int i = 0; i < count; i++) dst[next[(src[i].key >> shift) & 0xFF]++] = src[i];
        SortEntry* t = src;
        src = dst;
        dst = t;
    }
    // An even number of passes leaves the result in the caller's list.
    if (own) free(scratch);
}

static constexpr int kClipMax = 20;

static inline float PlaneDistance(const ClipPlane& plane, const PolyVertex& v) {
    return plane.nx * v.x + plane.ny * v.y + plane.nz * v.z;
}

int ClipPolygon(const ClipPlane& plane, PolyVertex* in, int count, PolyVertex* out) {
    if (count <= 0) return 0;
    for (int i = 0; i < count; i++) in[i].d = PlaneDistance(plane, in[i]);
    int n = 0;
    for (int i = 0; i < count; i++) {
        const PolyVertex& a = in[i];
        const PolyVertex& b = in[i + 1 < count ? i + 1 : 0];
        if (a.d >= plane.d && n < kClipMax) out[n++] = a;
        if ((a.d - plane.d < 0.0f) != (b.d - plane.d < 0.0f) && n < kClipMax) {
            float t = (a.d - plane.d) / (a.d - b.d);
            PolyVertex v = a;
            v.x = a.x + t * (b.x - a.x);
            v.y = a.y + t * (b.y - a.y);
            v.z = a.z + t * (b.z - a.z);
            v.s0 = a.s0 + t * (b.s0 - a.s0);
            v.t0 = a.t0 + t * (b.t0 - a.t0);
            v.s1 = a.s1 + t * (b.s1 - a.s1);
            v.t1 = a.t1 + t * (b.t1 - a.t1);
            out[n++] = v;
        }
    }
    return n;
}

// Every corner on the inner side of (or on) every plane: the clipper keeps
// the triangle whole (a corner the clipper would drop, NaN included, fails).
static bool InsideAllPlanes(const ClipPlane* clip, const int* order, const PolyVertex* tri) {
    for (int k = 0; k < 5; k++) {
        const ClipPlane& plane = clip[order[k]];
        for (int i = 0; i < 3; i++)
            if (!(PlaneDistance(plane, tri[i]) >= plane.d)) return false;
    }
    return true;
}

static bool InsideTarget(const PolyVertex& v, float maxX, float maxY) {
    return v.sx > 0.0f && v.sx < maxX && v.sy > 0.0f && v.sy < maxY;
}

// Bresenham with both endpoints, writing only rows firstRow..endRow-1.
static void DrawLineRows(int x0, int y0, int x1, int y1, uint32_t colour, int firstRow,
                         int endRow);

// Makes room for count triangles in the frame's draw list; false when
// memory runs out (the list keeps what it held). The list grows only when a
// frame has more triangles than any frame before it.
static bool RoomForDrawItems(int count) {
    RendererState& r = Renderer;
    if (count <= r.drawCapacity) return true;
    int capacity = r.drawCapacity ? r.drawCapacity : 4096;
    while (capacity < count) capacity *= 2;
    DrawItem* items = (DrawItem*)realloc(r.drawList, sizeof(DrawItem) * (size_t)capacity);
    if (items) r.drawList = items;
    RowSpan* rows = (RowSpan*)realloc(r.drawRows, sizeof(RowSpan) * (size_t)capacity);
    if (rows) r.drawRows = rows;
    if (!items || !rows) return false;
    r.drawCapacity = capacity;
    return true;
}

static bool SharesPixels(const Image* texture, const Image& target) {
    return texture && texture->pixels == target.pixels;
}

// Draws the listed triangles, in order, into the rows y0..y1-1 of the
// target, on the set-up's cleared target and backdrop, under its overlay,
// and fades them.
// A pixel receives the same writes in the same order whatever the band, so
// every split of the rows gives the same image.
static void DrawListBand(void* context, int y0, int y1) {
    (void)context;
    const RendererState& r = Renderer;
    RasterState state = RasterStateOf(r);
    state.firstRow = y0;
    state.endRow = y1;
    Image target = r.target;
    if (r.clearTarget && target.pixels)
        memset(target.pixels + (size_t)y0 * target.width, 0,
               sizeof(uint32_t) * (size_t)(y1 - y0) * target.width);
    DrawImageRows(target, r.backdrop, y0, y1 - y0);
    for (int i = 0; i < r.drawCount; i++) {
        if (r.drawRows[i].endRow <= y0 || r.drawRows[i].firstRow >= y1) continue;
        const DrawItem& item = r.drawList[i];
        if (item.tex0) {
            if (item.tex1)
                DrawTriangleTex2(state, *item.tex0, *item.tex1, item.tri);
            else
                DrawTriangleTex(state, *item.tex0, item.tri);
        }
        if (item.outline) {
            for (int j = 0; j < 3; j++) {
                const PolyVertex& p = item.tri[j];
                const PolyVertex& q = item.tri[(j + 1) % 3];
                DrawLineRows((int)p.sx, (int)p.sy, (int)q.sx, (int)q.sy, 0xFFFFFFFFu, y0, y1);
            }
        }
    }
    DrawImageRows(target, r.overlay, y0, y1 - y0);
    if (r.fadeFactor >= 0) {
        Image rows = ImageRows(target, y0, y1 - y0);
        FadeToColor(rows, r.fadeFactor, r.fadeColour);
    }
}

static const int kPlaneOrder[5] = {4, 1, 2, 3, 0};

// The corners of sorted polygon e after clipping against every plane,
// projected: into a or b (kClipMax each), *corners pointing at them;
// returns their number.
static int ClipSorted(const RendererState& r, const SortEntry& e, PolyVertex* a, PolyVertex* b,
                      const PolyVertex** corners) {
    memcpy(a, r.pool[e.polygon].p, sizeof(PolyVertex) * 3);
    PolyVertex* in = a;
    PolyVertex* out = b;
    int n = 3;
    if (InsideAllPlanes(r.clip, kPlaneOrder, a)) {
        // What the clipper would give: the same corners, each holding its
        // distance to the last plane.
        for (int i = 0; i < 3; i++) a[i].d = PlaneDistance(r.clip[kPlaneOrder[4]], a[i]);
    } else {
        for (int plane : kPlaneOrder) {
            n = ClipPolygon(r.clip[plane], in, n, out);
            PolyVertex* t = in;
            in = out;
            out = t;
        }
    }
    for (int i = 0; i < n; i++) ProjectVertex(in[i]);
    *corners = in;
    return n;
}

// How sorted polygon e is drawn: its textures (a texture index outside the
// table fills nothing; the outline is still drawn). False: not at all.
static bool LookOf(const RendererState& r, const SortEntry& e, const Image** tex0, const Image** tex1) {
    int layer1 = r.polyTexture1[e.polygon];
    const Image* t0 = e.texture != -1 ? TextureAt(e.texture) : nullptr;
    const Image* t1 = layer1 != -1 ? TextureAt(layer1) : nullptr;
    bool fill = t0 && (layer1 == -1 || t1);
    *tex0 = fill ? t0 : nullptr;
    *tex1 = fill ? t1 : nullptr;
    return fill || e.outline;
}

// The whole fan of a clipped polygon: a triangle cut by the five planes can
// have up to eight corners, and every piece of it whose corners all lie
// strictly inside the target is drawn. Calls emit(triangle) for each, in
// order.
template <class Emit>
static void ForFanTriangles(const RendererState& r, const PolyVertex* in, int n, Emit emit) {
    const float maxX = (float)(r.target.width - 1), maxY = (float)(r.target.height - 1);
    for (int t = 0; t + 2 < n; t++) {
        const PolyVertex& p0 = in[0];
        const PolyVertex& p1 = in[t + 1];
        const PolyVertex& p2 = in[t + 2];
        if (!InsideTarget(p0, maxX, maxY) || !InsideTarget(p1, maxX, maxY) ||
            !InsideTarget(p2, maxX, maxY))
            continue;
        emit(p0, p1, p2);
    }
}

// First pass over the sorted polygons, each on its own: how many triangles
// each puts in the draw list, and whether it reads the target as a texture.
static void CountFansBand(void* context, int k0, int k1) {
    (void)context;
    const RendererState& r = Renderer;
    for (int k = k0; k < k1; k++) {
        const SortEntry& e = r.sortList[k];
        r.fanItems[k] = 0;
        r.fanFeedback[k] = 0;
        PolyVertex a[kClipMax], b[kClipMax];
        const PolyVertex* in;
        int n = ClipSorted(r, e, a, b, &in);
        const Image *tex0, *tex1;
        if (n < 3 || !LookOf(r, e, &tex0, &tex1)) continue;
        r.fanFeedback[k] = SharesPixels(tex0, r.target) || SharesPixels(tex1, r.target);
        int count = 0;
        ForFanTriangles(r, in, n, [&](const PolyVertex&, const PolyVertex&, const PolyVertex&) { count++; });
        r.fanItems[k] = count;
    }
}

// Second pass: each sorted polygon's triangles into the list from the place
// the first pass's counts give it (fanItems then holds that place).
static void ListFansBand(void* context, int k0, int k1) {
    (void)context;
    RendererState& r = Renderer;
    for (int k = k0; k < k1; k++) {
        int at = r.fanItems[k];
        int end = k + 1 < r.sortCount ? r.fanItems[k + 1] : r.drawCount;
        if (end > r.drawCount) end = r.drawCount;
        if (at >= end) continue;
        const SortEntry& e = r.sortList[k];
        PolyVertex a[kClipMax], b[kClipMax];
        const PolyVertex* in;
        int n = ClipSorted(r, e, a, b, &in);
        const Image *tex0, *tex1;
        LookOf(r, e, &tex0, &tex1);
        ForFanTriangles(r, in, n, [&](const PolyVertex& p0, const PolyVertex& p1, const PolyVertex& p2) {
            if (at >= end) return;
            DrawItem& item = r.drawList[at];
            item.tri[0] = p0;
            item.tri[1] = p1;
            item.tri[2] = p2;
            item.tex0 = tex0;
            item.tex1 = tex1;
            item.outline = e.outline;
            // Every vertex lies strictly inside the target: the fill's rows
            // run from the top vertex's row rounded up to the bottom's, the
            // edges' from the rows the vertices truncate to.
            float top = std::min(p0.sy, std::min(p1.sy, p2.sy));
            float bottom = std::max(p0.sy, std::max(p1.sy, p2.sy));
            r.drawRows[at] = {(int)top, (int)bottom + 2};
            at++;
        });
    }
}

void DrawSortedPolygons() {
    RendererState& r = Renderer;
    // First every visible triangle is clipped, projected and listed in
    // drawing order, each sorted polygon on its own on the worker pool: a
    // pass counts the triangles of each, the counts give each its place in
    // the list, a second pass fills it in. Then the list is drawn in bands
    // of rows, each band drawing every triangle that reaches it, clipped to
    // its rows.
    auto run = [&](BandFunction fn) {
        if (r.sortCount < 256)
            fn(nullptr, 0, r.sortCount);
        else
            RunBands(r.sortCount, fn, nullptr);
    };
    run(CountFansBand);
    bool feedback = false;  // a texture is the target itself: one band reads another's rows
    int total = 0;
    for (int k = 0; k < r.sortCount; k++) {
        int count = r.fanItems[k];
        r.fanItems[k] = total;
        total += count;
        feedback = feedback || r.fanFeedback[k];
    }
    // Without memory for them all, the list ends where it must.
    r.drawCount = RoomForDrawItems(total) ? total : (total < r.drawCapacity ? total : r.drawCapacity);
    run(ListFansBand);
    if (feedback)
        DrawListBand(nullptr, 0, r.target.height);
    else
        RunPixelBands(r.target.height, r.target.width, DrawListBand, nullptr);
}

void DrawLine(int x0, int y0, int x1, int y1, uint32_t colour) {
    DrawLineRows(x0, y0, x1, y1, colour, 0, Renderer.target.height);
}

static void DrawLineRows(int x0, int y0, int x1, int y1, uint32_t colour, int firstRow,
                         int endRow) {
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    bool alongX = dx >= dy;
    if (alongX ? x0 > x1 : y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    int dmaj = alongX ? dx : dy, dmin = alongX ? dy : dx;
    int minorDelta = alongX ? y1 - y0 : x1 - x0;
    int step = minorDelta > 0 ? 1 : (minorDelta < 0 ? -1 : 0);
    int err = 2 * dmin - dmaj;
    int x = x0, y = y0;
    for (int i = 0; i <= dmaj; i++) {
        if (y >= firstRow && y < endRow) PutPixel(Renderer.target, x, y, colour);
        if (alongX) x++; else y++;
        if (err < 0) {
            err += 2 * dmin;
        } else {
            if (alongX) y += step; else x += step;
            err += 2 * (dmin - dmaj);
        }
    }
}
