// Part 6: the wobbling mesh, radial blur and credits.
// Not built yet: draws nothing.
#include "parts/parts.h"

void Part6Init() {}
void Part6Render() {}
void Part6Sync(int) {}
