// The software 3D pipeline's global state and the calls that configure it:
// switches and parameters, render target, texture table, the current
// object-to-camera transform, the viewport and the projection of a vertex.
//
// The pipeline projects into a virtual 320x240 frame (centre 160,120, focal
// length 256) and scales the result to the real target with two factors set
// once at start-up, so the field of view is the same at every resolution.
#pragma once
#include <cmath>
#include <cstdint>

#include "base/image.h"

// Render switches (Enable / Disable) and render parameters (SetRenderParam)
// are two types: R3D_TEXTURE and R3D_LAYER_COMBINE share the value 0x1001,
// and a switch handed where a parameter belongs must not compile. The
// values are the system's own; a value not listed changes nothing
// (Enable / Disable) or sets the blend mode (SetRenderParam).
enum class RenderSwitch : int {
    Texture = 0x1001,       // fill polygons with their layer-0 texture
    EnvMap = 0x1003,        // texel coordinates from the camera-space normal
    EnvMapLayer1 = 0x1004,  // ...for layer 1 instead of layer 0
    Outline = 0x1005,       // draw polygon edges in opaque white
};
enum class RenderParam : int {
    LayerCombine = 0x1001,  // how the layer-1 texel joins the layer-0 texel
    BlendMode = 0x2002,     // how the textured pixel joins the target
};
constexpr RenderSwitch R3D_TEXTURE = RenderSwitch::Texture;
constexpr RenderSwitch R3D_ENVMAP = RenderSwitch::EnvMap;
constexpr RenderSwitch R3D_ENVMAP_LAYER1 = RenderSwitch::EnvMapLayer1;
constexpr RenderSwitch R3D_OUTLINE = RenderSwitch::Outline;
constexpr RenderParam R3D_LAYER_COMBINE = RenderParam::LayerCombine;
constexpr RenderParam R3D_BLEND_MODE = RenderParam::BlendMode;
// 0x1002 is no switch: nothing in the pipeline would read it, so Enable /
// Disable of it change nothing, like any other value not listed.

// Combine modes for both parameters.
constexpr int R3D_MODULATE = 0;       // (d * s) >> 8
constexpr int R3D_MODULATE_ADD = 1;   // min(255, s + ((d * s) >> 8))
constexpr int R3D_AVERAGE = 2;        // (d + s) >> 1
constexpr int R3D_SELF_WEIGHTED = 3;  // (d * (255 - w) + s * w) >> 8, w from s with red/blue crossed
constexpr int R3D_COPY = 4;           // blend: source replaces target; combine: d unchanged
constexpr int R3D_ALPHA = 6;          // (d * (255 - sA) + s * sA) >> 8

constexpr int R3D_MAX_POLYGONS = 32000;
constexpr int R3D_MAX_TEXTURES = 255;

// One vertex of a polygon.
struct PolyVertex {
    float s0, t0;      // layer-0 texel coordinates (texel units)
    float s1, t1;      // layer-1 texel coordinates
    float x, y, z;     // camera space: x right, y down, z away from the viewer
    float nx, ny, nz;  // camera-space unit normal
    float sx, sy;      // render-target pixels, from ProjectVertex
    int iy;            // rasterizer working field: screen row rounded up
    float d;           // clipper working field: distance to the current plane
};

struct Polygon {
    PolyVertex p[3];  // in submission order
};

// What one triangle was handed at submission, with the vertex-time state it
// is transformed with at the flush: the transform and texel coordinates of
// a frame's triangles are worked out there, spread over the worker pool.
struct TriangleInput {
    float pos[3][3];     // corners as Vertex had them (object space)
    float normal[3][3];  // their normals
    float uv0[3][2];     // layer-0 coordinates, clamped
    float uv1[3][2];     // layer-1 coordinates
    int matrix;          // index into RendererState::matrices
    int size0[2];        // layer-0 texture's width and height (when hasTex0)
    int size1[2];        // layer-1 texture's width and height (when hasTex1)
    uint8_t hasTex0;     // texture0 named a texture of the table
    uint8_t hasTex1;     // texture1 did
    uint8_t envMap;      // R3D_ENVMAP
    uint8_t envMapLayer1;  // R3D_ENVMAP_LAYER1
};

struct SortEntry {
    uint16_t key;  // depth key, larger is farther
    int polygon;   // index into the pool
    int texture;   // layer-0 texture, or -1 when R3D_TEXTURE was off at flush
    int outline;   // the polygon's outline flag
};

// One triangle of the frame after clipping and projection, ready for the
// rasterizers: the flush lists them in drawing order, then draws the list in
// bands of target rows.
struct DrawItem {
    PolyVertex tri[3];  // the triangle, strictly inside the target
    const Image* tex0;  // layer-0 texture, nullptr: no fill
    const Image* tex1;  // layer-1 texture, nullptr: one layer
    int outline;        // its edges are drawn in opaque white
};

// The target rows a listed triangle's fill and edges can touch, kept apart
// from the triangles so that a band skips the ones it does not reach
// without reading them.
struct RowSpan {
    int firstRow, endRow;  // firstRow <= y < endRow
};

// Inside when nx*x + ny*y + nz*z >= d.
struct ClipPlane {
    float nx, ny, nz;
    float d;
};

// When the pipeline reads its state. Values are read either as each
// triangle is submitted or when the frame's polygons are flushed, so a
// switch changed between a mesh's vertices and FlushPolygons acts on one
// and not on the other:
//
//   vertex time (each third Vertex call emits a triangle and reads, there
//   and then): matrix, texture0 and texture1 (the indices, and the
//   textures' sizes for the texel coordinates), envMap, envMapLayer1,
//   outline.
//   flush time (FlushPolygons): texture (R3D_TEXTURE: whether polygons
//   keep their layer-0 texture), target, blendMode and layerCombine (as one
//   RasterState, rasterizers see nothing else), scaleX, scaleY, centerX,
//   centerY, focal (ProjectVertex), clip.
//
// Who sets what: the driver turns R3D_TEXTURE on once at start-up; a scene
// draw takes target, blendMode, layerCombine, envMapLayer1 and the viewport
// from the RenderSetup handed to Scene::Render; each mesh sets texture0,
// texture1, envMap and outline from its own record (Mesh::DrawMesh); the
// scene sets matrix per object.
//
// The single global state. Fields are plain so callers and tests can read
// them; change them through the calls below.
struct RendererState {
    // switches, 0 or 1
    int texture;         // R3D_TEXTURE (flush time)
    int envMap;          // R3D_ENVMAP (vertex time)
    int envMapLayer1;    // R3D_ENVMAP_LAYER1 (vertex time)
    int outline;         // R3D_OUTLINE (vertex time)
    int layerCombine;    // R3D_LAYER_COMBINE, initially R3D_MODULATE (flush time)
    int blendMode;       // R3D_BLEND_MODE, initially R3D_COPY (flush time)
    int texture0;        // current layer-0 texture index, -1 none (vertex time)
    int texture1;        // current layer-1 texture index, -1 none (vertex time)
    Image target;        // everything is drawn into this image (flush time)
    Image textures[R3D_MAX_TEXTURES];  // the texture table
    unsigned char textureOwned[R3D_MAX_TEXTURES];  // block made by AddTexture
    int textureCount;    // entries of the table in use
    float matrix[16];    // current transform, row-major, row vectors (vertex time)
    float scaleX, scaleY;  // virtual-to-target scale (flush time)
    int viewportWidth, viewportHeight;  // remembered; their halves give the centre
    int centerX, centerY;  // virtual-frame centre (flush time)
    float focal;         // projection distance (flush time)
    ClipPlane clip[5];   // left, right, top, bottom, near (flush time)
    int clearTarget;     // RenderSetup::clearTarget (flush time)
    Image backdrop;      // RenderSetup::backdrop (flush time)
    Image overlay;       // RenderSetup::overlay (flush time)
    int fadeFactor;      // RenderSetup::fadeFactor, negative: no fade (flush time)
    uint32_t fadeColour; // RenderSetup::fadeColour (flush time)

    // Polygon pool of the frame (see polygons.h).
    Polygon* pool;          // R3D_MAX_POLYGONS polygons, allocated once; pool[i] holds
                            // camera-space corners once i < preparedCount
    int polygonCount;       // polygons in the pool this frame
    TriangleInput* inputs;  // per polygon: its submission, allocated once
    int preparedCount;      // polygons of the pool transformed from their inputs
    float (*matrices)[16];  // the frame's transforms, one entry per change; allocated once
    int matrixCount;        // entries of matrices in use
    int* polyTexture0;      // per polygon: texture0 at its submission
    int* polyTexture1;      // per polygon: texture1 at its submission
    int* polyOutline;       // per polygon: outline at its submission
    int pendingCount;       // vertices of the triangle under construction
    float pendingUV0[3][2];     // their layer-0 coordinates
    float pendingUV1[3][2];     // their layer-1 coordinates
    float pendingNormal[3][3];  // their normals
    float pendingPos[3][3];     // their positions
    int32_t* depthKeys;     // per polygon at the flush: its depth key, -1 when not drawn
    SortEntry* sortList;    // the frame's visible polygons, back to front
    int sortCount;          // entries of sortList
    SortEntry* sortScratch;  // radix-sort ping-pong buffer, allocated once
    int overflowReported;    // the pool-full line was written
    int* fanItems;           // per sorted polygon: its triangles in the draw list, then their first place
    uint8_t* fanFeedback;    // per sorted polygon: it fills from a texture that is the target
    DrawItem* drawList;      // the flush's triangles in drawing order; grows to the largest frame
    RowSpan* drawRows;       // per listed triangle: the rows it can touch
    int drawCapacity;        // items drawList and drawRows hold
    int drawCount;           // items of this flush
};

extern RendererState Renderer;

// Creates the state; the render target becomes the Screen. Safe to call
// again (pools are kept, everything else is reset). Returns 0, with nothing
// allocated and nothing else changed, when the per-polygon pools (about
// 13 MB) cannot be allocated; the caller decides what follows.
int InitRenderer();
// Frees the per-polygon pools and the draw list; the next InitRenderer
// allocates them again.
void ReleaseRenderer();
void Enable(RenderSwitch which);
void Disable(RenderSwitch which);
// Selector R3D_LAYER_COMBINE sets the layer-combine mode; any other selector
// sets the blend mode.
void SetRenderParam(RenderParam selector, int value);
void SetRenderTarget(Image target);

// The set-up of one scene draw, handed whole to Scene::Render as
// RasterState is to the rasterizers, so a part draws with what it states
// and never with what the part before it left. See "When the pipeline
// reads its state" above for when each value takes effect.
struct RenderSetup {
    Image target;       // drawn into (flush time)
    int blendMode;      // R3D_BLEND_MODE (flush time)
    int layerCombine;   // R3D_LAYER_COMBINE (flush time)
    int envMapLayer1;   // R3D_ENVMAP_LAYER1, 0 or 1 (vertex time)
    float scaleX;       // the viewport, as SetViewport takes it (flush time)
    float scaleY;
    int viewportWidth;
    int viewportHeight;
    // What the scene is drawn on and under. Each band of target rows takes
    // these steps around its triangles while the rows are in the cache,
    // instead of a pass of its own over the whole target for each (flush
    // time); the pixels are those of the whole-image calls.
    int clearTarget;    // 1: the target is cleared to 0 first
    Image backdrop;     // then, unless empty, DrawImage(target, backdrop, 0, 0)
    Image overlay;      // after the triangles, unless empty, DrawImage(target, overlay, 0, 0)
    int fadeFactor;     // last, unless negative: FadeToColor(target, fadeFactor, fadeColour)
    uint32_t fadeColour;
};
// Puts a set-up into the pipeline's state (Scene::Render does this first).
void UseRenderSetup(const RenderSetup& setup);
// The set-up the pipeline holds now.
RenderSetup CurrentRenderSetup();
// A set-up drawing into the Screen with the start-up viewport (the virtual
// 320x240 frame scaled to the Screen).
RenderSetup ScreenRenderSetup(int blendMode, int layerCombine, int envMapLayer1);
void SetTexture(int index);
void SetTexture2(int index);
// Copies width*height pixels into a new table entry and returns its index,
// or -1 (with a message on stderr) when the table is full.
int AddTexture(int width, int height, int bytesPerPixel, const uint32_t* pixels);
// Stores the image itself (sharing its pixel block): drawing into the image
// changes the texture. -1 when the table is full.
int AddTextureRef(Image image);
// The table entry for an index, or nullptr when the index is not in it.
const Image* TextureAt(int index);

void LoadIdentity();
void Translate(float x, float y, float z);
void Rotate(float ax, float ay, float az);  // degrees; z applied first, then y, then x
void SetViewport(float scaleX, float scaleY, int width, int height);
void SetupClipVolume(int width, int height, float focal, float nearZ);

// Matrices: 16 floats, row-major, used with row vectors; translation in m12..m14.
void MatrixIdentity(float* m);
void MatrixTranslation(float* m, float x, float y, float z);  // y and z negated
void MatrixRotationX(float* m, float degrees);
void MatrixRotationY(float* m, float degrees);
void MatrixRotationZ(float* m, float degrees);
void MatrixMultiply(float* a, const float* b);  // a := a x b

// The per-vertex steps, inline: every triangle of every frame's scene takes
// them three times over.
inline void ProjectVertex(PolyVertex& v) {
    float z = v.z == 0.0f ? -1.0f : v.z;
    float k = Renderer.focal / z;
    float px = k * v.x + (float)Renderer.centerX;
    float py = k * v.y + (float)Renderer.centerY;
    v.sx = px * Renderer.scaleX;
    v.sy = py * Renderer.scaleY;
}

inline void TransformPosition(float x, float y, float z, const float* m, PolyVertex& v) {
    v.x = x * m[0] + y * m[4] + z * m[8] + m[12];
    v.y = x * m[1] + y * m[5] + z * m[9] + m[13];
    v.z = x * m[2] + y * m[6] + z * m[10] + m[14];
}

// The translation row is added as for a point.
inline void TransformNormal(float x, float y, float z, const float* m, PolyVertex& v) {
    v.nx = x * m[0] + y * m[4] + z * m[8] + m[12];
    v.ny = x * m[1] + y * m[5] + z * m[9] + m[13];
    v.nz = x * m[2] + y * m[6] + z * m[10] + m[14];
}

inline void NormalizeNormal(PolyVertex& v) {
    float k = 1.0f / sqrtf(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz);
    v.nx *= k;
    v.ny *= k;
    v.nz *= k;
}
