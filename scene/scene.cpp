/*
 * Keeps the meshes, objects, camera and texture slots of a scene, moves them by a clock in frames
 * and draws them. Update turns timeStep into frames and advances the motions; Render then tests
 * each object's window against that same clock and sends its mesh through DrawMesh into the
 * polygon pool, which is emptied first and flushed last. BindSurfaces links meshes to slots by
 * image name, so the slots have to be filled before it runs. Texture and switch settings are
 * pipeline state that outlives a draw, so DrawMesh sets each of its own anew.
 */
#include "scene/scene.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "base/workers.h"
#include "media/png.h"
#include "render3d/polygons.h"
#include "render3d/renderer.h"

int TextureEntry::LoadTexture(MemFile file) {
    Image image = DecodePNG(file);
    // DecodePNG frees the data only when it decodes; the slot consumes the
    // file either way.
    if (IsEmpty(image)) FreeMemFile(file);
    snprintf(name, sizeof(name), "%.19s", file.name);
    id = AddTexture(image.width, image.height, 4, image.pixels);
    FreeImage(image);
    return 1;
}

Mesh::~Mesh() {
    ReleaseGeometry();
    // Only the slot this mesh made is freed; lightmap may point at a slot that belongs to someone
    // else.
    delete ownLightmap;
}

void Mesh::ReleaseGeometry() {
    // frameCount is the only record of how many vertex arrays exist, so it is zeroed after this
    // loop.
    for (int f = 0; f < frameCount && frames; f++) delete[] frames[f];
    delete[] frames;
    frames = nullptr;
    delete[] triangles;
    triangles = nullptr;
    // Goes through all kMaxSurfaces lists, not just surfaceCount of them; deleting a null list
    // does nothing.
    for (int s = 0; s < kMaxSurfaces; s++) {
        delete[] surfaceTriangles[s];
        surfaceTriangles[s] = nullptr;
        surfaceTriangleCount[s] = 0;
    }
    frameCount = vertexCount = triangleCount = surfaceCount = 0;
}

namespace {

// One mesh's triangles as the bands fill them in.
struct FillJob {
    const MeshVertex* verts;      // the frame's vertices
    const MeshTriangle* triangles;  // the mesh's triangles
    TriangleInput* out;           // their records in the pool
};

// Triangles j0..j1-1, each from its own corners alone.
void FillBand(void* context, int j0, int j1) {
    // A band writes only its own records j0 to j1-1 and reads shared data that stays unchanged, so
    // bands need no locking and may run in any order.
    const FillJob& f = *(const FillJob*)context;
    for (int j = j0; j < j1; j++) {
        const MeshTriangle& t = f.triangles[j];
        TriangleInput& in = f.out[j];
        for (int k = 0; k < 3; k++) {
            const MeshVertex& v = f.verts[t.index[k]];
            // Layer-0 coordinates belong to the triangle's corner, so triangles sharing a vertex
            // can differ there; layer-1 coordinates, normal and position come from the shared
            // vertex.
            in.uv0[k][0] = ClampTexCoord(t.u[k]);
            in.uv0[k][1] = ClampTexCoord(t.v[k]);
            in.uv1[k][0] = v.s;
            in.uv1[k][1] = v.t;
            memcpy(in.normal[k], v.normal, sizeof(in.normal[k]));
            memcpy(in.pos[k], v.position, sizeof(in.pos[k]));
        }
    }
}

}  // namespace

void Mesh::DrawMesh(int frame) {
    if (frame < 0 || frame >= frameCount || !frames) return;
    // The whole mesh is drawn with the texture of surface 0, whatever its other surfaces are bound
    // to; -1 stands for no texture.
    SetTexture(surfaceCount > 0 && surfaceTexture[0] ? surfaceTexture[0]->id : -1);
    SetTexture2(lightmap ? lightmap->id : -1);
    // Both branches are needed: without the Disable, a mesh would inherit the switch from the one
    // drawn before it.
    if (envMap) Enable(R3D_ENVMAP);
    else Disable(R3D_ENVMAP);
    if (outline) Enable(R3D_OUTLINE);
    else Disable(R3D_OUTLINE);
    BeginTriangles();
    // The pool drops what does not fit: a mesh larger than what is left of
    // this frame's pool stops there.
    int room = 0;
    FillJob job{frames[frame], triangles, AddTriangles(triangleCount, &room)};
    // Small batches are filled directly: 1023 records stay in this call, 1024 go through RunBands.
    if (room < 1024)
        FillBand(&job, 0, room);
    else
        RunBands(room, FillBand, &job);
}

SceneObject::~SceneObject() { delete motion; }

Scene::Scene(SceneTextures slots) {
    if (slots == SCENE_WITH_TEXTURES) textures = new TextureEntry[kMaxTextureSlots];
    // The camera is a SceneObject outside the objects list, so Update, the destructor and the
    // snapshots each handle it separately.
    camera = new SceneObject();
    camera->position[2] = 20.0f;
    camera->fov[0] = 34.7f;
}

Scene::~Scene() {
    SceneObject* o = objects;
    while (o) {
        // The link is read before the delete, since it lies in the object being freed.
        SceneObject* n = o->next;
        delete o;
        o = n;
    }
    objects = nullptr;
    objectCount = 0;
    delete camera;
    camera = nullptr;
    Mesh* m = meshes;
    while (m) {
        Mesh* n = m->next;
        delete m;
        m = n;
    }
    meshes = nullptr;
    meshCount = 0;
    delete[] textures;
    textures = nullptr;
    // Each child is unlinked before it is deleted, so no destructor call
    // reaches further down the chain than one scene: a description of a
    // million newscene elements must not take a million stack frames.
    while (Scene* child = childScene) {
        // With a chain of A then B, this scene first takes over B, A's link is cleared, and A is
        // deleted alone; B follows in the next round.
        childScene = child->childScene;
        child->childScene = nullptr;
        delete child;
    }
}

Mesh* Scene::AddMesh() {
    Mesh* last = meshes;
    while (last && last->next) last = last->next;
    return AddMeshAfter(last);
}

Mesh* Scene::AddMeshAfter(Mesh* last) {
    Mesh* mesh = new Mesh();
    if (!last) {
        // A null last makes the new mesh the head, so passing null for a filled list would lose
        // the meshes already in it.
        meshes = mesh;
    } else {
        last->next = mesh;
        mesh->prev = last;
    }
    meshCount++;
    return mesh;
}

SceneObject* Scene::AddObject(Mesh* mesh) {
    SceneObject* last = objects;
    while (last && last->next) last = last->next;
    return AddObjectAfter(last, mesh);
}

SceneObject* Scene::AddObjectAfter(SceneObject* last, Mesh* mesh) {
    SceneObject* object = new SceneObject();
    object->mesh = mesh;
    if (!last) {
        objects = object;
    } else {
        last->next = object;
        object->prev = last;
    }
    objectCount++;
    return object;
}

void Scene::BindSurfaces(Mesh* mesh) {
    for (int i = 0; i < mesh->surfaceCount && i < kMaxSurfaces; i++) {
        for (int s = 0; textures && s < textureCount && s < kMaxTextureSlots; s++) {
            // Case is ignored and the first matching slot wins. The pointer leads into the scene's
            // own table, and a surface without a match keeps the pointer it had.
            if (strcasecmp(textures[s].name, mesh->surfaceImage[i]) == 0) {
                mesh->surfaceTexture[i] = &textures[s];
                break;
            }
        }
    }
}

void Scene::Update() {
    // At 30 fps, a timeStep of 0.04 seconds gives 1.2 frames.
    float frames = fps * timeStep;
    time += frames;
    for (SceneObject* o = objects; o; o = o->next) {
        // An object with an end advances only inside its window, so its motion clock starts when
        // the window opens. An open-ended one advances from the first Update, even while Render
        // still leaves it out. Hidden objects advance too.
        if (o->end == 0 || (o->start < time && time < o->end)) o->Advance(frames);
    }
    camera->Advance(frames);
}

void Scene::Render(const RenderSetup& setup) {
    UseRenderSetup(setup);
    ClearPolygons();
    for (SceneObject* o = objects; o; o = o->next) {
        // Both bounds are exclusive: an object with start 0 is not drawn while time is still 0.
        if (!(time > o->start && (time < o->end || o->end == 0))) continue;
        LoadIdentity();
        Rotate(o->rotation[0], o->rotation[1], o->rotation[2]);
        Translate(o->position[0], o->position[1], o->position[2]);
        // The camera's position and angles go in negated, moving the world opposite to the camera.
        // The calls build on one transform, so their order matters, and LoadIdentity keeps the
        // previous object's placement out.
        Translate(-camera->position[0], -camera->position[1], -camera->position[2]);
        Rotate(-camera->rotation[0], -camera->rotation[1], -camera->rotation[2]);
        if (!o->hidden && o->mesh) o->mesh->DrawMesh(0);
    }
    FlushPolygons();
}
