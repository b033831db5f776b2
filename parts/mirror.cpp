// Part 8: the scene with a live render-to-texture.
// Not built yet: draws nothing.
#include "parts/parts.h"

void Part8Init() {}
void Part8Render() {}
void Part8Sync(int) {}
