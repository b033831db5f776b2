// Part 2: twin ray-cast tunnels under the mind overlay.
#include "parts/tunnels.h"

#include <cstdlib>
#include <initializer_list>

#include "base/screen.h"
#include "base/timer.h"
#include "base/workers.h"
#include "media/compose.h"
#include "media/datapack.h"
#include "media/png.h"

TunnelsState Tunnels;

TunnelsState::~TunnelsState() {
    for (TunnelGrid* g : {&grid, &firstGrid}) {
        free(g->samples);
        free(g->edgeDepth);
        free(g->edgeAngle);
    }
    for (Image* image : {&texture, &offscreen, &overlay}) FreeImage(*image);
}

float TunnelAngle(float clock) {
    float degrees = 50.0f * clock;
    return (float)(degrees * 3.14 / 180.0);
}

static void InitTunnels() {
    TunnelsState& state = Tunnels;
    state.grid = AllocTunnelGrid();
    state.texture = DecodePNG(Pack.Load("finfin.png"));
    state.offscreen = AllocImage(ScreenWidth, ScreenHeight);
    // Black until a tunnel is drawn into it: without "finfin.png" none ever
    // is, and the crossfade must then bring in black, not what the
    // allocation held.
    FillImage(state.offscreen, 0);
    state.overlay = LoadLayer("mind.png", "mind_320.png");
    state.clocksAtStart = state.clocks;
}

// The tunnels, the overlay and the crossfade go over the Screen band by band,
// so each band is still in the cache for the next step instead of up to four
// passes over whole images. Every step touches only its own rows, so the
// pixels are those of the whole-image passes.
static const int kBandRows = 16;

// Whether the bands can stand in for the whole-Screen calls: the usual case
// of a Screen, offscreen image and grid all of the screen size. Anything else
// takes the whole-Screen calls.
static bool Banded(const TunnelsState& state) {
    const TunnelGrid& g = state.grid;
    return g.samples && !IsEmpty(Screen) && Screen.width == ScreenWidth &&
           Screen.height == ScreenHeight && g.columns == ScreenWidth / 8 + 1 &&
           g.rows == ScreenHeight / 8 + 1 && !IsEmpty(state.texture) &&
           state.texture.width >= 256 && state.texture.height >= 256 &&
           !IsEmpty(state.offscreen) && state.offscreen.width == Screen.width &&
           state.offscreen.height == Screen.height;
}

// The first tunnel's grid, made at the first crossfade (and again should
// the Screen's size have changed).
static bool FirstGridReady(TunnelsState& state) {
    TunnelGrid& g = state.firstGrid;
    if (g.samples && g.columns == ScreenWidth / 8 + 1 && g.rows == ScreenHeight / 8 + 1) return true;
    free(g.samples);
    free(g.edgeDepth);
    free(g.edgeAngle);
    g = AllocTunnelGrid();
    return g.samples != nullptr;
}

// The tunnel of a built grid in rows [y, y + rows) of target. It fills whole
// blocks of 8 rows: those of the grid in this band (kBandRows is a multiple
// of 8, so a band starts on a block).
static void DrawTunnelRows(Image& target, const Image& texture, const TunnelGrid& grid, int y,
                           int rows) {
    int blockRows = grid.rows - 1 - y / 8;
    if (blockRows > rows / 8) blockRows = rows / 8;
    if (blockRows <= 0) return;
    TunnelGrid part = grid;
    part.samples = grid.samples + (size_t)(y / 8) * grid.columns;
    part.rows = blockRows + 1;
    Image band = ImageRows(target, y, rows);
    DrawTunnelGrid(band, texture, part);
}

static void DrawBand(TunnelsState& state, int y, bool crossfade, bool firstBanded, int factor) {
    int rows = Screen.height - y < kBandRows ? Screen.height - y : kBandRows;
    Image band = ImageRows(Screen, y, rows);
    if (firstBanded) DrawTunnelRows(state.offscreen, state.texture, state.firstGrid, y, rows);
    DrawTunnelRows(Screen, state.texture, state.grid, y, rows);
    DrawImageRows(Screen, state.overlay, y, rows);
    if (crossfade) CrossfadeImage(band, ImageRows(state.offscreen, y, rows), factor);
}

// The bands of rows are independent of each other: the worker pool takes
// them in runs (the steps inside a band then run on its thread).
struct BandsJob {
    TunnelsState* state;  // the part
    bool crossfade;       // the first tunnel fades out over the second
    bool firstBanded;     // the first tunnel is drawn band by band too
    int factor;           // the crossfade's factor
};

static void DrawBands(void* context, int band0, int band1) {
    const BandsJob& job = *(const BandsJob*)context;
    for (int b = band0; b < band1; b++)
        DrawBand(*job.state, b * kBandRows, job.crossfade, job.firstBanded, job.factor);
}

static void AdvanceTunnels() {
    TunnelsState& state = Tunnels;
    float delta = Timer.delta;
    state.clocks.clock += delta;
    state.frameBeat = AdvanceBeatClock(state.clocks.beat, delta);
}

// No scene: the 3D pipeline is not used.
static void RenderTunnels() {
    TunnelsState& state = Tunnels;
    AdvanceTunnels();
    float clock = state.clocks.clock;
    float beat = state.frameBeat;
    float q = TunnelAngle(clock);

    // The first tunnel is only ever seen through the crossfade of this same
    // frame, so it is drawn only while one runs. It goes straight into the
    // offscreen image: drawing it into the Screen and copying it out gives
    // the same pixels, since the second tunnel then covers the whole Screen.
    bool crossfade = beat < 1.0f;
    TunnelView first = TunnelViewAt(q);
    // The second moves the other way: every angle negated.
    TunnelView second = TunnelViewAt(-q);
    int factor = FadeFactor((1.0 - beat) * 255.0);
    // The banded tunnel fills every pixel when the Screen is whole 8x8
    // blocks; otherwise what it leaves is black.
    if (!Banded(state) || Screen.width % 8 || Screen.height % 8) ClearScreen();
    if (Banded(state)) {
        bool firstBanded = crossfade && FirstGridReady(state);
        if (crossfade && !firstBanded) DrawTunnel(state.offscreen, state.texture, state.grid, first);
        if (firstBanded)
            BuildTunnelGrid(state.firstGrid, first.originX, first.originY, first.originZ, first.offsetX,
                            first.offsetY);
        BuildTunnelGrid(state.grid, second.originX, second.originY, second.originZ,
                        second.offsetX, second.offsetY);
        BandsJob job = {&state, crossfade, firstBanded, factor};
        RunBands((Screen.height + kBandRows - 1) / kBandRows, DrawBands, &job);
        return;
    }
    if (crossfade) DrawTunnel(state.offscreen, state.texture, state.grid, first);
    DrawTunnel(Screen, state.texture, state.grid, second);
    DrawImage(Screen, state.overlay, 0, 0);
    if (crossfade) CrossfadeImage(Screen, state.offscreen, factor);
}

static void SyncTunnels(int value) {
    if (value == 1) ResetBeatClock(Tunnels.clocks.beat);
}

static void ResetTunnels() { Tunnels.clocks = Tunnels.clocksAtStart; }

const DemoPart TunnelsPart = {InitTunnels, RenderTunnels, SyncTunnels, "tunnels", ResetTunnels,
                               AdvanceTunnels};
