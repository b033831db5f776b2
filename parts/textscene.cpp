// Part 7: the scene under the text overlay.
#include "parts/textscene.h"

#include "base/screen.h"
#include "base/timer.h"
#include "media/compose.h"
#include "parts/part_common.h"
#include "parts/parts.h"
#include "render3d/renderer.h"

TextSceneState TextScene;

void Part7Init() {
    Scene& scene = TextScene.scene;
    LoadSceneTexture(scene, "tex3.png");      // slot 0
    LoadSceneTexture(scene, "envmap06.png");  // slot 1
    LoadSceneXML(scene, "scene06.xml");
    if (Mesh* mesh = scene.meshes) {
        mesh->surfaceTexture[0] = &scene.textures[0];
        mesh->lightmap = &scene.textures[1];
        mesh->envMap = 1;
    }
    TextScene.overlay = LoadLayer("special_text_only.png", "special_text_only_320.png");
}

void Part7Render() {
    TextSceneState& p = TextScene;
    Scene& scene = p.scene;
    float delta = Timer.delta;
    p.partClock += delta;

    scene.timeStep = delta;
    SetRenderTarget(Screen);
    scene.Update();
    SetRenderParam(R3D_LAYER_COMBINE, R3D_AVERAGE);
    SetRenderParam(R3D_BLEND_MODE, R3D_COPY);
    Enable(R3D_ENVMAP_LAYER1);
    scene.Render();
    Disable(R3D_ENVMAP_LAYER1);

    DrawImage(Screen, p.overlay, 0, 0);
    if (p.partClock > kTextFadeStart) {
        int factor = FadeFactor(255.0f - 255.0f * (p.partClock - kTextFadeStart));
        // Once the factor reaches 0 the frame is cleared to 0, not filled
        // with opaque black.
        if (factor > 0) FadeToColor(Screen, factor, OpaqueBlack());
        else ClearScreen();
    }
}

void Part7Sync(int) {}
