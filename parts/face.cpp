// Part 3: the face backdrop with the beat spin.
// Not built yet: draws nothing.
#include "parts/parts.h"

void Part3Init() {}
void Part3Render() {}
void Part3Sync(int) {}
