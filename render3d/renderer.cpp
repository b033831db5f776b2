/*
 * Keeps the one global Renderer and the calls that change it. InitRenderer allocates the
 * per-polygon pools when they are absent, then resets the other state, ending with UseRenderSetup,
 * which writes its values through the same setters callers use. Those setters mostly just store
 * values for vertex submission and the flush to read later. Textures live in a fixed table and are
 * named by index, while Translate and Rotate build up Renderer.matrix in place.
 */
#include "render3d/renderer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/fmath.h"
#include "base/screen.h"

RendererState Renderer;

// The per-polygon blocks of the state, in one list so that a start-up short
// of memory gives back what it did get.
struct PoolBlock {
    void** slot;  // the RendererState field that holds the block
    size_t size;  // bytes per polygon
};
// Must equal the number of entries ListPoolBlocks fills: with a larger count, FreePools would free
// through an uninitialised slot.
constexpr int kPoolBlocks = 11;

// Records the addresses of the fields, not their values, so allocation and release walk the same
// list. A new per-polygon array needs an entry here.
static void ListPoolBlocks(RendererState& r, PoolBlock (&blocks)[kPoolBlocks]) {
    blocks[0] = {(void**)&r.pool, sizeof(Polygon)};
    blocks[1] = {(void**)&r.polyTexture0, sizeof(int)};
    blocks[2] = {(void**)&r.polyTexture1, sizeof(int)};
    blocks[3] = {(void**)&r.polyOutline, sizeof(int)};
    blocks[4] = {(void**)&r.sortList, sizeof(SortEntry)};
    blocks[5] = {(void**)&r.sortScratch, sizeof(SortEntry)};
    blocks[6] = {(void**)&r.inputs, sizeof(TriangleInput)};
    // Sized for the worst case of a new transform for each triangle: 32000 x 64 bytes is 2,048,000
    // bytes.
    blocks[7] = {(void**)&r.matrices, sizeof(float[16])};
    blocks[8] = {(void**)&r.depthKeys, sizeof(int32_t)};
    blocks[9] = {(void**)&r.fanItems, sizeof(int)};
    blocks[10] = {(void**)&r.fanFeedback, 1};
}

static void FreePools(RendererState& r) {
    PoolBlock blocks[kPoolBlocks];
    ListPoolBlocks(r, blocks);
    for (const PoolBlock& b : blocks) {
        // Freeing a null pointer does nothing, so this also works after a partly failed
        // allocation. Clearing the slot lets InitRenderer see that the pool is gone.
        free(*b.slot);
        *b.slot = nullptr;
    }
}

// All or nothing. The slots must be empty on entry, because each is overwritten without being
// freed.
static int AllocPools(RendererState& r) {
    PoolBlock blocks[kPoolBlocks];
    ListPoolBlocks(r, blocks);
    int ok = 1;
    for (const PoolBlock& b : blocks) {
        *b.slot = calloc(R3D_MAX_POLYGONS, b.size);
        // The loop goes on after a failure so that each slot holds either a fresh block or null
        // when FreePools runs.
        if (!*b.slot) ok = 0;
    }
    if (!ok) FreePools(r);
    return ok;
}

// The draw list and its rows are freed separately because they grow by drawCapacity and not by the
// fixed polygon count. Texture blocks stay in the table until the next InitRenderer.
void ReleaseRenderer() {
    RendererState& r = Renderer;
    FreePools(r);
    free(r.drawList);
    free(r.drawRows);
    r.drawList = nullptr;
    r.drawRows = nullptr;
    r.drawCapacity = r.drawCount = 0;
}

int InitRenderer() {
    RendererState& r = Renderer;
    // The pool pointer stands for all the blocks, since AllocPools leaves either all of them or
    // none.
    if (!r.pool && !AllocPools(r)) return 0;
    r.texture = r.envMap = r.outline = 0;
    r.texture0 = r.texture1 = -1;
    // A second start-up (tests) releases the blocks the table owns.
    for (int i = 0; i < r.textureCount; i++)
        if (r.textureOwned[i]) FreeImage(r.textures[i]);
    // Reset only after the loop above, which needs the old count. On the first start the
    // zero-initialised global makes that loop do nothing.
    r.textureCount = 0;
    MatrixIdentity(r.matrix);
    r.polygonCount = r.sortCount = r.pendingCount = 0;
    r.preparedCount = r.matrixCount = 0;
    r.overflowReported = 0;

    r.focal = 256.0f;
    SetupClipVolume(319, 239, 256.0f, -10.0f);
    // Target the Screen, blend mode R3D_COPY, layer combine R3D_MODULATE,
    // layer-1 environment mapping off and the start-up viewport.
    UseRenderSetup(ScreenRenderSetup(R3D_COPY, R3D_MODULATE, 0));
    return 1;
}

static int* SwitchSlot(RenderSwitch which) {
    switch (which) {
        case R3D_TEXTURE: return &Renderer.texture;
        case R3D_ENVMAP: return &Renderer.envMap;
        case R3D_ENVMAP_LAYER1: return &Renderer.envMapLayer1;
        case R3D_OUTLINE: return &Renderer.outline;
    }
    return nullptr;  // a value outside the list
}

void Enable(RenderSwitch which) {
    if (int* s = SwitchSlot(which)) *s = 1;
}

void Disable(RenderSwitch which) {
    if (int* s = SwitchSlot(which)) *s = 0;
}

void SetRenderParam(RenderParam selector, int value) {
    if (selector == R3D_LAYER_COMBINE)
        Renderer.layerCombine = value;
    else
        Renderer.blendMode = value;
}

// The viewport goes through SetViewport so that the centre is recomputed with it. Focal length,
// clip volume, matrix and texture indices are not part of a set-up and keep their values.
void UseRenderSetup(const RenderSetup& setup) {
    SetRenderTarget(setup.target);
    SetRenderParam(R3D_BLEND_MODE, setup.blendMode);
    SetRenderParam(R3D_LAYER_COMBINE, setup.layerCombine);
    if (setup.envMapLayer1) Enable(R3D_ENVMAP_LAYER1);
    else Disable(R3D_ENVMAP_LAYER1);
    SetViewport(setup.scaleX, setup.scaleY, setup.viewportWidth, setup.viewportHeight);
    Renderer.clearTarget = setup.clearTarget != 0;
    Renderer.backdrop = setup.backdrop;
    Renderer.overlay = setup.overlay;
    Renderer.fadeFactor = setup.fadeFactor;
    Renderer.fadeColour = setup.fadeColour;
}

// The values are positional and must follow the field order of RenderSetup. The centre is left out
// because SetViewport derives it again from the width and height.
RenderSetup CurrentRenderSetup() {
    const RendererState& r = Renderer;
    return {r.target, r.blendMode, r.layerCombine, r.envMapLayer1,
            r.scaleX, r.scaleY, r.viewportWidth, r.viewportHeight, r.clearTarget,
            r.backdrop, r.overlay, r.fadeFactor, r.fadeColour};
}

// A 640x480 Screen gives a scale of 2 on both axes. The last values mean no clearing, no backdrop,
// no overlay and, being negative, no fade.
RenderSetup ScreenRenderSetup(int blendMode, int layerCombine, int envMapLayer1) {
    // The scenes are laid out for a 320x240 view, scaled up to the Screen,
    // which must be allocated before the pipeline starts. The centre is
    // (160, 120) (SetViewport halves the size).
    return {Screen, blendMode, layerCombine, envMapLayer1,
            (float)(Screen.width / 320.0), (float)(Screen.height / 240.0), 320, 240, 0, Image(),
            Image(), -1, 0};
}

void SetRenderTarget(Image target) { Renderer.target = target; }
void SetTexture(int index) { Renderer.texture0 = index; }
void SetTexture2(int index) { Renderer.texture1 = index; }

static bool TableFull(const char* who) {
    if (Renderer.textureCount < R3D_MAX_TEXTURES) return false;
    fprintf(stderr, "%s: the texture table is full (%d entries)\n", who, R3D_MAX_TEXTURES);
    return true;
}

// A size of zero or less, or a failed allocation, still takes an entry and returns its index. Null
// pixels give a zero-filled texture.
int AddTexture(int width, int height, int bytesPerPixel, const uint32_t* pixels) {
    (void)bytesPerPixel;  // always 32-bit pixels
    if (TableFull("AddTexture")) return -1;
    Image img;
    if (width > 0 && height > 0) {
        img = AllocImage(width, height);
        // Widening before the multiplication keeps the product out of int arithmetic.
        size_t bytes = (size_t)width * height * sizeof(uint32_t);
        if (img.pixels && pixels) memcpy(img.pixels, pixels, bytes);
        else if (img.pixels) memset(img.pixels, 0, bytes);
    }
    int index = Renderer.textureCount++;
    Renderer.textures[index] = img;
    Renderer.textureOwned[index] = 1;
    return index;
}

int AddTextureRef(Image image) {
    if (TableFull("AddTextureRef")) return -1;
    int index = Renderer.textureCount++;
    Renderer.textures[index] = image;
    // Not owned, so InitRenderer leaves the pixel block to whoever supplied it.
    Renderer.textureOwned[index] = 0;
    return index;
}

// The pointer leads into the table itself, so after a restart the same entry can hold a different
// texture.
const Image* TextureAt(int index) {
    if (index < 0 || index >= Renderer.textureCount) return nullptr;
    return &Renderer.textures[index];
}

void LoadIdentity() { MatrixIdentity(Renderer.matrix); }

void Translate(float x, float y, float z) {
    float m[16];
    MatrixTranslation(m, x, y, z);
    // Multiplying on the right with row vectors applies the new step after those already in the
    // matrix. A Rotate following a Translate therefore also swings the translated position around
    // the origin.
    MatrixMultiply(Renderer.matrix, m);
}

void Rotate(float ax, float ay, float az) {
    float m[16];
    MatrixRotationZ(m, az);
    MatrixMultiply(Renderer.matrix, m);
    MatrixRotationY(m, ay);
    MatrixMultiply(Renderer.matrix, m);
    MatrixRotationX(m, ax);
    MatrixMultiply(Renderer.matrix, m);
}

void SetViewport(float scaleX, float scaleY, int width, int height) {
    Renderer.scaleX = scaleX;
    Renderer.scaleY = scaleY;
    Renderer.viewportWidth = width;
    Renderer.viewportHeight = height;
    // Truncates, so widths 320 and 321 both give 160.
    Renderer.centerX = (int)(width / 2.0);
    Renderer.centerY = (int)(height / 2.0);
}

// The halves are integer divisions: 319 gives 159, so with focal 256 the left plane means 256 * x
// / z >= -159, less the nudge. Around centre 160, projected x stays just inside 1 to 319.
void SetupClipVolume(int width, int height, float focal, float nearZ) {
    // The side planes pass through the eye, nudged a little inwards so that
    // everything inside them projects strictly inside the frame.
    float ax = (float)(Atan2((double)(width / 2), (double)focal) - 0.0001);
    float ay = (float)(Atan2((double)(height / 2), (double)focal) - 0.0001);
    float cx = Cos(ax), sx = Sin(ax), cy = Cos(ay), sy = Sin(ay);
    ClipPlane* c = Renderer.clip;
    c[0] = {cx, 0.0f, sx, 0.0f};
    c[1] = {-cx, 0.0f, sx, 0.0f};
    c[2] = {0.0f, cy, sy, 0.0f};
    c[3] = {0.0f, -cy, sy, 0.0f};
    // A start-up nearZ of -10 alone would admit points behind the eye, but the left and right
    // planes added together already require z >= 0.
    c[4] = {0.0f, 0.0f, 1.0f, nearZ};
}

void MatrixIdentity(float* m) {
    for (int i = 0; i < 16; i++) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// With camera y down and z away from the viewer, (0, 2, -5) moves a point up by 2 and away by 5.
void MatrixTranslation(float* m, float x, float y, float z) {
    MatrixIdentity(m);
    m[12] = x;
    m[13] = -y;
    m[14] = -z;
}

// The demo's angle factor is 3.14 / 180, not pi / 180.
static double Radians(float degrees) { return degrees * 3.14 / 180.0; }

void MatrixRotationX(float* m, float degrees) {
    double t = Radians(degrees);
    float c = (float)Cos(t), s = (float)Sin(t);
    MatrixIdentity(m);
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
}

void MatrixRotationY(float* m, float degrees) {
    double t = Radians(degrees);
    float c = (float)Cos(t), s = (float)Sin(t);
    MatrixIdentity(m);
    m[0] = c;
    m[2] = s;
    m[8] = -s;
    m[10] = c;
}

// A positive angle turns +x towards -y, which is up on the screen.
void MatrixRotationZ(float* m, float degrees) {
    double t = Radians(degrees);
    float c = (float)Cos(t), s = (float)Sin(t);
    MatrixIdentity(m);
    m[0] = c;
    m[1] = -s;
    m[4] = s;
    m[5] = c;
}

// The product is built in t because a is still being read until the last element is done.
void MatrixMultiply(float* a, const float* b) {
    float t[16];
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++) sum += a[r * 4 + k] * b[k * 4 + c];
            t[r * 4 + c] = sum;
        }
    memcpy(a, t, sizeof(t));
}

