// Parts 1 and 9: the intro scene in flashes.
#include "parts/intro.h"

#include "base/screen.h"
#include "base/timer.h"
#include "media/compose.h"
#include "render3d/renderer.h"

// Two separate records, so playing the first part leaves the clocks and scene motion of the last
// one untouched.
IntroState IntroFirst;
IntroState IntroLast;

static void Init(IntroState& state) {
    Scene& scene = state.scene;
    int texture = LoadSceneTexture(scene, "tex3.png");
    int envmap = LoadSceneTexture(scene, "envmap.png");
    LoadSceneXML(scene, "intro.xml");
    // The emblem wears its texture with the environment map as a second layer.
    if (Mesh* mesh = scene.meshes) {
        if (texture >= 0) mesh->surfaceTexture[0] = &scene.textures[texture];
        // The environment map goes into the lightmap slot, which serves as the second layer here.
        // Either texture may be missing without affecting the other.
        if (envmap >= 0) mesh->lightmap = &scene.textures[envmap];
        mesh->envMap = 1;
    }
    state.clocksAtStart = state.clocks;
    state.sceneAtStart = TakeSceneSnapshot(scene);
}

static void Advance(IntroState& state) {
    float delta = Timer.delta;
    state.frameBeat = AdvanceBeatClock(state.clocks.beat, delta);
    state.scene.timeStep = delta;
    state.scene.Update();
}

static void Render(IntroState& state) {
    // Advancing comes before the black-frame test below, so the scene keeps moving between flashes
    // and the next flash shows it further along.
    Advance(state);
    float beat = state.frameBeat;
    // Between flashes the frame is all black: the scene is not drawn under it.
    if (beat >= 1.0f) {
        FillImage(Screen, OpaqueBlack());
        return;
    }
    RenderSetup setup = ScreenRenderSetup(R3D_COPY, R3D_MODULATE_ADD, 1);
    setup.clearTarget = 1;
    // Each flash starts at full strength and sinks to black within a second: 255 at beat 0, 127.5
    // at 0.5, and close to 0 just before 1, where the plain black fill takes over without a
    // visible step.
    setup.fadeFactor = FadeFactor(255.0 - 255.0 * beat);
    setup.fadeColour = OpaqueBlack();
    state.scene.Render(setup);
}

static void Sync(IntroState& state, int value) {
    if (value == 1) ResetBeatClock(state.clocks.beat);
}

static void Reset(IntroState& state) {
    // Clocks and scene motion go back together; frameBeat is left alone since Advance sets it anew
    // before Render reads it.
    state.clocks = state.clocksAtStart;
    RestoreSceneSnapshot(state.scene, state.sceneAtStart);
}

// The part table's functions receive no state, so these wrappers tie each shared routine to one of
// the two records.
static void InitFirst() { Init(IntroFirst); }
static void RenderFirst() { Render(IntroFirst); }
static void SyncFirst(int value) { Sync(IntroFirst, value); }
static void ResetFirst() { Reset(IntroFirst); }
static void InitLast() { Init(IntroLast); }
static void RenderLast() { Render(IntroLast); }
static void SyncLast(int value) { Sync(IntroLast, value); }
static void ResetLast() { Reset(IntroLast); }
static void AdvanceFirst() { Advance(IntroFirst); }
static void AdvanceLast() { Advance(IntroLast); }

const DemoPart IntroPart = {InitFirst, RenderFirst, SyncFirst, "intro", ResetFirst, AdvanceFirst};
const DemoPart OutroPart = {InitLast, RenderLast, SyncLast, "outro", ResetLast, AdvanceLast};
