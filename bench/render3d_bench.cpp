// Fill rate of the 3D pipeline on a mesh of a few thousand textured
// triangles covering a 640x480 or 1280x1024 target, each timed in the same
// iteration next to SDL2's software renderer (SDL_RenderGeometry) drawing
// the same triangles. Counters: MPps (ours, megapixels per second),
// sdl_MPps, and ratio = MPps / sdl_MPps (above 1: we are faster).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "driver/demo.h"
#include "media/compose.h"
#include "render3d/polygons.h"
#include "render3d/raster.h"
#include "render3d/raster_setup.h"
#include "render3d/renderer.h"

namespace {

constexpr int kCols = 48, kRows = 36;  // 3456 triangles

struct Mesh {
    int width, height;
    Image texture;                   // 256x256, alpha 0x80 for the blend cases
    std::vector<PolyVertex> tris;    // screen space, 3 per triangle
    std::vector<SDL_Vertex> sdl;     // the same triangles for SDL
    std::vector<SpanParams> spans1;  // span parameters as the set-up makes them
    std::vector<SpanParams> spans2;
    long pixels = 0;                 // covered pixels per pass
};

std::vector<SpanParams>* gCapture;
void Capture(SpanParams p) { gCapture->push_back(p); }

// A grid over the target with jittered inner vertices, the texture spread
// once over the whole grid.
Mesh MakeMesh(int width, int height) {
    Mesh m;
    m.width = width;
    m.height = height;
    m.texture = AllocImage(256, 256);
    std::mt19937 rng(5);
    for (int i = 0; i < 256 * 256; i++) m.texture.pixels[i] = (rng() & 0x00FFFFFF) | 0x80000000u;
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    std::vector<PolyVertex> grid((kCols + 1) * (kRows + 1));
    for (int j = 0; j <= kRows; j++)
        for (int i = 0; i <= kCols; i++) {
            bool inner = i > 0 && j > 0 && i < kCols && j < kRows;
            float cw = (width - 4.0f) / kCols, ch = (height - 4.0f) / kRows;
            PolyVertex& v = grid[j * (kCols + 1) + i];
            v = PolyVertex{};
            v.sx = 1.5f + i * cw + (inner ? jitter(rng) * cw : 0);
            v.sy = 1.5f + j * ch + (inner ? jitter(rng) * ch : 0);
            v.s0 = v.s1 = 255.0f * i / kCols;
            v.t0 = v.t1 = 255.0f * j / kRows;
        }
    for (int j = 0; j < kRows; j++)
        for (int i = 0; i < kCols; i++) {
            const PolyVertex& a = grid[j * (kCols + 1) + i];
            const PolyVertex& b = grid[j * (kCols + 1) + i + 1];
            const PolyVertex& c = grid[(j + 1) * (kCols + 1) + i + 1];
            const PolyVertex& d = grid[(j + 1) * (kCols + 1) + i];
            for (const PolyVertex* v : {&a, &b, &c, &a, &c, &d}) m.tris.push_back(*v);
        }
    for (const PolyVertex& v : m.tris) {
        SDL_Vertex s;
        s.position = {v.sx, v.sy};
        s.color = {255, 255, 255, 255};
        s.tex_coord = {v.s0 / 256.0f, v.t0 / 256.0f};
        m.sdl.push_back(s);
    }
    for (size_t t = 0; t < m.tris.size(); t += 3) {
        gCapture = &m.spans1;
        RasterizeTriangle<false>(RasterStateOf(Renderer), &m.tris[t], m.texture, m.texture, Capture);
        gCapture = &m.spans2;
        RasterizeTriangle<true>(RasterStateOf(Renderer), &m.tris[t], m.texture, m.texture, Capture);
    }
    return m;
}

// The pipeline drawing into its own target, restored afterwards.
struct Target {
    Image saved = Screen;
    Target(int w, int h) {
        Screen = AllocImage(w, h);
        FillImage(Screen, 0);
        InitRenderer();
        Enable(R3D_TEXTURE);
    }
    ~Target() {
        FreeImage(Screen);
        Screen = saved;
        InitRenderer();
    }
};

long CountCovered(const Mesh& m) {
    FillImage(Screen, 0);
    SetRenderParam(R3D_BLEND_MODE, R3D_COPY);
    for (size_t t = 0; t < m.tris.size(); t += 3) DrawTriangleTex(RasterStateOf(Renderer), m.texture, &m.tris[t]);
    long n = 0;
    for (long i = 0; i < (long)m.width * m.height; i++) n += Screen.pixels[i] != 0;
    return n;
}

struct Peer {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Peer(const Mesh& m, bool blend) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, m.width, m.height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        SDL_Surface* tex = SDL_CreateRGBSurfaceWithFormatFrom(m.texture.pixels, 256, 256, 32, 1024,
                                                              SDL_PIXELFORMAT_ARGB8888);
        if (renderer && tex) texture = SDL_CreateTextureFromSurface(renderer, tex);
        SDL_FreeSurface(tex);
        if (texture) SDL_SetTextureBlendMode(texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    }
    ~Peer() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    bool ok() const { return texture != nullptr; }
    void Draw(const Mesh& m) {
        SDL_RenderGeometry(renderer, texture, m.sdl.data(), (int)m.sdl.size(), nullptr, 0);
        SDL_RenderFlush(renderer);
    }
};

const int kSizes[2][2] = {{640, 480}, {1280, 1024}};

// Runs ours and the peer in every iteration and reports both fill rates.
template <class Ours>
void RunAgainstSDL(benchmark::State& state, const Mesh& m, bool blend, Ours ours) {
    typedef std::chrono::steady_clock Clock;
    Peer peer(m, blend);
    if (!peer.ok()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    double oursSeconds = 0, sdlSeconds = 0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        ours();
        benchmark::ClobberMemory();
        Clock::time_point t1 = Clock::now();
        peer.Draw(m);
        benchmark::ClobberMemory();
        Clock::time_point t2 = Clock::now();
        double o = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += o;
        sdlSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(o);
    }
    double mp = (double)m.pixels * (double)state.iterations() / 1e6;
    state.counters["MPps"] = oursSeconds > 0 ? mp / oursSeconds : 0;
    state.counters["sdl_MPps"] = sdlSeconds > 0 ? mp / sdlSeconds : 0;
    state.counters["ratio"] = oursSeconds > 0 ? sdlSeconds / oursSeconds : 0;
    state.counters["triangles"] = (double)m.tris.size() / 3;
}

// range(0): 0 SpanTexCopy, 1 SpanTexBlend, 2 SpanTex2Copy, 3 SpanTex2Blend
// range(1): size index. The span routines alone, on the set-up's parameters.
void BM_Span(benchmark::State& state) {
    int routine = (int)state.range(0);
    const int* size = kSizes[state.range(1)];
    Target target(size[0], size[1]);
    Mesh m = MakeMesh(size[0], size[1]);
    m.pixels = CountCovered(m);
    bool blend = routine & 1, two = routine >= 2;
    SetRenderParam(R3D_BLEND_MODE, blend ? R3D_ALPHA : R3D_COPY);
    SetRenderParam(R3D_LAYER_COMBINE, R3D_MODULATE);
    void (*span)(SpanParams) = two ? (blend ? SpanTex2Blend : SpanTex2Copy)
                                   : (blend ? SpanTexBlend : SpanTexCopy);
    std::vector<SpanParams> spans = two ? m.spans2 : m.spans1;
    for (SpanParams& p : spans) p.state = RasterStateOf(Renderer);  // the modes just set
    static const char* names[] = {"SpanTexCopy", "SpanTexBlend", "SpanTex2Copy", "SpanTex2Blend"};
    state.SetLabel(names[routine]);
    RunAgainstSDL(state, m, blend, [&] {
        for (const SpanParams& p : spans) span(p);
    });
    FreeImage(m.texture);
}

// Whole triangles (set-up and spans), the way the flush calls them.
void BM_Triangles(benchmark::State& state) {
    int routine = (int)state.range(0);
    const int* size = kSizes[state.range(1)];
    Target target(size[0], size[1]);
    Mesh m = MakeMesh(size[0], size[1]);
    m.pixels = CountCovered(m);
    bool blend = routine & 1, two = routine >= 2;
    SetRenderParam(R3D_BLEND_MODE, blend ? R3D_ALPHA : R3D_COPY);
    static const char* names[] = {"DrawTriangleTex copy", "DrawTriangleTex blend",
                                  "DrawTriangleTex2 copy", "DrawTriangleTex2 blend"};
    state.SetLabel(names[routine]);
    RunAgainstSDL(state, m, blend, [&] {
        for (size_t t = 0; t < m.tris.size(); t += 3) {
            if (two)
                DrawTriangleTex2(RasterStateOf(Renderer), m.texture, m.texture, &m.tris[t]);
            else
                DrawTriangleTex(RasterStateOf(Renderer), m.texture, &m.tris[t]);
        }
    });
    FreeImage(m.texture);
}

// The whole FlushPolygons for the same grid submitted in camera space:
// projection, culling, sort, clipping, fan and one-layer copy fill.
void BM_FlushPolygons(benchmark::State& state) {
    const int* size = kSizes[state.range(0)];
    Target target(size[0], size[1]);
    Mesh m = MakeMesh(size[0], size[1]);
    m.pixels = CountCovered(m);
    SetRenderParam(R3D_BLEND_MODE, R3D_COPY);
    int tex = AddTexture(256, 256, 4, m.texture.pixels);
    SetTexture(tex);
    LoadIdentity();
    ClearPolygons();
    BeginTriangles();
    // Back from screen to the virtual frame at depth 256 (focal length 256).
    for (const PolyVertex& v : m.tris) {
        TexCoord(v.s0 / 255.0f, v.t0 / 255.0f);
        Normal(0, 0, -1);
        Vertex(v.sx / Renderer.scaleX - 160.0f, v.sy / Renderer.scaleY - 120.0f, 256.0f);
    }
    RunAgainstSDL(state, m, false, [&] { FlushPolygons(); });
    state.counters["drawn"] = Renderer.sortCount;
    FreeImage(m.texture);
}

}  // namespace

BENCHMARK(BM_Span)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Triangles)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlushPolygons)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
