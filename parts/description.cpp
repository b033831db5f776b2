// Part 4: description backdrop scene.
#include "parts/description.h"

#include "base/screen.h"
#include "base/timer.h"
#include "media/compose.h"
#include "parts/part_common.h"
#include "render3d/renderer.h"

DescriptionState Description;

DescriptionState::~DescriptionState() {
    FreeImage(description);
}

static void InitDescription() {
    DescriptionState& state = Description;
    state.description = LoadLayer("tal_desc.png", "tal_desc_320.png");
    // Set after loading, so the backdrop counts as opaque whatever its file holds.
    state.description.hasAlpha = 0;
    Scene& scene = state.scene;
    int texture = LoadSceneTexture(scene, "tex3.png");
    LoadSceneTexture(scene, "envmap06.png");  // bound by name to the other meshes
    LoadSceneXML(scene, "scene03.xml");
    // The first mesh weights its texture with itself, environment-mapped.
    if (Mesh* mesh = scene.meshes) {
        // A negative index means there is no texture to point at; the mesh then keeps the surface
        // and lightmap the scene file gave it.
        if (texture >= 0) {
            mesh->surfaceTexture[0] = &scene.textures[texture];
            mesh->lightmap = &scene.textures[texture];
        }
        mesh->envMap = 1;
    }
    // Taken last, so that a reset returns to the fully loaded scene.
    state.sceneAtStart = TakeSceneSnapshot(scene);
}

static void AdvanceDescription() {
    DescriptionState& state = Description;
    // Update takes no argument and reads its step from the scene, so timeStep must be set first.
    state.scene.timeStep = Timer.delta;
    state.scene.Update();
}

static void RenderDescription() {
    DescriptionState& state = Description;
    // Drawing also moves the scene on by one step; calling AdvanceDescription separately for the
    // same frame would move it twice.
    AdvanceDescription();
    RenderSetup setup = ScreenRenderSetup(R3D_COPY, R3D_SELF_WEIGHTED, 1);
    SetBackdrop(setup, state.description);
    state.scene.Render(setup);
}

// Triggers change nothing here, but the part's table entry still names a handler.
static void SyncDescription(int) {}

static void ResetDescription() { RestoreSceneSnapshot(Description.scene, Description.sceneAtStart); }

const DemoPart DescriptionPart = {InitDescription, RenderDescription, SyncDescription,
                                  "description", ResetDescription, AdvanceDescription};
