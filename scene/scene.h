// The scene model: meshes, placed objects, one camera, a clock in frames and
// 256 texture slots. A demo part fills a scene once (texture slots, then
// LoadXML), then every frame writes timeStep, calls Update, changes what it
// needs directly in the records and calls Render with its render set-up.
#pragma once
#include <cstdint>

#include "media/memfile.h"
#include "render3d/renderer.h"
#include "scene/motion.h"
#include "scene/xml_error.h"

constexpr int kMaxSurfaces = 20;
constexpr int kMaxTextureSlots = 256;
constexpr int kMaxMeshVertices = 32767;  // MeshTriangle holds 16-bit signed indices
// A mesh file of more triangles is refused: twice the vertex limit, about
// what a closed mesh of that many vertices has, and twice what one frame's
// polygon pool can draw. It bounds what a file can make the loader allocate.
constexpr int kMaxMeshTriangles = 65536;

// One texture slot: a texture of the pipeline's table and the image it came from.
struct TextureEntry {
    int id = 0;          // index in the pipeline's texture table
    char name[20] = {};  // image file name, at most 19 characters

    // Decodes a PNG, registers it with the pipeline and fills the slot.
    // Always returns 1: an image that does not decode becomes a 0x0 texture.
    // A name longer than 19 characters is cut to 19, as are the surface
    // image names of LWO2 meshes, so binding by name keeps working.
    int LoadTexture(MemFile file);
};

struct MeshVertex {
    float position[3];
    float normal[3];  // unit length
    float s, t;       // layer-1 (lightmap) coordinates; 0 where no map covers the vertex
};

struct MeshTriangle {
    int16_t index[3];  // corner vertex indices
    float u[3];        // layer-0 coordinates per corner
    float v[3];
    float normal[3];   // unit face normal (LWO2 meshes only)
};

// Extra facts an LWO2 load can report, for tools that show what a file holds.
struct LWO2Summary {
    int points = 0;
    int polygons = 0;
    char surfaceName[kMaxSurfaces][64] = {};
    char uvMapName[kMaxSurfaces][64] = {};
};

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    int vertexCount = 0;
    int triangleCount = 0;
    int frameCount = 0;
    int surfaceCount = 0;
    char name[24] = {};
    MeshTriangle* triangles = nullptr;
    MeshVertex** frames = nullptr;  // frameCount frames of vertexCount vertices
    int* surfaceTriangles[kMaxSurfaces] = {};
    int surfaceTriangleCount[kMaxSurfaces] = {};
    TextureEntry* surfaceTexture[kMaxSurfaces] = {};  // not owned
    char surfaceImage[kMaxSurfaces][20] = {};
    TextureEntry* lightmap = nullptr;  // not owned
    Mesh* next = nullptr;
    Mesh* prev = nullptr;
    int envMap = 0;
    int outline = 0;
    // The slot a loadlwo element's lightmap attribute made; released with
    // the mesh even after a demo part points lightmap elsewhere.
    TextureEntry* ownLightmap = nullptr;

    // LWO2 file to mesh; consumes the file. 1 when the mesh has vertices
    // and triangles; 0 (and an empty mesh) when the file is refused.
    int LoadLWO2(MemFile file, LWO2Summary* summary = nullptr);
    void ComputeNormals();
    // UV sphere; 0 (mesh untouched) when the slice count is below 3 or the
    // sphere would need more than kMaxMeshVertices vertices.
    int CreateSphere(double radius, int slices);
    // Submits vertex frame `frame` to the pipeline.
    void DrawMesh(int frame);
    // Frees vertex frames, triangles and surface lists; back to all zero
    // (links and name kept).
    void ReleaseGeometry();
};

// A double from outside data as a float: values beyond the float range are
// held at the largest finite float of their sign, and a NaN becomes 0, so
// nothing read from a description makes a mesh, key or camera infinite or
// NaN.
inline float NarrowToFloat(double v) {
    if (v != v) return 0.0f;
    if (v > 3.4028234663852886e38) return 3.4028234663852886e38f;
    if (v < -3.4028234663852886e38) return -3.4028234663852886e38f;
    return (float)v;
}

// Vertex count of a sphere of n slices (n / 2 rings of 2 (n + 1) vertices),
// in 64 bits so that any int n can be checked.
inline long long SphereVertexCount(int slices) {
    return 2LL * (slices / 2) * ((long long)slices + 1);
}

// The fields Update writes every frame, and hidden, are the object's motion
// state: scene/scene_snapshot.h saves and restores them (a new field that
// changes per frame goes there too).
struct SceneObject {
    SceneObject() = default;
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Mesh* mesh = nullptr;  // not owned
    float position[3] = {};
    float rotation[3] = {};  // degrees
    float scale[3] = {};
    float alpha[3] = {};
    float fov[3] = {};
    float start = 0;  // window in frames of scene time
    float end = 0;    // 0: open-ended
    Motion* motion = nullptr;  // owned
    float clock = 0;  // motion clock in frames
    char name[20] = {};
    SceneObject* next = nullptr;
    SceneObject* prev = nullptr;
    int hidden = 0;

    // clock += frames, then the motion's channels are written into the fields.
    void Advance(float frames);
    // Makes a SMOT motion file the object's motion; consumes the file.
    // 0 (with a message box, motion unchanged) when the file is refused;
    // 0 without a box for a file whose load said why it has no data
    // (MemFile::fault).
    int LoadMotion(MemFile file);
    // Replaces the motion, releasing the previous one.
    void SetMotion(Motion* m);
};

// Whether a scene gets its table of texture slots: every scene a part
// fills does; a scene a newscene element makes does not, since no part
// shows it or gives it textures, and the table (kMaxTextureSlots entries)
// would otherwise make each newscene element of a description cost
// kilobytes.
enum SceneTextures { SCENE_WITH_TEXTURES, SCENE_WITHOUT_TEXTURES };

class Scene {
public:
    explicit Scene(SceneTextures slots = SCENE_WITH_TEXTURES);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Mesh* meshes = nullptr;
    int meshCount = 0;
    SceneObject* objects = nullptr;
    int objectCount = 0;
    SceneObject* camera = nullptr;  // owned
    float fps = 30.0f;
    float time = 0;      // frames
    float timeStep = 0;  // seconds of the current frame
    // kMaxTextureSlots slots, owned; null in a scene made without them
    // (SCENE_WITHOUT_TEXTURES), whose textureCount stays 0.
    TextureEntry* textures = nullptr;
    int textureCount = 0;
    // Scenes made by a newscene element of this scene's description, a
    // chain through their childScene; owned here so that they are released
    // with it (one after the other: the chain may be as long as the
    // description makes it).
    Scene* childScene = nullptr;

    // Fills the scene from an XML scene description (scene/xml_*.cpp) and
    // releases the file. Stops at the first content error and returns it,
    // kind XML_NO_ERROR when the whole description was read; what was built
    // before the error stays in the scene. Never ends the program.
    XmlError LoadXML(MemFile file, float timeOffset);
    Mesh* AddMesh();
    SceneObject* AddObject(Mesh* mesh);
    // The same, appending after `last`, which must be the list's last entry
    // (null for an empty list): a loader that keeps the tail adds n entries
    // in time proportional to n.
    Mesh* AddMeshAfter(Mesh* last);
    SceneObject* AddObjectAfter(SceneObject* last, Mesh* mesh);
    void BindSurfaces(Mesh* mesh);
    void Update();
    // Draws every visible object into setup.target with that set-up (put
    // into the pipeline first; it stays there afterwards, as do the last
    // drawn mesh's textures and switches).
    void Render(const RenderSetup& setup);
};
