// The soundtrack "demo03b.xm": instruments synthesised here and the song
// sequenced from code. Shared between the instrument and song makers.
#pragma once
#include "tools/content/xm_writer.h"

// Instrument numbers as the patterns use them (1-based, as in XM).
enum SoundtrackInstrument {
    InsKick = 1,
    InsSnare,
    InsClosedHat,
    InsOpenHat,
    InsCrash,
    InsBass,
    InsPad,
    InsPluck,
    InsBell,
    InsLead,
    InsRiser,
    InsCount = InsRiser
};

// Synthesises every instrument, in the order of SoundtrackInstrument.
std::vector<XMInstrument> MakeSoundtrackInstruments();

// The whole module.
XMModule ComposeSoundtrack();
