// Part 6: the wobbling mesh, radial blur and credits.
#include "parts/wobble.h"

#include <algorithm>

#include "base/screen.h"
#include "base/timer.h"
#include "media/compose.h"
#include "parts/wobble_mesh.h"
#include "parts/zoom_blur.h"
#include "render3d/renderer.h"

// Runs one demo part in which a mesh bulges and the picture blurs for a second after each trigger
// while credits scroll up. Rendering first advances the clocks, scene and mesh, then draws the
// scene over its backdrop, the blur and the credits. Sync restarts the beat clock, and reset
// restores what init saved.
WobbleState Wobble;

WobbleState::~WobbleState() {
    FreeImage(tunnel);
    FreeImage(credits);
}

// True while the image's bottom edge, CreditsY plus its height, is below row 0: 960 rows on a
// 480-row Screen vanish at 21 s.
bool CreditsVisible(int creditsHeight, int screenHeight, float partClock) {
    float h = (float)screenHeight;
    return (float)creditsHeight > h * partClock / 7.0f - h;
}

int CreditsY(int screenHeight, float partClock) {
    float h = (float)screenHeight;
    return (int)(h - h * partClock / 7.0f);
}

static void InitWobble() {
    WobbleState& p = Wobble;
    Scene& scene = p.scene;
    LoadSceneTexture(scene, "envmap02.png");   // slot 0
    LoadSceneTexture(scene, "envmap208.png");  // slot 1
    LoadSceneXML(scene, "scene05.xml");
    if (Mesh* mesh = scene.meshes) {
        mesh->surfaceTexture[0] = &scene.textures[0];
        mesh->lightmap = &scene.textures[1];
        mesh->envMap = 1;
        // Must be copied before the first WobbleMesh call, which overwrites frame 0.
        p.rest = CopyRestFrame(*mesh);
    }
    p.credits = LoadLayer("credits.png", "credits_320.png");
    p.tunnel = LoadLayer("tunnel.png", "tunnel_320.png");
    p.clocksAtStart = p.clocks;
    p.sceneAtStart = TakeSceneSnapshot(scene);
}

static void AdvanceWobble() {
    WobbleState& p = Wobble;
    Scene& scene = p.scene;
    float delta = Timer.delta;
    float partClock = p.clocks.partClock += delta;
    float beat = p.frameBeat = AdvanceBeatClock(p.clocks.beatClock, delta);

    scene.timeStep = delta;
    scene.Update();
    // Each bulge is computed from the rest copy, so deformations never accumulate. Depth falls
    // linearly with the beat: 0.2 at 0, 0.1 at 0.5.
    if (beat < 1.0f && scene.meshes) {
        double phase = 2.0 * (double)partClock;
        WobbleMesh(p.rest, *scene.meshes, phase, phase, phase, 0.2 * (1.0 - (double)beat));
    }
}

static void RenderWobble() {
    WobbleState& p = Wobble;
    Scene& scene = p.scene;
    AdvanceWobble();
    float partClock = p.clocks.partClock;
    float beat = p.frameBeat;

    RenderSetup setup = ScreenRenderSetup(R3D_COPY, R3D_MODULATE, 1);
    SetBackdrop(setup, p.tunnel);
    scene.Render(setup);
    // The weight is the share a pixel keeps of itself out of 255: 32 at beat 0 smears strongly,
    // 143 at 0.5, nearly 255 at the end.
    if (beat < 1.0f)
        RadialZoomBlur(ScreenWidth / 2, ScreenHeight / 2, kBlurStep, (int)(32.0f + 223.0f * beat));

    // Drawn after the blur, so the credits stay sharp.
    if (CreditsVisible(p.credits.height, ScreenHeight, partClock))
        DrawImage(Screen, p.credits, 0, CreditsY(ScreenHeight, partClock));
}

static void SyncWobble(int value) {
    if (value == 1) ResetBeatClock(Wobble.clocks.beatClock);
}

static void ResetWobble() {
    WobbleState& p = Wobble;
    p.clocks = p.clocksAtStart;
    RestoreSceneSnapshot(p.scene, p.sceneAtStart);
    // The first mesh back to its rest shape.
    Mesh* mesh = p.scene.meshes;
    if (mesh && mesh->frameCount > 0 && mesh->frames && mesh->frames[0]) {
        // A negative vertex count becomes 0 before the cast, which would otherwise turn it into a
        // huge size.
        size_t count = std::min((size_t)std::max(mesh->vertexCount, 0), p.rest.size());
        std::copy(p.rest.begin(), p.rest.begin() + count, mesh->frames[0]);
    }
}

const DemoPart WobblePart = {InitWobble, RenderWobble, SyncWobble, "wobble", ResetWobble,
                              AdvanceWobble};
