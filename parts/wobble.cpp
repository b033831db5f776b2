// Part 6: the wobbling mesh, radial blur and credits.
#include "parts/wobble.h"

#include "base/screen.h"
#include "base/timer.h"
#include "media/compose.h"
#include "parts/parts.h"
#include "parts/wobble_mesh.h"
#include "parts/zoom_blur.h"
#include "render3d/renderer.h"

WobbleState Wobble;

bool CreditsVisible(int creditsHeight, int screenHeight, float partClock) {
    float h = (float)screenHeight;
    return (float)creditsHeight > h * partClock / 7.0f - h;
}

int CreditsY(int screenHeight, float partClock) {
    float h = (float)screenHeight;
    return (int)(h - h * partClock / 7.0f);
}

void Part6Init() {
    Scene& scene = Wobble.scene;
    LoadSceneTexture(scene, "envmap02.png");   // slot 0
    LoadSceneTexture(scene, "envmap208.png");  // slot 1
    LoadSceneXML(scene, "scene05.xml");
    if (Mesh* mesh = scene.meshes) {
        mesh->surfaceTexture[0] = &scene.textures[0];
        mesh->lightmap = &scene.textures[1];
        mesh->envMap = 1;
        Wobble.rest = CopyRestFrame(*mesh);
    }
    Wobble.credits = LoadLayer("credits.png", "credits_320.png");
    Wobble.tunnel = LoadLayer("tunnel.png", "tunnel_320.png");
}

void Part6Render() {
    WobbleState& p = Wobble;
    Scene& scene = p.scene;
    DrawImage(Screen, p.tunnel, 0, 0);

    float delta = Timer.delta;
    p.partClock += delta;
    float beat = AdvanceBeatClock(p.beatClock, delta);

    scene.timeStep = delta;
    scene.Update();
    if (beat < 1.0f && scene.meshes) {
        double phase = 2.0 * (double)p.partClock;
        WobbleMesh(p.rest, *scene.meshes, phase, phase, phase, 0.2 * (1.0 - (double)beat));
    }

    SetRenderParam(R3D_BLEND_MODE, R3D_COPY);
    SetRenderTarget(Screen);
    Enable(R3D_ENVMAP_LAYER1);
    SetRenderParam(R3D_LAYER_COMBINE, R3D_MODULATE);
    scene.Render();
    if (beat < 1.0f)
        RadialZoomBlur(ScreenWidth / 2, ScreenHeight / 2, kBlurStep, (int)(32.0f + 223.0f * beat));
    Disable(R3D_ENVMAP_LAYER1);

    if (CreditsVisible(p.credits.height, ScreenHeight, p.partClock))
        DrawImage(Screen, p.credits, 0, CreditsY(ScreenHeight, p.partClock));
}

void Part6Sync(int value) {
    if (value == 1) ResetBeatClock(Wobble.beatClock);
}
