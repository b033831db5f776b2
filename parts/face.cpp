// Part 3: face backdrop with a beat spin.
#include "parts/face.h"

#include "base/screen.h"
#include "base/timer.h"
#include "media/compose.h"
#include "parts/parts.h"
#include "render3d/renderer.h"

FaceState FacePart;

void InitFace(FaceState& state) {
    Scene& scene = state.scene;
    int envmap = LoadSceneTexture(scene, "envmap06.png");
    LoadSceneXML(scene, "scene02.xml");
    // The knot is environment-mapped on its only layer; its lightmap stays
    // as the description set it.
    if (Mesh* mesh = scene.meshes) {
        if (envmap >= 0) mesh->surfaceTexture[0] = &scene.textures[envmap];
        mesh->envMap = 1;
    }
    state.face = LoadLayer("face.png", "face_320.png");
    state.face.hasAlpha = 0;
}

void RenderFace(FaceState& state) {
    SetRenderParam(R3D_BLEND_MODE, R3D_MODULATE_ADD);
    SetRenderTarget(Screen);
    SetRenderParam(R3D_LAYER_COMBINE, R3D_MODULATE_ADD);

    float delta = Timer.delta;
    float beat = AdvanceBeatClock(state.beat, delta);
    if (beat < 0.4f) state.spin += 200.0f * delta;

    state.scene.timeStep = delta;
    state.scene.Update();
    if (SceneObject* object = state.scene.objects) object->rotation[2] += state.spin;

    DrawImage(Screen, state.face, 0, 0);
    state.scene.Render();
}

void SyncFace(FaceState& state, int value) {
    if (value == 1) ResetBeatClock(state.beat);
}

void Part3Init() { InitFace(FacePart); }
void Part3Render() { RenderFace(FacePart); }
void Part3Sync(int value) { SyncFace(FacePart, value); }
