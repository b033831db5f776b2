// Scene content through the scene loaders: LWO2 meshes, SMOT motion files
// and XML scene descriptions.
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "media/datapack.h"
#include "base/debug_log.h"
#include "scene/scene.h"
#include "tools/inspect/inspect.h"

static const char* OrDash(const char* s) { return s && *s ? s : "-"; }

int InspectLWO2(const char* path) {
    DebugLogEnabled = 1;  // the chunk counts too, beside the reasons for a refusal
    Mesh mesh;
    LWO2Summary info;
    int ok = mesh.LoadLWO2(ReadWholeFile(path), &info);
    DebugLogEnabled = 0;
    if (!ok) {
        printf("  error: refused by the LWO2 loader\n");
        return 1;
    }
    printf("points %d vertices %d triangles %d surfaces %d\n", info.points, mesh.vertexCount,
           mesh.triangleCount, mesh.surfaceCount);
    for (int s = 0; s < mesh.surfaceCount; s++)
        printf("surface %s triangles %d uv %s image %s\n", OrDash(info.surfaceName[s]),
               mesh.surfaceTriangleCount[s], OrDash(info.uvMapName[s]),
               OrDash(mesh.surfaceImage[s]));
    return 0;
}

static void PrintKey(const char* which, const MotionKey* p, const MotionKey* r,
                     const MotionKey* s) {
    printf("%s time %d pos %g %g %g rot %g %g %g scale %g %g %g\n", which, p->time, p->value[0],
           p->value[1], p->value[2], r->value[0], r->value[1], r->value[2], s->value[0],
           s->value[1], s->value[2]);
}

int InspectMotion(const char* path) {
    SceneObject object;
    if (!object.LoadMotion(ReadWholeFile(path))) {
        printf("  error: refused by the motion loader\n");
        return 1;
    }
    const Motion* m = object.motion;
    printf("motion keys %d\n", m->position.count);
    if (m->position.count == 0) return 0;
    const MotionKey *p = m->position.first, *r = m->rotation.first, *s = m->scale.first;
    PrintKey("first", p, r, s);
    while (p->next) p = p->next, r = r->next, s = s->next;
    PrintKey("last", p, r, s);
    return 0;
}

// A description is loaded in this process: the loader returns its errors.
// The names it refers to are looked up beside the file (loose files) and in
// a data.pak there, so the working folder and the data pack are changed for
// the load and put back afterwards.
int InspectXML(const char* path) {
    MemFile file = ReadWholeFile(path);
    std::error_code failed;
    std::filesystem::path home = std::filesystem::current_path(failed);
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    if (!failed && !dir.empty()) std::filesystem::current_path(dir, failed);
    if (failed) {
        FreeMemFile(file);
        printf("  error: cannot go to the folder of %s\n", path);
        return 1;
    }
    // The process's pack goes aside; the load's pack is released with `aside`.
    DataPack aside;
    auto swapPacks = [&aside] {
        std::swap(aside.zip, Pack.zip);
        std::swap(aside.isOpen, Pack.isOpen);
        std::swap(aside.index, Pack.index);
    };
    swapPacks();
    Pack.Open("data.pak");
    // The loader's progress lines go to stderr; stdout keeps the summary.
    fflush(stdout);
    int out = dup(1);
    dup2(2, 1);
    Scene scene;
    XmlError error = scene.LoadXML(file, 0);
    fflush(stdout);
    dup2(out, 1);
    close(out);
    swapPacks();
    std::filesystem::current_path(home, failed);
    if (error.kind != XML_NO_ERROR) {
        printf("  error: refused by the scene loader at line %d: %s\n", error.line, error.text);
        return 1;
    }
    for (Mesh* m = scene.meshes; m; m = m->next)
        printf("mesh %s vertices %d triangles %d\n", OrDash(m->name), m->vertexCount,
               m->triangleCount);
    for (SceneObject* o = scene.objects; o; o = o->next)
        printf("object %s mesh %s keys %d\n", OrDash(o->name),
               OrDash(o->mesh ? o->mesh->name : ""), o->motion ? o->motion->KeyCount() : 0);
    printf("camera keys %d\n", scene.camera->motion ? scene.camera->motion->KeyCount() : 0);
    return 0;
}
