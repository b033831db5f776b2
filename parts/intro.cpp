// Parts 1 and 9: the intro scene in flashes.
// Not built yet: draws nothing.
#include "parts/parts.h"

void Part1Init() {}
void Part1Render() {}
void Part1Sync(int) {}
void Part9Init() {}
void Part9Render() {}
void Part9Sync(int) {}
