// Part 2: twin ray-cast tunnels.
// Not built yet: draws nothing.
#include "parts/parts.h"

void Part2Init() {}
void Part2Render() {}
void Part2Sync(int) {}
