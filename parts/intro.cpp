// Parts 1 and 9: the intro scene in flashes.
#include "parts/intro.h"

#include "base/screen.h"
#include "base/timer.h"
#include "media/compose.h"
#include "parts/parts.h"
#include "render3d/renderer.h"

IntroState IntroPart1;
IntroState IntroPart9;

void InitIntro(IntroState& state) {
    Scene& scene = state.scene;
    int texture = LoadSceneTexture(scene, "tex3.png");
    int envmap = LoadSceneTexture(scene, "envmap.png");
    LoadSceneXML(scene, "intro.xml");
    // The emblem wears its texture with the environment map as a second layer.
    if (Mesh* mesh = scene.meshes) {
        if (texture >= 0) mesh->surfaceTexture[0] = &scene.textures[texture];
        if (envmap >= 0) mesh->lightmap = &scene.textures[envmap];
        mesh->envMap = 1;
    }
}

void RenderIntro(IntroState& state) {
    float delta = Timer.delta;
    float beat = AdvanceBeatClock(state.beat, delta);
    state.scene.timeStep = delta;
    state.scene.Update();

    SetRenderParam(R3D_BLEND_MODE, R3D_COPY);
    SetRenderTarget(Screen);
    Enable(R3D_ENVMAP_LAYER1);
    SetRenderParam(R3D_LAYER_COMBINE, R3D_MODULATE_ADD);
    state.scene.Render();
    Disable(R3D_ENVMAP_LAYER1);

    if (beat < 1.0f)
        FadeToColor(Screen, FadeFactor(255.0 - 255.0 * beat), OpaqueBlack());
    else
        FillImage(Screen, OpaqueBlack());
}

void SyncIntro(IntroState& state, int value) {
    if (value == 1) ResetBeatClock(state.beat);
}

void Part1Init() { InitIntro(IntroPart1); }
void Part1Render() { RenderIntro(IntroPart1); }
void Part1Sync(int value) { SyncIntro(IntroPart1, value); }
void Part9Init() { InitIntro(IntroPart9); }
void Part9Render() { RenderIntro(IntroPart9); }
void Part9Sync(int value) { SyncIntro(IntroPart9, value); }
