// Per-frame scene costs next to a memcpy of a comparable number of bytes in
// the same iteration (counters memcpy_ns and ratio, see against_memcpy.h):
// - DrawMesh submitting a 14400-triangle sphere into the polygon pool, against
//   copying the pool bytes it fills;
// - Advance on an object with 64-key TCB position, rotation and scale tracks,
//   against copying those keys;
// - Advance on tracks of 64 and of 1,000,000 keys, against the same memcpy;
// - LoadLWO2 of a 2048-point grid mesh (load time, with the all-pairs vertex
//   normal pass), against copying the file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench/against_memcpy.h"
#include "driver/demo.h"
#include "render3d/polygons.h"
#include "render3d/renderer.h"
#include "scene/scene.h"
#include "tools/content/scene_writers.h"

namespace {

void StartPipeline() {
    static bool started = false;
    if (started) return;
    started = true;
    if (!Screen.pixels) Screen = AllocImage(640, 480);
    InitRenderer();
}

void BM_DrawMeshSubmit(benchmark::State& state) {
    StartPipeline();
    static Mesh sphere;
    if (!sphere.frames) sphere.CreateSphere(10.0, 120);  // 14400 triangles
    size_t bytes = (size_t)sphere.triangleCount * sizeof(Polygon);
    RunAgainstMemcpy(state, bytes, [&] {
        ClearPolygons();
        LoadIdentity();
        Translate(0, 0, -40);
        sphere.DrawMesh(0);
        benchmark::DoNotOptimize(Renderer.pool);
    });
    state.counters["triangles"] = sphere.triangleCount;
}
BENCHMARK(BM_DrawMeshSubmit)->UseManualTime();

void BM_AdvanceTCB(benchmark::State& state) {
    const int keys = 64;
    SceneObject object;
    object.motion = new Motion();
    MotionChannel* channels[3] = {&object.motion->position, &object.motion->rotation,
                                  &object.motion->scale};
    for (MotionChannel* c : channels)
        for (int k = 0; k < keys; k++) {
            MotionKey* key = Motion::AddKey(*c);
            key->time = k * 10;
            key->curve = CURVE_TCB;
            key->value[0] = (float)(k % 7);
            key->value[1] = (float)(k % 5);
            key->value[2] = (float)(k % 3);
            key->tension = 0.1f;
        }
    size_t bytes = 3 * keys * sizeof(MotionKey);
    RunAgainstMemcpy(state, bytes, [&] {
        object.Advance(0.37f);
        if (object.clock > keys * 10) object.clock = 0;
        benchmark::DoNotOptimize(object.position);
    });
}
BENCHMARK(BM_AdvanceTCB)->UseManualTime();

// One frame's Advance on an object whose position, rotation and scale
// tracks hold state.range(0) TCB keys each, the clock moving one frame per
// iteration across the whole track. The memcpy is the same for every key
// count (the bytes of 64 keys per channel), so the ratios of a normal
// track and of a million keys compare directly: a frame finds its segment
// by a binary search, so the cost grows with the logarithm of the keys.
void BM_AdvanceKeys(benchmark::State& state) {
    const int keys = (int)state.range(0);
    SceneObject object;
    object.motion = new Motion();
    MotionChannel* channels[3] = {&object.motion->position, &object.motion->rotation,
                                  &object.motion->scale};
    for (MotionChannel* c : channels)
        for (int k = 0; k < keys; k++) {
            MotionKey* key = Motion::AddKey(*c);
            key->time = k * 2;
            key->curve = CURVE_TCB;
            key->value[0] = (float)(k % 7);
            key->value[1] = (float)(k % 5);
            key->value[2] = (float)(k % 3);
            key->tension = 0.1f;
        }
    object.Advance(0);  // the lookup is made once, when the scene first plays
    const float end = (float)keys * 2;
    size_t bytes = 3 * 64 * sizeof(MotionKey);
    RunAgainstMemcpy(state, bytes, [&] {
        object.Advance(1.0f);
        if (object.clock >= end) object.clock -= end;
        benchmark::DoNotOptimize(object.position);
    });
    state.counters["keys"] = keys;
}
BENCHMARK(BM_AdvanceKeys)->Arg(64)->Arg(1000000)->UseManualTime();

void BM_LoadLWO2Grid(benchmark::State& state) {
    const int side = 32;  // 32 x 64 points, 31 x 63 quads
    LWO2Model model;
    for (int j = 0; j < 2 * side; j++)
        for (int i = 0; i < side; i++) model.points.push_back({(float)i, (float)j, 0});
    for (int j = 0; j + 1 < 2 * side; j++)
        for (int i = 0; i + 1 < side; i++) {
            int a = j * side + i;
            model.polygons.push_back({{a, a + 1, a + side + 1, a + side}, 0});
        }
    model.surfaces.push_back({"grid", "", ""});
    std::vector<uint8_t> bytes = WriteLWO2(model);
    MemFile file;
    RunAgainstMemcpy(
        state, bytes.size(),
        [&] {
            file = MemFile();
            file.data = (unsigned char*)malloc(bytes.size());
            memcpy(file.data, bytes.data(), bytes.size());
            file.size = (int)bytes.size();
        },
        [&] {
            Mesh mesh;
            mesh.LoadLWO2(file);
            benchmark::DoNotOptimize(mesh.frames);
        });
    state.counters["points"] = (double)model.points.size();
}
BENCHMARK(BM_LoadLWO2Grid)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
