// Part 2: two ray-cast tunnels moving in opposite senses. The first is drawn
// and kept offscreen, the second is shown under the "mind" overlay; each
// trigger cuts to the first and crossfades back to the second within 1 s.
#pragma once
#include "parts/part_common.h"
#include "parts/part_table.h"
#include "parts/tunnel_raycast.h"

// What carries from one frame of the part to the next. Nothing else does:
// the grids are rebuilt every frame and the offscreen image is drawn whole
// before the crossfade of the same frame reads it.
struct TunnelsClocks {
    float clock = 0.0f;  // seconds since the part's first frame
    BeatClock beat;      // since the last trigger (value 1)
};

struct TunnelsState {
    TunnelGrid grid;       // the rays of the tunnel being drawn
    // The first tunnel's rays while a crossfade runs, so that both tunnels
    // can go band by band; made at the first crossfade.
    TunnelGrid firstGrid;
    Image texture;         // "finfin.png", 256x256, never scaled
    Image offscreen;       // the first tunnel of the frame, W x H
    Image overlay;         // "mind.png" / "mind_320.png"
    TunnelsClocks clocks;         // this frame's
    TunnelsClocks clocksAtStart;  // as init left them; reset copies them back
    float frameBeat = kBeatClockStart;  // the beat clock as this frame's advance left it

    // The show never lets go of its parts; the record releases what it
    // holds when it is destroyed (at exit, or a test rebuilding it).
    TunnelsState() = default;
    ~TunnelsState();
    TunnelsState(const TunnelsState&) = delete;
    TunnelsState& operator=(const TunnelsState&) = delete;
};

extern TunnelsState Tunnels;
extern const DemoPart TunnelsPart;  // part 2

// The angle q (radians) of the tunnels after `clock` seconds of the part:
// 50 degrees a second, with pi taken as 3.14.
float TunnelAngle(float clock);
