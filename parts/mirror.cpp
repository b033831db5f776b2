// Part 8: the scene with live render-to-texture.
#include "parts/mirror.h"

#include "base/screen.h"
#include "base/timer.h"
#include "media/compose.h"
#include "media/datapack.h"
#include "media/png.h"
#include "parts/parts.h"
#include "render3d/renderer.h"

MirrorState Mirror;

int MirrorFlashFactor(float beatClock) { return (int)((2.0f - beatClock) * 127.0f); }

int MirrorFlickerFactor(float partClock) { return (int)((partClock - kFlickerStart) * 8532.0f); }

void Part8Init() {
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
}

static void SetHidden(SceneObject* first, int hidden) {
    SceneObject* second = first ? first->next : nullptr;
    SceneObject* third = second ? second->next : nullptr;
    if (second) second->hidden = hidden;
    if (third) third->hidden = hidden;
}

void Part8Render() {
    MirrorState& p = Mirror;
    Scene& scene = p.scene;
    float delta = Timer.delta;
    float beat = AdvanceBeatClock(p.beatClock, delta);
    p.partClock += delta;

    SetRenderParam(R3D_BLEND_MODE, R3D_ALPHA);
    SetRenderParam(R3D_LAYER_COMBINE, R3D_MODULATE);
    DrawImage(p.envTarget, p.envBase, 0, 0);
    if (beat < 2.0f) CrossfadeImage(p.envTarget, p.envFlash, MirrorFlashFactor(beat));
    if (beat < 0.5f) p.spin += 100.0f * delta;

    scene.timeStep = delta;
    scene.Update();
    SceneObject* first = scene.objects;
    if (first) first->rotation[2] += p.spin;

    // First pass: the fixed camera into the mirror target, without the
    // second and third objects (the mirror must not show itself).
    SetViewport(1.0f, 1.0f, kMirrorSize, kMirrorSize);
    FillImage(p.mirrorTarget, OpaqueBlack());
    SetRenderTarget(p.mirrorTarget);
    SetHidden(first, 1);
    SceneObject* camera = scene.camera;
    float savedPosition[3], savedRotation[3];
    for (int i = 0; i < 3; i++) {
        savedPosition[i] = camera->position[i];
        savedRotation[i] = camera->rotation[i];
        camera->position[i] = kMirrorCameraPosition[i];
        camera->rotation[i] = kMirrorCameraRotation[i];
    }
    scene.Render();
    for (int i = 0; i < 3; i++) {
        camera->position[i] = savedPosition[i];
        camera->rotation[i] = savedRotation[i];
    }

    // Second pass: the whole scene from its own camera into the Screen; the
    // first object turns by the spin once more.
    SetViewport((float)ScreenWidth / 320.0f, (float)ScreenHeight / 240.0f, 320, 240);
    SetRenderParam(R3D_LAYER_COMBINE, R3D_AVERAGE);
    SetRenderTarget(Screen);
    SetHidden(first, 0);
    if (first) first->rotation[2] += p.spin;
    scene.Render();

    DrawImage(Screen, p.overlay, 0, 0);
    if (p.partClock > kFlickerStart) FadeToColor(Screen, MirrorFlickerFactor(p.partClock), OpaqueBlack());
}

void Part8Sync(int value) {
    if (value == 1) ResetBeatClock(Mirror.beatClock);
}
