// Part 8: the scene with live render-to-texture.
#include "parts/mirror.h"

#include <cstring>
#include <initializer_list>

#include "base/screen.h"
#include "base/timer.h"
#include "media/compose.h"
#include "media/datapack.h"
#include "media/png.h"
#include "render3d/renderer.h"

MirrorState Mirror;

// The two targets are freed here along with the decoded pictures and the start copies, because
// AddTextureRef was handed images that the record itself allocated.
MirrorState::~MirrorState() {
    for (Image* image : {&mirrorTarget, &envTarget, &envBase, &envFlash, &overlay, &mirrorAtStart,
                         &envAtStart})
        FreeImage(*image);
}

// Falls in a straight line from 254 at the trigger through 127 at 1 s to 0 at 2 s. Past that it
// turns negative, so the caller has to test the clock first.
int MirrorFlashFactor(float beatClock) { return (int)((2.0f - beatClock) * 127.0f); }

// Rises by 8532 a second, so its low byte wraps about every 0.03 s. At 17.4 s the factor is 853,
// whose low byte is 85.
int MirrorFlickerFactor(float partClock) { return (int)((partClock - kFlickerStart) * 8532.0f); }

// Copies the pixels of one image into another of the same size.
static void CopyPixels(Image& to, const Image& from) {
    // The byte count comes from the source alone, so a target of another size could be overrun. On
    // a mismatch or an empty image the target keeps its pixels.
    if (IsEmpty(to) || IsEmpty(from) || to.width != from.width || to.height != from.height) return;
    memcpy(to.pixels, from.pixels, sizeof(uint32_t) * (size_t)from.width * from.height);
}

// A copy of an image's pixels, made once.
static Image CopyOf(const Image& image) {
    Image copy = AllocImage(image.width, image.height);
    CopyPixels(copy, image);
    return copy;
}

static void InitMirror() {
    MirrorState& p = Mirror;
    Scene& scene = p.scene;
    p.mirrorTarget = AllocImage(kMirrorSize, kMirrorSize);
    FillImage(p.mirrorTarget, OpaqueBlack());
    scene.textures[0].id = AddTextureRef(p.mirrorTarget);
    scene.textureCount = 1;

    p.envBase = DecodePNG(Pack.Load("envmap02.png"));
    p.envFlash = DecodePNG(Pack.Load("envmap343.png"));

    p.envTarget = AllocImage(kMirrorSize, kMirrorSize);
    FillImage(p.envTarget, OpaqueBlack());
    scene.textures[1].id = AddTextureRef(p.envTarget);
    // LoadSceneTexture appends at textureCount, so the count must already be 2 here for the two
    // files to land in slots 2 and 3, which the meshes below point at.
    scene.textureCount = 2;

    LoadSceneTexture(scene, "envmap10_5.png");  // slot 2
    LoadSceneTexture(scene, "envmap10_6.png");  // slot 3
    LoadSceneXML(scene, "scene07.xml");

    Mesh* first = scene.meshes;
    Mesh* second = first ? first->next : nullptr;
    Mesh* third = second ? second->next : nullptr;
    if (first) {
        first->surfaceTexture[0] = &scene.textures[1];
        first->envMap = 1;
    }
    if (second) {
        second->surfaceTexture[0] = &scene.textures[0];
        second->lightmap = &scene.textures[3];
    }
    if (third) third->surfaceTexture[0] = &scene.textures[2];

    p.overlay = LoadLayer("tal_overlay.png", "tal_overlay_320.png");
    // The start state is taken last, once the clocks, the scene and both targets hold what the
    // first frame will find. Anything init changes after this point would be lost on a reset.
    p.clocksAtStart = p.clocks;
    p.sceneAtStart = TakeSceneSnapshot(scene);
    p.mirrorAtStart = CopyOf(p.mirrorTarget);
    p.envAtStart = CopyOf(p.envTarget);
}

// Walks the list only as far as it goes, so a scene with one object or none is left alone. The
// first object's own flag is not touched.
static void SetHidden(SceneObject* first, int hidden) {
    SceneObject* second = first ? first->next : nullptr;
    SceneObject* third = second ? second->next : nullptr;
    if (second) second->hidden = hidden;
    if (third) third->hidden = hidden;
}

// The environment target is the part's own picture: drawn here, over what
// the last frame left in it.
static void AdvanceMirror() {
    MirrorState& p = Mirror;
    Scene& scene = p.scene;
    float delta = Timer.delta;
    // The returned value serves the whole frame. Reading the clock again could give 0 if the sync
    // thread resets it in between, and the flash and the spin would then disagree.
    float beat = AdvanceBeatClock(p.clocks.beatClock, delta);
    p.clocks.partClock += delta;

    DrawImage(p.envTarget, p.envBase, 0, 0);
    // The clock starts at 1, so the flash already shows at about half strength before any trigger:
    // a first delta of 0.02 gives (2 - 1.02) * 127, truncated to 124.
    if (beat < 2.0f) CrossfadeImage(p.envTarget, p.envFlash, MirrorFlashFactor(beat));
    // Needs a trigger, since the clock starts above 0.5. Each undisturbed trigger adds roughly 50
    // degrees, and the sum is kept, so later triggers turn the object further.
    if (beat < 0.5f) p.clocks.spin += 100.0f * delta;
    float spin = p.clocks.spin;

    scene.timeStep = delta;
    scene.Update();
    if (SceneObject* first = scene.objects) {
        // Comes after Update so that the spin goes on top of the turn the scene has for this
        // frame. With a turn of 10 and a spin of 50, the mirror pass gets 60 and the Screen pass
        // 110.
        first->rotation[2] += spin;
        p.mirrorPassTurn = first->rotation[2];
        first->rotation[2] += spin;
        p.screenPassTurn = first->rotation[2];
    }
}

static void RenderMirror() {
    MirrorState& p = Mirror;
    Scene& scene = p.scene;
    AdvanceMirror();
    float partClock = p.clocks.partClock;
    SceneObject* first = scene.objects;
    // The advance ends on the Screen's turn, so the mirror's has to be put back for the first
    // pass.
    if (first) first->rotation[2] = p.mirrorPassTurn;

    // First pass: the fixed camera into the mirror target, without the
    // second and third objects (the mirror must not show itself), with a
    // 1:1 viewport of the target.
    FillImage(p.mirrorTarget, OpaqueBlack());
    SetHidden(first, 1);
    SceneObject* camera = scene.camera;
    float savedPosition[3], savedRotation[3];
    // The camera belongs to the scene, so its own placement is saved here and restored after the
    // pass; otherwise the Screen and the next Update would start from the fixed one.
    for (int i = 0; i < 3; i++) {
        savedPosition[i] = camera->position[i];
        savedRotation[i] = camera->rotation[i];
        camera->position[i] = kMirrorCameraPosition[i];
        camera->rotation[i] = kMirrorCameraRotation[i];
    }
    const RenderSetup mirrorPass = {p.mirrorTarget, R3D_ALPHA, R3D_MODULATE, 0,
                                    1.0f, 1.0f, kMirrorSize, kMirrorSize, 0, Image(), Image(),
                                    -1, 0};
    scene.Render(mirrorPass);
    for (int i = 0; i < 3; i++) {
        camera->position[i] = savedPosition[i];
        camera->rotation[i] = savedRotation[i];
    }

    // Second pass: the whole scene from its own camera into the Screen; the
    // first object turns by the spin once more.
    SetHidden(first, 0);
    // Leaves the object at the turn the advance ended on, so the next Update starts from the same
    // value whether this frame was drawn or only advanced.
    if (first) first->rotation[2] = p.screenPassTurn;
    RenderSetup screenPass = ScreenRenderSetup(R3D_ALPHA, R3D_AVERAGE, 0);
    screenPass.clearTarget = 1;
    screenPass.overlay = p.overlay;
    if (partClock > kFlickerStart) {
        screenPass.fadeFactor = MirrorFlickerFactor(partClock);
        screenPass.fadeColour = OpaqueBlack();
    }
    scene.Render(screenPass);
}

static void SyncMirror(int value) {
    // Touches nothing but the atomic clock, as it runs on the sync thread. The flash and the spin
    // follow from it in the next advance.
    if (value == 1) ResetBeatClock(Mirror.clocks.beatClock);
}

// The two pass turns need no restoring, because the next advance works them out before they are
// used.
static void ResetMirror() {
    MirrorState& p = Mirror;
    p.clocks = p.clocksAtStart;
    RestoreSceneSnapshot(p.scene, p.sceneAtStart);
    CopyPixels(p.mirrorTarget, p.mirrorAtStart);
    CopyPixels(p.envTarget, p.envAtStart);
}

const DemoPart MirrorPart = {InitMirror, RenderMirror, SyncMirror, "mirror", ResetMirror,
                              AdvanceMirror};
