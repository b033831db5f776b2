/*
 * Carries out the steps the parts share: loading layers, textures and scenes during init, and
 * keeping beat clocks while the show runs. Loading reports trouble through return values and
 * PartLoadError rather than stopping, and the clocks are the one piece touched by two threads.
 */
#include "parts/part_common.h"

#include "base/screen.h"
#include "media/compose.h"
#include "media/datapack.h"
#include "media/png.h"
#include "scene/scene.h"

uint32_t OpaqueBlack() { return PackColor(0, 0, 0, 255); }

Image LoadLayer(const char* fullName, const char* name320) {
    if (ScreenWidth == 320) return DecodePNG(Pack.Load(name320));
    Image image = DecodePNG(Pack.Load(fullName));
    ScaleImage(image, (float)ScreenWidth / 640.0f, (float)ScreenHeight / 480.0f);
    return image;
}

void SetBackdrop(RenderSetup& setup, const Image& picture) {
    // Without alpha, DrawImage copies the picture's pixels as they are.
    bool covers = !IsEmpty(picture) && !picture.hasAlpha && picture.width >= setup.target.width &&
                  picture.height >= setup.target.height;
    setup.clearTarget = !covers;
    setup.backdrop = picture;
}

int LoadSceneTexture(Scene& scene, const char* name) {
    if (scene.textureCount < 0 || scene.textureCount >= kMaxTextureSlots) return -1;
    int slot = scene.textureCount;
    scene.textures[slot].LoadTexture(Pack.Load(name));
    // The slot counts as taken whatever LoadTexture made of the data, so the numbers of later
    // slots do not shift.
    scene.textureCount = slot + 1;
    return slot;
}

XmlError PartLoadError;

int LoadSceneXML(Scene& scene, const char* name) {
    XmlError error = scene.LoadXML(Pack.Load(name), 0.0f);
    if (error.kind == XML_NO_ERROR) return 1;
    if (PartLoadError.kind == XML_NO_ERROR) PartLoadError = error;
    return 0;
}

void ResetBeatClock(BeatClock& clock) { clock.seconds.store(0.0f); }

float AdvanceBeatClock(BeatClock& clock, float delta) {
    float old = clock.seconds.load();
    // On failure old receives the value the sync thread stored; add again.
    while (!clock.seconds.compare_exchange_weak(old, old + delta)) {
    }
    // Returns the sum that was stored, not a fresh read. If a reset lands during an add of 0.02 to
    // 0.5, the retry starts from 0 and gives 0.02.
    return old + delta;
}
