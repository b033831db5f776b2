#include "parts/part_table.h"

#include "parts/description.h"
#include "parts/face.h"
#include "parts/greetings.h"
#include "parts/intro.h"
#include "parts/mirror.h"
#include "parts/textscene.h"
#include "parts/tunnels.h"
#include "parts/wobble.h"

#include <new>

// The entries are constant-initialised in their modules, so copying them
// here is safe whatever order the modules' statics are set up in.
DemoPart PartTable[] = {
    IntroPart, TunnelsPart, FacePart, DescriptionPart, GreetingsPart,
    WobblePart, TextScenePart, MirrorPart, OutroPart,
};
static_assert(sizeof(PartTable) / sizeof(PartTable[0]) == kPartCount, "one entry per part");

const char* PartName(int n) {
    if (n < 1) return "black";
    if (n > kPartCount) return "end";
    const char* name = PartTable[n - 1].name;
    return name ? name : "?";
}

template <class State>
static void RebuildState(State& state) {
    state.~State();
    new (&state) State();
}

void RebuildPartStates() {
    RebuildState(IntroFirst);
    RebuildState(Tunnels);
    RebuildState(Face);
    RebuildState(Description);
    RebuildState(Greetings);
    RebuildState(Wobble);
    RebuildState(TextScene);
    RebuildState(Mirror);
    RebuildState(IntroLast);
}
