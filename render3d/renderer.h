// The software 3D pipeline's global state and the calls that configure it:
// switches and parameters, render target, texture table, the current
// object-to-camera transform, the viewport and the projection of a vertex.
//
// The pipeline projects into a virtual 320x240 frame (centre 160,120, focal
// length 256) and scales the result to the real target with two factors set
// once at start-up, so the field of view is the same at every resolution.
#pragma once
#include <cstdint>

#include "base/image.h"

// Render switches (Enable / Disable).
constexpr int R3D_TEXTURE = 0x1001;        // fill polygons with their layer-0 texture
constexpr int R3D_ENVMAP = 0x1003;         // texel coordinates from the camera-space normal
constexpr int R3D_ENVMAP_LAYER1 = 0x1004;  // ...for layer 1 instead of layer 0
constexpr int R3D_OUTLINE = 0x1005;        // draw polygon edges in opaque white
// 0x1002 is a switch too; it is only remembered.

// Render parameters (SetRenderParam selectors).
constexpr int R3D_LAYER_COMBINE = 0x1001;  // how the layer-1 texel joins the layer-0 texel
constexpr int R3D_BLEND_MODE = 0x2002;     // how the textured pixel joins the target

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

struct SortEntry {
    uint16_t key;  // depth key, larger is farther
    int polygon;   // index into the pool
    int texture;   // layer-0 texture, or -1 when R3D_TEXTURE was off at flush
    int outline;   // the polygon's outline flag
};

// Inside when nx*x + ny*y + nz*z >= d.
struct ClipPlane {
    float nx, ny, nz;
    float d;
};

// The single global state. Fields are plain so callers and tests can read
// them; change them through the calls below.
struct RendererState {
    // switches, 0 or 1
    int texture;         // R3D_TEXTURE
    int switch1002;      // 0x1002, remembered only
    int envMap;          // R3D_ENVMAP
    int envMapLayer1;    // R3D_ENVMAP_LAYER1
    int outline;         // R3D_OUTLINE
    int layerCombine;    // R3D_LAYER_COMBINE, initially R3D_MODULATE
    int blendMode;       // R3D_BLEND_MODE, initially R3D_COPY
    int texture0;        // current layer-0 texture index, -1 none
    int texture1;        // current layer-1 texture index, -1 none
    Image target;        // everything is drawn into this image
    Image textures[R3D_MAX_TEXTURES];
    unsigned char textureOwned[R3D_MAX_TEXTURES];  // block made by AddTexture
    int textureCount;
    float matrix[16];    // current transform, row-major, row vectors
    float scaleX, scaleY;
    int viewportWidth, viewportHeight;
    int centerX, centerY;
    float focal;
    ClipPlane clip[5];   // left, right, top, bottom, near

    // Polygon pool of the frame (see polygons.h).
    Polygon* pool;
    int polygonCount;
    int* polyTexture0;
    int* polyTexture1;
    int* polyOutline;
    int pendingCount;
    float pendingUV0[3][2];
    float pendingUV1[3][2];
    float pendingNormal[3][3];
    float pendingPos[3][3];
    SortEntry* sortList;
    int sortCount;
    SortEntry* sortScratch;  // radix-sort ping-pong buffer, allocated once
    int overflowReported;    // the pool-full line was written
};

extern RendererState Renderer;

// Creates the state; the render target becomes the Screen. Safe to call
// again (pools are kept, everything else is reset).
void InitRenderer();
void Enable(int which);
void Disable(int which);
// Selector R3D_LAYER_COMBINE sets the layer-combine mode; any other selector
// sets the blend mode.
void SetRenderParam(int selector, int value);
void SetRenderTarget(Image target);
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
void ProjectVertex(PolyVertex& v);

// Matrices: 16 floats, row-major, used with row vectors; translation in m12..m14.
void MatrixIdentity(float* m);
void MatrixTranslation(float* m, float x, float y, float z);  // y and z negated
void MatrixRotationX(float* m, float degrees);
void MatrixRotationY(float* m, float degrees);
void MatrixRotationZ(float* m, float degrees);
void MatrixMultiply(float* a, const float* b);  // a := a x b
void TransformPosition(float x, float y, float z, const float* m, PolyVertex& v);
// The translation row is added as for a point.
void TransformNormal(float x, float y, float z, const float* m, PolyVertex& v);
void NormalizeNormal(PolyVertex& v);
