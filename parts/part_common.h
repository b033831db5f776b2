// Conventions shared by the demo parts: full-screen layers in two resolution
// variants, texture slots filled in order, scene descriptions, beat clocks
// reset from the music's sync thread, and fades to black.
#pragma once
#include <atomic>
#include <cstdint>

#include "base/image.h"
#include "render3d/renderer.h"
#include "scene/xml_error.h"

class Scene;

// Opaque black, the colour of every fade.
uint32_t OpaqueBlack();

// A full-screen layer. At a Screen width of exactly 320 the small file (made
// at 320x240) is decoded and used as it is; at every other width the full
// file (made at 640x480) is decoded and scaled in place by
// (ScreenWidth / 640, ScreenHeight / 480), which is 1.0 at 640x480.
// hasAlpha stays as decoded; a missing file gives an empty Image.
Image LoadLayer(const char* fullName, const char* name320);

// Every part's render draws its whole frame: nothing clears the Screen
// before it. A part that starts with a scene over a full-screen picture
// hands the picture to the scene with SetBackdrop; one that starts with a
// scene alone has the scene clear its target (RenderSetup::clearTarget); any
// other starts with ClearScreen.
//
// The scene is drawn over the picture at the top-left corner; the target is
// cleared under it first unless the picture is opaque and covers it all.
void SetBackdrop(RenderSetup& setup, const Image& picture);

// Loads a PNG texture into the scene's next free slot (textures[textureCount])
// and moves textureCount on. Returns the slot index, or -1 when every slot
// is taken (the file is then not loaded).
int LoadSceneTexture(Scene& scene, const char* name);

// Fills the scene from an XML scene description with a time offset of 0.
// Returns 1 when the whole description was read. Otherwise the loader's
// error goes to PartLoadError (the first one only) and 0 is returned; the
// init goes on with what the scene holds (the code after each load copes
// with a scene of fewer meshes), and the driver decides what to do about
// the error once the part's init has returned.
int LoadSceneXML(Scene& scene, const char* name);

// The first scene description error of the parts' init, kind XML_NO_ERROR
// while there is none. The driver clears it before each part's init and
// reads it after.
extern XmlError PartLoadError;

// Beat clocks: seconds since the part's last trigger, starting at
// kBeatClockStart so that short effects stay off until the first trigger.
// The sync thread only ever stores 0 (ResetBeatClock); the render thread adds
// the frame's delta with a compare-and-swap (AdvanceBeatClock), so a reset
// that lands while render is adding is never overwritten: the add is redone
// on the 0 and the effect starts on the first frame after the trigger.
// A copy (a part keeping its start state) takes the value of that moment.
constexpr float kBeatClockStart = 1.0f;
struct BeatClock {
    std::atomic<float> seconds{kBeatClockStart};  // since the last trigger

    BeatClock() = default;
    explicit BeatClock(float start) : seconds(start) {}
    BeatClock(const BeatClock& other) : seconds(other.seconds.load()) {}
    BeatClock& operator=(const BeatClock& other) {
        seconds.store(other.seconds.load());
        return *this;
    }
};

void ResetBeatClock(BeatClock& clock);                // sync thread
float AdvanceBeatClock(BeatClock& clock, float delta);  // render thread; the new value

// A fade factor computed in floating point, truncated toward zero.
inline int FadeFactor(double value) { return (int)value; }
