// Part 2: two ray-cast tunnels moving in opposite senses. The first is drawn
// and kept offscreen, the second is shown under the "mind" overlay; each
// trigger cuts to the first and crossfades back to the second within 1 s.
#pragma once
#include "parts/part_common.h"
#include "parts/tunnel_raycast.h"

struct TunnelsState {
    TunnelGrid grid;
    Image texture;    // "finfin.png", 256x256, never scaled
    Image offscreen;  // the first tunnel of the frame, W x H
    Image overlay;    // "mind.png" / "mind_320.png"
    float clock = 0.0f;
    BeatClock beat{kBeatClockStart};
};

extern TunnelsState Tunnels;

void InitTunnels(TunnelsState& state);
void RenderTunnels(TunnelsState& state);
void SyncTunnels(TunnelsState& state, int value);

// The angle q (radians) of the tunnels after `clock` seconds of the part:
// 50 degrees a second, with pi taken as 3.14.
float TunnelAngle(float clock);
