// Part 4: description backdrop scene.
#include "parts/description.h"

#include "base/screen.h"
#include "base/timer.h"
#include "media/compose.h"
#include "parts/part_common.h"
#include "parts/parts.h"
#include "render3d/renderer.h"

DescriptionState DescriptionPart;

void InitDescription(DescriptionState& state) {
    state.description = LoadLayer("tal_desc.png", "tal_desc_320.png");
    state.description.hasAlpha = 0;
    Scene& scene = state.scene;
    int texture = LoadSceneTexture(scene, "tex3.png");
    LoadSceneTexture(scene, "envmap06.png");  // bound by name to the other meshes
    LoadSceneXML(scene, "scene03.xml");
    // The first mesh weights its texture with itself, environment-mapped.
    if (Mesh* mesh = scene.meshes) {
        if (texture >= 0) {
            mesh->surfaceTexture[0] = &scene.textures[texture];
            mesh->lightmap = &scene.textures[texture];
        }
        mesh->envMap = 1;
    }
}

void RenderDescription(DescriptionState& state) {
    state.scene.timeStep = Timer.delta;
    SetRenderTarget(Screen);
    DrawImage(Screen, state.description, 0, 0);
    state.scene.Update();
    Enable(R3D_ENVMAP_LAYER1);
    SetRenderParam(R3D_LAYER_COMBINE, R3D_SELF_WEIGHTED);
    SetRenderParam(R3D_BLEND_MODE, R3D_COPY);
    state.scene.Render();
    Disable(R3D_ENVMAP_LAYER1);
}

void Part4Init() { InitDescription(DescriptionPart); }
void Part4Render() { RenderDescription(DescriptionPart); }
void Part4Sync(int) {}
