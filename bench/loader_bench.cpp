// How the content loaders scale: each loads inputs of 1x, 10x and 100x size
// (the benchmark argument is the item count) next to a memcpy of the input
// in the same iteration (counters memcpy_ns and ratio, see
// against_memcpy.h), plus ns_per_item. A loader that is linear in its input
// keeps ns_per_item (and ratio) about the same from 1x to 100x; one that
// walks a list per item grows it tenfold per step.
// - a SMOT motion file of N keys;
// - a scene description with N key elements in one object, N objects, N
//   newscene elements (with the heap each costs), and N spheres with an
//   object naming the last one;
// - an LWO2 mesh of N points with a UV map (about 2N triangles);
// - N loads from a data pack of N entries.
// Also one frame's DrawMesh of a mesh of 1,000,000 triangles, of which the
// polygon pool takes 32,000.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/against_memcpy.h"
#include "driver/demo.h"
#include "base/msgbox.h"
#include "media/datapack.h"
#include "render3d/polygons.h"
#include "render3d/renderer.h"
#include "scene/scene.h"
#include "tools/content/scene_writers.h"

namespace {

MemFile CopyToMemFile(const char* name, const std::string& bytes) {
    MemFile f;
    snprintf(f.name, sizeof(f.name), "%s", name);
    f.data = (unsigned char*)malloc(bytes.size());
    memcpy(f.data, bytes.data(), bytes.size());
    f.size = (int)bytes.size();
    return f;
}

// The loaders' status lines (one per mesh) would fill the report.
struct QuietStdout {
    QuietStdout() {
        fflush(stdout);
        saved = dup(1);
        FILE* null = fopen("/dev/null", "w");
        dup2(fileno(null), 1);
        fclose(null);
    }
    ~QuietStdout() {
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
    int saved;
};

// The loader's time per item, from the counters RunAgainstMemcpy leaves.
void PerItem(benchmark::State& state, int items) {
    state.counters["items"] = items;
    state.counters["ns_per_item"] =
        state.counters["ratio"].value * state.counters["memcpy_ns"].value / (double)items;
}

// Times fn(file) on a fresh copy of bytes per iteration. One untimed load
// first, and freed memory kept by the allocator: the largest inputs run a
// single iteration, which would otherwise also time the kernel handing out
// fresh pages (tens of microseconds per scene on a busy machine) instead of
// the loader.
template <class Load>
void RunLoad(benchmark::State& state, const char* name, const std::string& bytes, Load load) {
    MessageBoxesEnabled = 0;
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    MemFile file;
    {
        QuietStdout quiet;
        load(CopyToMemFile(name, bytes));
        RunAgainstMemcpy(
            state, bytes.size(), [&] { file = CopyToMemFile(name, bytes); }, [&] { load(file); });
    }
    state.counters["bytes"] = (double)bytes.size();
    PerItem(state, (int)state.range(0));
}

// Inputs are made once per size and kept.
const std::string& Cached(const std::string& key, std::string (*make)(int), int n) {
    static std::map<std::string, std::string> cache;
    std::string k = key + std::to_string(n);
    auto it = cache.find(k);
    if (it == cache.end()) it = cache.emplace(k, make(n)).first;
    return it->second;
}

// "SMOT" version 2 with n 92-byte records (written here: the content
// tool's writer is not part of this binary).
std::string MotionFile(int n) {
    std::string s("SMOT\x02\0\0\0", 8);
    auto put32 = [&s](uint32_t v) {
        for (int i = 0; i < 4; i++) s += (char)((v >> (8 * i)) & 0xFF);
    };
    auto putFloat = [&put32](float f) {
        uint32_t bits;
        memcpy(&bits, &f, sizeof(bits));
        put32(bits);
    };
    put32((uint32_t)n);
    put32(0);
    for (int i = 0; i < n; i++) {
        put32((uint32_t)i);
        for (int c = 0; c < 9; c++) putFloat(c >= 6 ? 1.0f : (float)((i + c) % 17));
        s.append(12 * 3 + 16, '\0');
    }
    return s;
}

void BM_LoadMotionKeys(benchmark::State& state) {
    RunLoad(state, "long.mot", Cached("mot", MotionFile, (int)state.range(0)), [](MemFile f) {
        SceneObject object;
        object.LoadMotion(f);
        benchmark::DoNotOptimize(object.motion);
    });
}
BENCHMARK(BM_LoadMotionKeys)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

const char* kSphere = "<CreateSphere name=\"ball\" radius=\"1\" slices=\"4\"/>\r\n";

std::string KeysXML(int n) {
    std::string s = "<demo>\r\n";
    s += kSphere;
    s += "<object name=\"o\" mesh=\"ball\">\r\n";
    for (int i = 0; i < n; i++)
        s += "<key time=\"" + std::to_string(i) + "\" pos_x=\"" + std::to_string(i % 9) +
             "\" rot_y=\"2\"/>\r\n";
    return s + "</object>\r\n</demo>\r\n";
}

std::string ObjectsXML(int n) {
    std::string s = "<demo>\r\n";
    s += kSphere;
    for (int i = 0; i < n; i++) s += "<object name=\"o" + std::to_string(i) + "\" mesh=\"ball\"/>\r\n";
    return s + "</demo>\r\n";
}

std::string ScenesXML(int n) {
    std::string s = "<demo>\r\n";
    s += kSphere;
    s += "<object name=\"o\" mesh=\"ball\"/>\r\n";
    for (int i = 0; i < n; i++) s += "<newscene fps=\"25\"/>\r\n";
    return s + "</demo>\r\n";
}

// n meshes, then n objects that each name the last mesh: a walk of the
// mesh list per object would cost n x n.
std::string MeshesXML(int n) {
    std::string s = "<demo>\r\n";
    for (int i = 0; i < n; i++)
        s += "<CreateSphere name=\"m" + std::to_string(i) + "\" radius=\"1\" slices=\"3\"/>\r\n";
    std::string last = "m" + std::to_string(n - 1);
    for (int i = 0; i < n; i++) s += "<object name=\"o\" mesh=\"" + last + "\"/>\r\n";
    return s + "</demo>\r\n";
}

void LoadScene(MemFile f) {
    Scene* scene = new Scene();
    scene->LoadXML(f, 0);
    benchmark::DoNotOptimize(scene->objects);
    delete scene;
}

void BM_LoadXMLKeys(benchmark::State& state) {
    RunLoad(state, "keys.xml", Cached("keys", KeysXML, (int)state.range(0)), LoadScene);
}
BENCHMARK(BM_LoadXMLKeys)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LoadXMLObjects(benchmark::State& state) {
    RunLoad(state, "objects.xml", Cached("objects", ObjectsXML, (int)state.range(0)), LoadScene);
}
BENCHMARK(BM_LoadXMLObjects)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Also the heap a newscene element costs while its scene is held
// (heap_bytes_per_item): a few hundred bytes, not a table of texture slots.
void BM_LoadXMLNewScenes(benchmark::State& state) {
    const std::string& bytes = Cached("scenes", ScenesXML, (int)state.range(0));
    RunLoad(state, "scenes.xml", bytes, LoadScene);
    MemFile file = CopyToMemFile("scenes.xml", bytes);
    QuietStdout quiet;
    Scene* scene = new Scene();
    size_t before = mallinfo2().uordblks;
    scene->LoadXML(file, 0);
    // LoadXML frees the description's own bytes, counted in `before`.
    size_t held = mallinfo2().uordblks + bytes.size() - before;
    delete scene;
    state.counters["heap_bytes_per_item"] = (double)held / (double)state.range(0);
}
BENCHMARK(BM_LoadXMLNewScenes)->Arg(200)->Arg(2000)->Arg(20000)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LoadXMLMeshLookups(benchmark::State& state) {
    RunLoad(state, "meshes.xml", Cached("meshes", MeshesXML, (int)state.range(0)), LoadScene);
}
BENCHMARK(BM_LoadXMLMeshLookups)->Arg(300)->Arg(3000)->Arg(30000)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A strip of n points (two rows) with one UV map of n entries, in reverse
// vertex order so that a search from the map's start walks far.
std::string UVStripLWO2(int n) {
    LWO2Model m;
    int half = n / 2;
    for (int r = 0; r < 2; r++)
        for (int i = 0; i < half; i++) m.points.push_back({(float)i, (float)r, 0});
    for (int i = 0; i + 1 < half; i++)
        m.polygons.push_back({{i, i + 1, half + i + 1, half + i}, 0});
    LWO2UVMap uv{"uv", {}};
    for (int v = 2 * half - 1; v >= 0; v--)
        uv.entries.push_back({v, (float)(v % half) / (float)half, (float)(v / half)});
    m.uvMaps.push_back(uv);
    m.surfaces.push_back({"strip", "uv", "strip.png"});
    std::vector<uint8_t> b = WriteLWO2(m);
    return std::string(b.begin(), b.end());
}

void BM_LoadLWO2UVs(benchmark::State& state) {
    RunLoad(state, "strip.lwo", Cached("lwo", UVStripLWO2, (int)state.range(0)), [](MemFile f) {
        Mesh mesh;
        mesh.LoadLWO2(f);
        benchmark::DoNotOptimize(mesh.triangles);
    });
}
BENCHMARK(BM_LoadLWO2UVs)->Arg(300)->Arg(3000)->Arg(30000)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// n loads from an archive of n entries (the archive is written once per
// size into the temporary folder).
void BM_PackLoads(benchmark::State& state) {
    int n = (int)state.range(0);
    char path[64];
    snprintf(path, sizeof(path), "/tmp/vormark-bench-%d-%d.pak", (int)getpid(), n);
    zipFile zf = zipOpen(path, APPEND_STATUS_CREATE);
    if (!zf) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    std::vector<std::string> names;
    size_t bytes = 0;
    for (int i = 0; i < n; i++) {
        names.push_back("f" + std::to_string(i) + ".mot");
        std::string data = "entry " + std::to_string(i);
        bytes += data.size();
        zip_fileinfo info;
        memset(&info, 0, sizeof(info));
        zipOpenNewFileInZip(zf, names.back().c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0);
        zipWriteInFileInZip(zf, data.data(), (unsigned)data.size());
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
    DataPack pack;
    if (!pack.Open(path)) {
        state.SkipWithError("cannot open the archive");
        return;
    }
    RunAgainstMemcpy(state, bytes, [&] {
        for (const std::string& name : names) {
            MemFile f = pack.Load(name.c_str());
            benchmark::DoNotOptimize(f.data);
            FreeMemFile(f);
        }
    });
    unlink(path);
    PerItem(state, n);
}
BENCHMARK(BM_PackLoads)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One frame's submission of a mesh of a million triangles: only the pool's
// 32,000 can be drawn.
void BM_DrawMeshMillionTriangles(benchmark::State& state) {
    if (!Screen.pixels) Screen = AllocImage(640, 480);
    InitRenderer();
    static Mesh mesh;
    if (!mesh.frames) {
        const int distinct = 10000;
        mesh.frameCount = 1;
        mesh.vertexCount = 3 * distinct;
        mesh.triangleCount = 1000000;
        mesh.frames = new MeshVertex*[1];
        mesh.frames[0] = new MeshVertex[3 * distinct]();
        for (int i = 0; i < 3 * distinct; i++) {
            mesh.frames[0][i].position[0] = (float)(i % 3);
            mesh.frames[0][i].position[1] = (float)(i % 2);
        }
        mesh.triangles = new MeshTriangle[mesh.triangleCount]();
        for (int j = 0; j < mesh.triangleCount; j++)
            for (int k = 0; k < 3; k++)
                mesh.triangles[j].index[k] = (int16_t)(3 * (j % distinct) + k);
    }
    size_t bytes = (size_t)R3D_MAX_POLYGONS * sizeof(Polygon);
    fflush(stderr);
    RunAgainstMemcpy(state, bytes, [&] {
        ClearPolygons();
        LoadIdentity();
        Translate(0, 0, -40);
        mesh.DrawMesh(0);
        benchmark::DoNotOptimize(Renderer.pool);
    });
    state.counters["triangles"] = mesh.triangleCount;
}
BENCHMARK(BM_DrawMeshMillionTriangles)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
