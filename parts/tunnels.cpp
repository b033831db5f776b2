// Part 2: twin ray-cast tunnels under the mind overlay.
#include "parts/tunnels.h"

#include "driver/demo.h"
#include "driver/timer.h"
#include "media/compose.h"
#include "media/datapack.h"
#include "media/png.h"
#include "parts/parts.h"
#include "render3d/renderer.h"

TunnelsState Tunnels;

float TunnelAngle(float clock) {
    float degrees = 50.0f * clock;
    return (float)(degrees * 3.14 / 180.0);
}

void InitTunnels(TunnelsState& state) {
    state.grid = AllocTunnelGrid();
    state.texture = DecodePNG(Pack.Load("finfin.png"));
    state.offscreen = AllocImage(ScreenWidth, ScreenHeight);
    state.overlay = LoadLayer("mind.png", "mind_320.png");
}

void RenderTunnels(TunnelsState& state) {
    float delta = Timer.delta;
    state.clock += delta;
    float beat = AdvanceBeatClock(state.beat, delta);
    float q = TunnelAngle(state.clock);

    SetRenderParam(R3D_BLEND_MODE, R3D_COPY);
    SetRenderTarget(Screen);

    // The first tunnel is only ever seen through the crossfade of this same
    // frame, so it is drawn only while one runs. It goes straight into the
    // offscreen image: drawing it into the Screen and copying it out gives
    // the same pixels, since the second tunnel then covers the whole Screen.
    bool crossfade = beat < 1.0f;
    if (crossfade) DrawTunnel(state.offscreen, state.texture, state.grid, TunnelViewAt(q));
    // The second moves the other way: every angle negated.
    DrawTunnel(Screen, state.texture, state.grid, TunnelViewAt(-q));
    DrawImage(Screen, state.overlay, 0, 0);
    if (crossfade) CrossfadeImage(Screen, state.offscreen, FadeFactor((1.0 - beat) * 255.0));
}

void SyncTunnels(TunnelsState& state, int value) {
    if (value == 1) ResetBeatClock(state.beat);
}

void Part2Init() { InitTunnels(Tunnels); }
void Part2Render() { RenderTunnels(Tunnels); }
void Part2Sync(int value) { SyncTunnels(Tunnels, value); }
