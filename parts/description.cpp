// Part 4: the description backdrop scene.
// Not built yet: draws nothing.
#include "parts/parts.h"

void Part4Init() {}
void Part4Render() {}
void Part4Sync(int) {}
