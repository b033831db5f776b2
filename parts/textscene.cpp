// Part 7: the scene under the text overlay.
#include "parts/textscene.h"

#include "base/screen.h"
#include "base/timer.h"
#include "media/compose.h"
#include "parts/part_common.h"
#include "render3d/renderer.h"

TextSceneState TextScene;

TextSceneState::~TextSceneState() {
    FreeImage(overlay);
}

static void InitTextScene() {
    TextSceneState& p = TextScene;
    Scene& scene = p.scene;
    LoadSceneTexture(scene, "tex3.png");      // slot 0
    LoadSceneTexture(scene, "envmap06.png");  // slot 1
    LoadSceneXML(scene, "scene06.xml");
    // Only the first mesh is given textures; a scene that loaded without meshes skips this and the
    // rest of init still runs.
    if (Mesh* mesh = scene.meshes) {
        mesh->surfaceTexture[0] = &scene.textures[0];
        mesh->lightmap = &scene.textures[1];
        mesh->envMap = 1;
    }
    p.overlay = LoadLayer("special_text_only.png", "special_text_only_320.png");
    // Taken after the scene is loaded, so that a reset returns to the loaded scene's motion.
    p.clocksAtStart = p.clocks;
    p.sceneAtStart = TakeSceneSnapshot(scene);
}

static void AdvanceTextScene() {
    TextSceneState& p = TextScene;
    float delta = Timer.delta;
    p.clocks.partClock += delta;
    p.scene.timeStep = delta;
    p.scene.Update();
}

static void RenderTextScene() {
    TextSceneState& p = TextScene;
    Scene& scene = p.scene;
    // Runs before the fade test, so the clock and the scene move on even in frames that end up
    // merely cleared.
    AdvanceTextScene();
    float partClock = p.clocks.partClock;
    RenderSetup setup = ScreenRenderSetup(R3D_COPY, R3D_AVERAGE, 1);
    setup.clearTarget = 1;
    setup.overlay = p.overlay;
    if (partClock > kTextFadeStart) {
        // At 20.5 s this gives 127. Truncation brings it to 0 just before 21 s, once less than 1
        // is left, and from then on it stays at or below 0.
        int factor = FadeFactor(255.0f - 255.0f * (partClock - kTextFadeStart));
        // Once the factor reaches 0 the frame is cleared to 0, not filled
        // with opaque black, and the scene is not drawn under it.
        if (factor <= 0) {
            ClearScreen();
            return;
        }
        setup.fadeFactor = factor;
        setup.fadeColour = OpaqueBlack();
    }
    scene.Render(setup);
}

static void SyncTextScene(int) {}

// The overlay needs no copy, since the frames only read it.
static void ResetTextScene() {
    TextScene.clocks = TextScene.clocksAtStart;
    RestoreSceneSnapshot(TextScene.scene, TextScene.sceneAtStart);
}

const DemoPart TextScenePart = {InitTextScene, RenderTextScene, SyncTextScene, "textscene",
                                ResetTextScene, AdvanceTextScene};
