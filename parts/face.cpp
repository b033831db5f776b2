// Part 3: face backdrop with a beat spin.
#include "parts/face.h"

#include "base/screen.h"
#include "base/timer.h"
#include "media/compose.h"
#include "render3d/renderer.h"

FaceState Face;

FaceState::~FaceState() {
    FreeImage(face);
}

static void InitFace() {
    FaceState& state = Face;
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
    // Copied before any frame has advanced the clocks, so a reset also takes back the accumulated
    // spin.
    state.clocksAtStart = state.clocks;
    state.sceneAtStart = TakeSceneSnapshot(scene);
}

static void AdvanceFace() {
    FaceState& state = Face;
    float delta = Timer.delta;
    float beat = AdvanceBeatClock(state.clocks.beat, delta);
    // Spin grows only while the beat clock is under 0.4 s. At 0.02 s a frame that is 4 degrees
    // each time, so about 20 frames give the 80 degrees of one trigger.
    if (beat < 0.4f) state.clocks.spin += 200.0f * delta;

    state.scene.timeStep = delta;
    state.scene.Update();
    // spin is the whole accumulated turn, not this frame's share, so it has to be added after
    // Update has set the object's rotation for the frame.
    if (SceneObject* object = state.scene.objects) object->rotation[2] += state.clocks.spin;
}

static void RenderFace() {
    FaceState& state = Face;
    AdvanceFace();
    RenderSetup setup = ScreenRenderSetup(R3D_MODULATE_ADD, R3D_MODULATE_ADD, 0);
    SetBackdrop(setup, state.face);
    state.scene.Render(setup);
}

static void SyncFace(int value) {
    // Only the beat clock restarts; spin is kept, so the next turn continues from the angle
    // already reached.
    if (value == 1) ResetBeatClock(Face.clocks.beat);
}

static void ResetFace() {
    Face.clocks = Face.clocksAtStart;
    RestoreSceneSnapshot(Face.scene, Face.sceneAtStart);
}

const DemoPart FacePart = {InitFace, RenderFace, SyncFace, "face", ResetFace, AdvanceFace};
