// The part modules' state records for tests: each module holds one static
// record, which a test may rebuild to its constructed state (releasing what
// init or an earlier test put there) before building its own fixtures into
// it or calling the part's init.
#pragma once
#include <new>

#include "parts/description.h"
#include "parts/face.h"
#include "parts/greetings.h"
#include "parts/intro.h"
#include "parts/mirror.h"
#include "parts/part_table.h"
#include "parts/textscene.h"
#include "parts/tunnels.h"
#include "parts/wobble.h"

template <class State>
void RebuildState(State& state) {
    state.~State();
    new (&state) State();
}
